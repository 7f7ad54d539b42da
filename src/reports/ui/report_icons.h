#pragma once
#include <QIcon>

namespace orvel::reports {

// The catalogue's icons by index: 0 the program, 1 closed folder, 2 open
// folder, 3 report, 4 dot-matrix report.
enum CatalogueIcon { kIconProgram = 0, kIconFolderClosed, kIconFolderOpen, kIconReport, kIconDotMatrixReport };
QIcon MakeCatalogueIcon(int index);

// The preview's print, export and page set-up buttons.
QIcon MakePrintIcon();
QIcon MakeExportIcon();
QIcon MakePageSetupIcon();

}  // namespace orvel::reports
