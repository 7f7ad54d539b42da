/*
 * Holds the process-wide pointer to the UserInterface implementation and the free functions that
 * forward to it. Until InstallUserInterface is called, the pointer refers to a silent object that
 * answers every confirmation with true and does nothing for notices, progress or the cursor. Each
 * free function looks the implementation up through ui() at call time, so an implementation
 * installed later serves every following call. The silent object does not override AskOkCancel and
 * ShowError, so they reach its AskConfirmation and ShowWarning through the base class defaults.
 */
#include "util/userinterface.h"

namespace orvel {

namespace {

class SilentUserInterface final : public UserInterface {
public:
    // Answers yes whatever the question, so code that asks before acting goes ahead when no screen
    // is attached.
    bool AskConfirmation(const std::string&, bool) override { return true; }
    void ShowWarning(const std::string&) override {}
    void ShowInformation(const std::string&) override {}
    void ShowProgress(const std::string&, int, const std::optional<std::string>&) override {}
    void StepProgress(int) override {}
    void SetProgressPosition(int, const std::optional<std::string>&) override {}
    void HideProgress() override {}
    void ShowProgressDetail(const std::string&, int, bool) override {}
    void StepProgressDetail(int) override {}
    void SetProgressDetail(int, const std::optional<std::string>&) override {}
    void HideProgressDetail() override {}
    void ProcessMessages() override {}
    void BeginBusyCursor() override {}
    void EndBusyCursor() override {}
};

SilentUserInterface silent;
// Starts at the silent object so ui() can dereference it before anything is installed; the pointer
// does not own what it points to.
UserInterface* installed = &silent;

}  // namespace

UserInterface& ui() { return *installed; }
// A null argument falls back to the silent object, which keeps the dereference in ui() valid.
void InstallUserInterface(UserInterface* implementation) { installed = implementation ? implementation : &silent; }

bool AskConfirmation(const std::string& text, bool focusYes) { return ui().AskConfirmation(text, focusYes); }
void ShowWarning(const std::string& text) { ui().ShowWarning(text); }
void ShowInformation(const std::string& text) { ui().ShowInformation(text); }
bool AskOkCancel(const std::string& text) { return ui().AskOkCancel(text); }
void ShowError(const std::string& text) { ui().ShowError(text); }
void ShowProgress(const std::string& text, int maximum, const std::optional<std::string>& caption) {
    ui().ShowProgress(text, maximum, caption);
}
void StepProgress(int delta) { ui().StepProgress(delta); }
void SetProgressPosition(int position, const std::optional<std::string>& text) { ui().SetProgressPosition(position, text); }
void HideProgress() { ui().HideProgress(); }
void ShowProgressDetail(const std::string& text, int maximum, bool reset) { ui().ShowProgressDetail(text, maximum, reset); }
void StepProgressDetail(int delta) { ui().StepProgressDetail(delta); }
void SetProgressDetail(int position, const std::optional<std::string>& text) { ui().SetProgressDetail(position, text); }
void HideProgressDetail() { ui().HideProgressDetail(); }
void ProcessMessages() { ui().ProcessMessages(); }

}  // namespace orvel
