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

// The designer's tools.
enum class DesignerIcon {
    Text, Line, Rectangle, Picture, Band, Script,
    AlignLefts, AlignRights, AlignTops, AlignBottoms, AlignHorizontalCentres, AlignVerticalCentres, SameWidth, SameHeight,
    TextLeft, TextCenter, TextRight, FontColour,
};
QIcon MakeDesignerIcon(DesignerIcon icon);

}  // namespace orvel::reports
