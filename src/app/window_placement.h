#pragma once
#include <QRect>
#include <string>

class QWidget;

namespace orvel::app {

// A window's placement in a settings file, in the section named after the
// window's objectName (FormPrincipal for the main window): Maximizado,
// Superior (top), Esquerda (left), Altura (height), Largura (width). A bound
// stored as -1 (the default) keeps the designed value. Positions are the
// window frame's, sizes the window's own area, as Qt moves and resizes it.
// fileName is opened as IniFile opens it (a bare name is the settings folder).
void RestoreWindowPlacement(QWidget* window, const std::string& fileName);
// Writes Maximizado and, only when the window is not maximised, its bounds: a
// maximised window keeps the normal bounds saved last.
void SaveWindowPlacement(QWidget* window, const std::string& fileName);

// The bounds a main window takes before any placement was saved: most of the
// screen's work area (85%, at most 1280 x 960 and at least `minimum`),
// centred on it, so that the chart shows comfortably the first time.
QRect FirstPlacement(const QRect& workArea, const QSize& minimum);

// The same, with the start record IniciarEm (default 0) read or written too.
int RestoreWindowAndStart(QWidget* window, const std::string& fileName);
void SaveWindowAndStart(QWidget* window, const std::string& fileName, int start);

}  // namespace orvel::app
