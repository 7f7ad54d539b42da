#pragma once
#include <optional>
#include <string>

#include "util/format.h"

namespace orvel {

// Everything the core rules ask of the person at the screen goes through this
// interface: questions, notices, the progress window, letting the window
// system process pending messages and the hourglass cursor. The Qt program
// installs real dialogs; tests install a scripted double; without either the
// silent default answers yes and shows nothing (command-line tools).
class UserInterface {
public:
    virtual ~UserInterface() = default;

    virtual bool AskConfirmation(const std::string& text, bool focusYes) = 0;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // An information box with OK and Cancel; true for OK. By default the
    // yes/no question stands in for it.
    virtual bool AskOkCancel(const std::string& text) { return AskConfirmation(text, true); }
    // An error box with OK. By default the warning stands in for it.
    virtual void ShowError(const std::string& text) { ShowWarning(text); }

    virtual void ShowProgress(const std::string& text, int maximum, const std::optional<std::string>& caption) = 0;
    virtual void StepProgress(int delta) = 0;
    virtual void SetProgressPosition(int position, const std::optional<std::string>& text) = 0;
    virtual void HideProgress() = 0;
    virtual void ShowProgressDetail(const std::string& text, int maximum, bool reset) = 0;
    virtual void StepProgressDetail(int delta) = 0;
    virtual void SetProgressDetail(int position, const std::optional<std::string>& text) = 0;
    virtual void HideProgressDetail() = 0;

    virtual void ProcessMessages() = 0;
    virtual void BeginBusyCursor() = 0;
    virtual void EndBusyCursor() = 0;
};

// The installed implementation (never null). Installing nullptr restores the
// silent default. The caller keeps ownership.
UserInterface& ui();
void InstallUserInterface(UserInterface* implementation);

// The program's operation names, forwarding to the installed implementation.
bool AskConfirmation(const std::string& text, bool focusYes = true);
void ShowWarning(const std::string& text);
void ShowInformation(const std::string& text);
bool AskOkCancel(const std::string& text);
void ShowError(const std::string& text);
template <class... Args>
bool AskConfirmationFmt(std::string_view format, bool focusYes, Args&&... args) {
    return AskConfirmation(Format(format, std::forward<Args>(args)...), focusYes);
}
template <class... Args>
void ShowWarningFmt(std::string_view format, Args&&... args) {
    ShowWarning(Format(format, std::forward<Args>(args)...));
}

void ShowProgress(const std::string& text, int maximum, const std::optional<std::string>& caption = std::nullopt);
void StepProgress(int delta = 1);
void SetProgressPosition(int position, const std::optional<std::string>& text = std::nullopt);
void HideProgress();
void ShowProgressDetail(const std::string& text, int maximum, bool reset);
void StepProgressDetail(int delta = 1);
void SetProgressDetail(int position, const std::optional<std::string>& text = std::nullopt);
void HideProgressDetail();
void ProcessMessages();

// The hourglass for the lifetime of the object, restored also after an error.
class BusyCursor {
public:
    BusyCursor() { ui().BeginBusyCursor(); }
    ~BusyCursor() { ui().EndBusyCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace orvel
