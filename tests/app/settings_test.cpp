// The display settings of Orvel.ini: colours in the platform's encoding,
// system colours by index, and defaults for what is missing or not a number.
#include <QApplication>
#include <QPalette>
#include <QTest>

#include "app/form_principal.h"
#include "app/settings.h"
#include "app/ui_helpers.h"
#include "common/qtest_registry.h"
#include "common/shell_fixture.h"

using namespace orvel::app;
using orvel::testing::ShellFixture;

class SettingsTest : public QObject {
    Q_OBJECT
private slots:
    // stored is the integer as kept in Orvel.ini. Red is the low byte, green the next and blue the
    // third, so 0x800080 decodes to 128,0,128. The system constants decode to the current
    // palette's colour for that role instead.
    void Colours_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QColor>("colour");
        const QPalette palette = QApplication::palette();
        QTest::newRow("red is the low byte") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("blue is the third byte") << 0xFF0000 << QColor(0, 0, 255);
        QTest::newRow("RGB 128,0,128") << 0x800080 << QColor(128, 0, 128);
        QTest::newRow("system window text") << kSystemWindowText << palette.color(QPalette::Text);
        QTest::newRow("system button face") << kSystemButtonFace << palette.color(QPalette::Button);
    }
    // DecodeColour is checked on every row. Only rows whose stored value is not negative must also
    // encode back to the same integer.
    void Colours() {
        QFETCH(int, stored);
        QFETCH(QColor, colour);
        QCOMPARE(DecodeColour(stored), colour);
        if (stored >= 0) QCOMPARE(EncodeColour(colour), stored);
    }

    // An ini with none of the keys must give every field its default: a year window of 50, the
    // palette text colour for the synthetic font, blue for the analytic font, and six fixed tipo
    // colours.
    void DefaultsWithoutSettings() {
        ShellFixture machine;
        const DisplaySettings settings = ReadDisplaySettings(machine.iniFile);
        QCOMPARE(settings.yearWindow, 50);
        QCOMPARE(settings.syntheticFont, QApplication::palette().color(QPalette::Text));
        QCOMPARE(settings.analyticFont, QColor(0, 0, 255));
        QCOMPARE(settings.chart.markedTabBackground, QApplication::palette().color(QPalette::Button));
        QCOMPARE(settings.chart.markedTabFont, QColor(255, 0, 0));
        // These are the six tipo defaults in slot order.
        const std::array<QColor, 6> tipo{QColor(128, 0, 0), QColor(0, 0, 0),   QColor(0, 128, 0),
                                         QColor(128, 0, 128), QColor(0, 0, 255), QColor(255, 0, 0)};
        QCOMPARE(settings.chart.tipo, tipo);
    }

    void StoredSettings() {
        ShellFixture machine;
        // The keys are written into the fixture's ini before ReadDisplaySettings reads it. Each
        // key fills one field.
        machine.WriteIni("Iniciar", "JanelaSéculo", "30");
        machine.WriteIni("Cores", "Normal", "255");
        machine.WriteIni("Cores", "Sugestao", std::to_string(kSystemButtonFace));
        machine.WriteIni("Cores", "ANS", "preto");  // not a number: the default
        machine.WriteIni("Cores", "ContaAnalítica", "32768");
        machine.WriteIni("Cores", "GuiaComComentarioFundo", "65535");
        const DisplaySettings settings = ReadDisplaySettings(machine.iniFile);
        QCOMPARE(settings.yearWindow, 30);
        // Normal at 255 puts red in the low byte, so tipo[0] becomes red. Sugestao holds the
        // button-face system index, so tipo[5] follows the palette.
        QCOMPARE(settings.chart.tipo[0], QColor(255, 0, 0));
        QCOMPARE(settings.chart.tipo[5], QApplication::palette().color(QPalette::Button));
        // tipo[1] must keep its default black, as the unparsable value above expects.
        QCOMPARE(settings.chart.tipo[1], QColor(0, 0, 0));
        // 32768 is 0x008000, only the green byte, so the analytic font becomes green. 65535 is
        // 0x00FFFF, red and green, so the tab background becomes yellow.
        QCOMPARE(settings.analyticFont, QColor(0, 128, 0));
        QCOMPARE(settings.chart.markedTabBackground, QColor(255, 255, 0));
    }

    // Read at start-up into the window, the grid and the date parsing.
    void LoadedAtStartUp() {
        ShellFixture machine;
        machine.AddCompany("A", "Alpha");
        machine.WriteIni("Iniciar", "JanelaSéculo", "20");
        machine.WriteIni("Cores", "UnBR", "255");
        // Start reads Orvel.ini once. It copies the settings into the window, passes the year
        // window to date parsing and passes the tipo colours to the chart grid's model.
        auto window = machine.NewWindow();
        QVERIFY(window->Start());
        QCOMPARE(TwoDigitYearWindow(), 20);
        // UnBR at 255 must reach tipo[3] both in the window's copy and in the grid model's own
        // colours.
        QCOMPARE(window->Settings.chart.tipo[3], QColor(255, 0, 0));
        QCOMPARE(window->grdPlano->chartModel()->colours().tipo[3], QColor(255, 0, 0));
        // The year window is global, so it is set back to 50 and later tests parse dates with the
        // default.
        SetTwoDigitYearWindow(50);
    }
};

ORVEL_REGISTER_QTEST(SettingsTest);
#include "settings_test.moc"
