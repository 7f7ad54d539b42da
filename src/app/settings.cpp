/*
 * Reads the display settings of Orvel.ini and the open company's masks into the main window.
 * Colours are stored as integers and decoded by DecodeColour. Each default is passed in the same
 * encoded form, so a missing key decodes to exactly the default colour. LoadDisplaySettings then
 * applies the year window and hands the chart colours to the grid's model.
 */
#include "app/settings.h"

#include <QApplication>
#include <QPalette>

#include "app/form_principal.h"
#include "app/ui_helpers.h"
#include "store/company_settings.h"
#include "util/inifile.h"

namespace orvel::app {

namespace {

// The system colours a setting may name, by their index.
QColor SystemColour(int index) {
    // Any index not listed, such as 0 or 19, falls back to the palette's window colour.
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 4: return palette.color(QPalette::Window);            // menu
    case 5: return palette.color(QPalette::Base);              // window
    case 6: return palette.color(QPalette::Shadow);            // window frame
    case 7: return palette.color(QPalette::WindowText);        // menu text
    case 8: return palette.color(QPalette::Text);              // window text
    case 13: return palette.color(QPalette::Highlight);        // highlight
    case 14: return palette.color(QPalette::HighlightedText);  // highlight text
    case 15: return palette.color(QPalette::Button);           // button face
    case 16: return palette.color(QPalette::Mid);              // button shadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18: return palette.color(QPalette::ButtonText);       // button text
    case 20: return palette.color(QPalette::Light);            // button highlight
    case 21: return palette.color(QPalette::Dark);             // dark shadow
    case 22: return palette.color(QPalette::Midlight);         // light
    case 23: return palette.color(QPalette::ToolTipText);      // info text
    case 24: return palette.color(QPalette::ToolTipBase);      // info background
    default: return palette.color(QPalette::Window);
    }
}

QColor ReadColour(const IniFile& ini, const char* key, int defaultValue) {
    return DecodeColour(ini.ReadInteger("Cores", key, defaultValue));
}

}  // namespace

// The value is cast to uint32_t so that shifting a negative int yields its top byte. For example,
// 0x80000008 has top byte 0x80 and index 8, giving the palette's Text colour, while 0x00FF0000
// gives QColor(0, 0, 255).
QColor DecodeColour(int value) {
    const auto bits = static_cast<uint32_t>(value);
    if ((bits >> 24) == 0x80) return SystemColour(static_cast<int>(bits & 0xFF));
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

// Alpha is dropped and the top byte is always 0, so an encoded colour is never read back as a
// system colour. For example, QColor(0, 0, 255) encodes as 255 << 16 = 16711680.
int EncodeColour(const QColor& colour) { return colour.red() | colour.green() << 8 | colour.blue() << 16; }

DisplaySettings ReadDisplaySettings(const std::string& iniFile) {
    const IniFile ini(iniFile);
    DisplaySettings settings;
    settings.yearWindow = ini.ReadInteger("Iniciar", "JanelaSéculo", 50);
    settings.syntheticFont = ReadColour(ini, "ContaTítulo", kSystemWindowText);
    settings.analyticFont = ReadColour(ini, "ContaAnalítica", EncodeColour(QColor(0, 0, 255)));
    settings.chart.markedTabBackground = ReadColour(ini, "GuiaComComentarioFundo", kSystemButtonFace);
    settings.chart.markedTabFont = ReadColour(ini, "GuiaComComentarioFonte", EncodeColour(QColor(255, 0, 0)));
    // The defaults are the chart painting's own.
    const char* const typeKeys[] = {"Normal", "ANS", "ANS_Ampliado", "UnBR", "Dozazezez", "Sugestao"};
    // Each entry's current colour, the chart painting's default, is encoded as the fallback, so a
    // missing key leaves that entry unchanged.
    for (size_t tipo = 0; tipo < settings.chart.tipo.size(); ++tipo)
        settings.chart.tipo[tipo] = ReadColour(ini, typeKeys[tipo], EncodeColour(settings.chart.tipo[tipo]));
    return settings;
}

void LoadDisplaySettings(TFormPrincipal& form) {
    form.Settings = ReadDisplaySettings(store::OrvelIniFile());
    // The year window is applied process-wide here, not only to the window.
    SetTwoDigitYearWindow(form.Settings.yearWindow);
    form.grdPlano->chartModel()->SetColours(form.Settings.chart);
}

std::string GetCompanySettingsFile(const TFormPrincipal& form, const std::string& code) {
    // The empty code means the open company, located through the store's own folder rather than
    // the base folder.
    if (code.empty()) return store::CompanySettingsFile(form.store.GetCompanyFolder());
    return store::CompanySettingsFile(store::CompanyFolder(form.BaseFolder(), code));
}

void LoadCompanyMasks(TFormPrincipal& form) {
    store::CompanySettings company;
    const std::string folder = form.store.GetCompanyFolder();
    // With no company folder, company stays default-constructed, so both masks set below are its
    // defaults.
    if (!folder.empty()) company = store::ReadCompanySettings(folder, form.CompanyCode().toStdString());
    form.SetClassificationMask(company.emptyMask);
    form.SetPreviousClassificationMask(company.emptyMaskAnterior);
}

}  // namespace orvel::app
