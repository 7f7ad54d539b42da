/*
 * Cuts every connection from any descendant object's signals to the window's own slots.
 */
#include "browse/window_teardown.h"

#include <QObject>

namespace orvel::browse {

void UnhookChildrenFrom(QObject* window) {
    for (QObject* child : window->findChildren<QObject*>()) QObject::disconnect(child, nullptr, window, nullptr);
}

}  // namespace orvel::browse
