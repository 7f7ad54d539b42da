#pragma once

class QObject;

namespace orvel::browse {

// Qt's base destructor of a window still moves the focus, releases tool bar
// widgets and clears children after the window's own destructor body has run;
// the children's signals would then call handlers of a half-destroyed window.
// A window's destructor calls this first, so that no child reaches it again.
void UnhookChildrenFrom(QObject* window);

}  // namespace orvel::browse
