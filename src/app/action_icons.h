#pragma once
#include <QIcon>

namespace orvel::app {

// The pictures of the commands on the tool bars, drawn by the program (Qt
// makes the disabled look from them).
enum class CommandIcon {
    Exit, Print, Sort, Filter, Find, FindSpecial, FindParent,
    First, Prior, Next, Last, Add, Edit, Hide, Delete, Post, Cancel,
};
QIcon MakeCommandIcon(CommandIcon icon);

}  // namespace orvel::app
