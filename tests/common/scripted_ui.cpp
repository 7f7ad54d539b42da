/*
 * Implements the scripted UserInterface. Every user-visible call becomes one text line through
 * Record, which appends it to log and then calls onRecord. Questions take their answer from the
 * front of the answers queue. Progress position, maximum and visibility live in public fields, and
 * the detail step and set calls do nothing at all.
 */
#include "common/scripted_ui.h"

namespace orvel::testing {

std::vector<std::string> ScriptedUserInterface::Calls(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& line : log) {
        // This is a prefix match, so Calls("ask") returns "ask: …" lines but not "ok/cancel: …"
        // ones, and an empty prefix returns the whole log.
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}

void ScriptedUserInterface::Record(std::string line) {
    // The line is already in the log when onRecord runs, so a callback that reads the log sees it.
    log.push_back(line);
    if (onRecord) onRecord(line);
}

bool ScriptedUserInterface::NextAnswer() {
    // An empty script answers yes, so tests only queue the answers that should be no.
    if (answers.empty()) return true;
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

bool ScriptedUserInterface::AskConfirmation(const std::string& text, bool focusYes) {
    // For example, AskConfirmation("Excluir?", false) records "ask: Excluir? [focus no]".
    Record("ask: " + text + (focusYes ? "" : " [focus no]"));
    return NextAnswer();
}

bool ScriptedUserInterface::AskOkCancel(const std::string& text) {
    Record("ok/cancel: " + text);
    return NextAnswer();
}

void ScriptedUserInterface::ShowError(const std::string& text) { Record("error: " + text); }

void ScriptedUserInterface::ShowWarning(const std::string& text) { Record("warning: " + text); }
void ScriptedUserInterface::ShowInformation(const std::string& text) { Record("information: " + text); }

// Each new progress window restarts the position at 0.
void ScriptedUserInterface::ShowProgress(const std::string& text, int maximum, const std::optional<std::string>& caption) {
    Record("progress: " + text + " max=" + std::to_string(maximum) + (caption ? " caption=" + *caption : ""));
    progressPosition = 0;
    progressMaximum = maximum;
    progressVisible = true;
}
// Steps are not recorded and are not bounded by progressMaximum.
void ScriptedUserInterface::StepProgress(int delta) { progressPosition += delta; }
void ScriptedUserInterface::SetProgressPosition(int position, const std::optional<std::string>& text) {
    progressPosition = position;
    if (text) Record("progress text: " + *text);
}
void ScriptedUserInterface::HideProgress() {
    // Only a visible window logs its hiding, so repeated hides add one line.
    if (progressVisible) Record("hide progress");
    progressVisible = false;
}
// The reset flag is ignored, and only the opening of the detail bar is logged.
void ScriptedUserInterface::ShowProgressDetail(const std::string& text, int maximum, bool) {
    Record("detail: " + text + " max=" + std::to_string(maximum));
}
void ScriptedUserInterface::StepProgressDetail(int) {}
void ScriptedUserInterface::SetProgressDetail(int, const std::optional<std::string>&) {}
void ScriptedUserInterface::HideProgressDetail() {}

}  // namespace orvel::testing
