#pragma once

class QObject;

namespace orvel::app {

// A request from outside to end the program (the desktop session ending,
// kill, Ctrl+C in a terminal: SIGTERM, SIGHUP, SIGINT) closes the windows as
// the user would, so that the session is saved as at a normal exit. A window
// that refuses to close (an account being edited) keeps the program running.

// Notes the signals from now on; the first thing the program does.
void CatchTerminationSignals();
// Acts on them in the event loop, from the application object's thread
// (also on those that came before). parent owns the watcher.
void CloseWindowsOnTerminationSignals(QObject* parent);

}  // namespace orvel::app
