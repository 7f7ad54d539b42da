#pragma once
#include <QColor>
#include <string>

#include "browse/chart_grid.h"

class QWidget;

namespace orvel::app {

class TFormPrincipal;

// The display settings of Orvel.ini, read once at start-up.
struct DisplaySettings {
    // [Iniciar] JanelaSéculo: the two-digit-year window.
    int yearWindow = 50;
    // [Cores] ContaTítulo and ContaAnalítica: synthetic and analytic accounts
    // in the grid of the import from another company.
    QColor syntheticFont;
    QColor analyticFont;
    // [Cores] Normal, ANS, ANS_Ampliado, UnBR, Dozazezez, Sugestao (the grid's
    // font by Tipo) and GuiaComComentarioFundo, GuiaComComentarioFonte (page
    // tabs whose comment is filled).
    browse::ChartColours chart;
};

// A colour as the settings store it: a signed 32-bit integer whose low byte
// is red, the next green, the next blue; a top byte 0x80 names a system
// colour by the index in the low byte (8 window text, 15 button face, ...),
// taken from the application's palette.
QColor DecodeColour(int value);
// The stored form of an RGB colour.
int EncodeColour(const QColor& colour);
inline constexpr int kSystemWindowText = static_cast<int>(0x80000008u);
inline constexpr int kSystemButtonFace = static_cast<int>(0x8000000Fu);

// Reads the display settings from a settings file (Orvel.ini at start-up);
// missing keys and values that are not numbers read as the defaults.
DisplaySettings ReadDisplaySettings(const std::string& iniFile);
// Reads them into the main window and sets the two-digit-year window.
void LoadDisplaySettings(TFormPrincipal& form);

// The settings file of a company: base folder + "Dados/" + code +
// "/Configuracoes.ini" for a code, the open company's for the empty code.
std::string GetCompanySettingsFile(const TFormPrincipal& form, const std::string& code);
// The open company's masks ([Plano] EmptyMask and EmptyMaskAnterior) on the
// classification fields; the first also sets the window's MaxLevel. No
// company open: both masks empty.
void LoadCompanyMasks(TFormPrincipal& form);

}  // namespace orvel::app
