#pragma once
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "util/userinterface.h"

namespace orvel::testing {

// A UserInterface double for headless tests: questions (yes/no, OK/Cancel) are
// answered from a script (yes, OK when the script is empty), and every call is recorded as a line
// such as "ask: <text>", "ok/cancel: <text>", "warning: <text>", "error: <text>",
// "progress: <text> max=<n>".
class ScriptedUserInterface final : public UserInterface {
public:
    ScriptedUserInterface() { InstallUserInterface(this); }
    ~ScriptedUserInterface() override { InstallUserInterface(nullptr); }

    void AnswerNext(bool yes) { answers.push_back(yes); }
    // Lines recorded that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const;

    std::deque<bool> answers;
    std::vector<std::string> log;
    // Called with each line as it is recorded, for tests that act in the
    // middle of an operation (at its progress window, say).
    std::function<void(const std::string& line)> onRecord;
    int progressPosition = 0;
    int progressMaximum = 0;
    bool progressVisible = false;
    int busyDepth = 0;

    bool AskConfirmation(const std::string& text, bool focusYes) override;
    void ShowWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowProgress(const std::string& text, int maximum, const std::optional<std::string>& caption) override;
    void StepProgress(int delta) override;
    void SetProgressPosition(int position, const std::optional<std::string>& text) override;
    void HideProgress() override;
    void ShowProgressDetail(const std::string& text, int maximum, bool reset) override;
    void StepProgressDetail(int delta) override;
    void SetProgressDetail(int position, const std::optional<std::string>& text) override;
    void HideProgressDetail() override;
    void ProcessMessages() override {}
    void BeginBusyCursor() override { ++busyDepth; }
    void EndBusyCursor() override { --busyDepth; }

private:
    void Record(std::string line);
    bool NextAnswer();
};

}  // namespace orvel::testing
