/*
 * Tests how a window's placement is saved to and restored from the section of Orvel.ini named
 * after the window's object name, along with the start value kept beside it. Saves write
 * Maximizado, Superior, Esquerda, Altura, Largura and IniciarEm. Restores read them back, keeping
 * the window's current value for a key that is missing, negative or not a number. FirstPlacement
 * computes the bounds used before anything has been saved. Start-up restores twice, so a maximised
 * window must keep its normal bounds across repeated restores.
 */
#include <QTest>
#include <QWidget>

#include "app/window_placement.h"
#include "common/temp_folder.h"
#include "common/qtest_registry.h"
#include "util/inifile.h"

using namespace orvel::app;
using orvel::IniFile;
using orvel::testing::TempFolder;

namespace {

// These are the bounds each test window starts with. A restore that finds nothing usable must
// leave exactly these.
const QRect kDesigned(30, 40, 640, 480);

// A main window as designed.
std::unique_ptr<QWidget> DesignedWindow() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("FormPrincipal");
    window->setGeometry(kDesigned);
    return window;
}

}  // namespace

class WindowPlacementTest : public QObject {
    Q_OBJECT
private slots:
    // Before any placement is saved the window takes most of the work area,
    // centred, within its limits.
    void FirstPlacementFillsMostOfTheScreen_data() {
        // The result is 85% of the work area, truncated, capped at 1280 x 960, no smaller than the
        // given minimum, and centred. Worked example for the laptop row: 1366 * 0.85 = 1161 and
        // 728 * 0.85 = 618, then x = (1366 - 1161) / 2 = 102 and y = (728 - 618) / 2 = 55.
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("large screen: at most 1280 x 960") << QRect(0, 0, 2560, 1400) << QRect(640, 220, 1280, 960);
        QTest::newRow("laptop") << QRect(0, 0, 1366, 728) << QRect(102, 55, 1161, 618);
        // Here 85% gives 544 x 306, below the 633 x 330 minimum, so the minimum is used and
        // centred: x = 3, y = 15.
        QTest::newRow("tiny screen: the minimum") << QRect(0, 0, 640, 360) << QRect(3, 15, 633, 330);
        // Centring counts from the work area's own origin, so x = 1920 + (1280 - 1088) / 2 = 2016.
        QTest::newRow("second monitor") << QRect(1920, 0, 1280, 1024) << QRect(2016, 77, 1088, 870);
    }
    void FirstPlacementFillsMostOfTheScreen() {
        QFETCH(QRect, workArea);
        QFETCH(QRect, bounds);
        QCOMPARE(FirstPlacement(workArea, QSize(633, 330)), bounds);
    }

    void RoundTrip() {
        TempFolder folder;
        const std::string file = (folder / "Orvel.ini").string();
        auto saved = DesignedWindow();
        saved->move(120, 90);
        saved->resize(800, 560);
        // 1234 is a value saved under IniciarEm and expected back from the restore.
        SaveWindowAndStart(saved.get(), file, 1234);

        IniFile ini(file);
        // Each read's default differs from the saved value, so a pass proves the key was written.
        QCOMPARE(ini.ReadBool("FormPrincipal", "Maximizado", true), false);
        QCOMPARE(ini.ReadInteger("FormPrincipal", "Superior", -1), 90);
        QCOMPARE(ini.ReadInteger("FormPrincipal", "Esquerda", -1), 120);
        QCOMPARE(ini.ReadInteger("FormPrincipal", "Altura", -1), 560);
        QCOMPARE(ini.ReadInteger("FormPrincipal", "Largura", -1), 800);
        QCOMPARE(ini.ReadInteger("FormPrincipal", "IniciarEm", -1), 1234);

        auto restored = DesignedWindow();
        QCOMPARE(RestoreWindowAndStart(restored.get(), file), 1234);
        QCOMPARE(restored->geometry(), QRect(120, 90, 800, 560));
        QVERIFY(!restored->isMaximized());
    }

    void MissingBoundsKeepTheDesign() {
        TempFolder folder;
        const std::string file = (folder / "Orvel.ini").string();
        auto window = DesignedWindow();
        // With no file the restore returns 0 for the start value and leaves the designed bounds.
        QCOMPARE(RestoreWindowAndStart(window.get(), file), 0);  // no file at all
        QCOMPARE(window->geometry(), kDesigned);

        IniFile ini(file);
        // Superior -1 and Altura "alta" fall back to the designed 40 and 480, and the missing
        // Esquerda keeps 30. Only Largura 700 applies.
        ini.WriteInteger("FormPrincipal", "Superior", -1);
        ini.WriteInteger("FormPrincipal", "Largura", 700);
        ini.WriteString("FormPrincipal", "Altura", "alta");  // not a number: the default
        RestoreWindowPlacement(window.get(), file);
        QCOMPARE(window->geometry(), QRect(30, 40, 700, 480));
    }

    // Maximizado alone maximises the window. With no stored bounds its normal geometry stays the
    // designed one, even after a second restore.
    void OnlyMaximizadoMaximisesOverTheDesignedBounds() {
        TempFolder folder;
        const std::string file = (folder / "Orvel.ini").string();
        IniFile(file).WriteBool("FormPrincipal", "Maximizado", true);
        auto window = DesignedWindow();
        RestoreWindowPlacement(window.get(), file);
        QVERIFY(window->isMaximized());
        QCOMPARE(window->normalGeometry(), kDesigned);
        // Start-up restores a second time: still over the designed bounds.
        RestoreWindowPlacement(window.get(), file);
        QVERIFY(window->isMaximized());
        QCOMPARE(window->normalGeometry(), kDesigned);
    }

    void MaximisedWindowKeepsTheLastNormalBounds() {
        TempFolder folder;
        const std::string file = (folder / "Orvel.ini").string();
        auto window = DesignedWindow();
        window->setGeometry(50, 60, 900, 600);
        SaveWindowPlacement(window.get(), file);
        // The bounds of 900 x 600 were saved before maximising; saving again while maximised must
        // keep them in the file.
        window->setWindowState(Qt::WindowMaximized);
        window->show();
        // The maximised state must be applied by the window system before the second save reads
        // it, hence the wait for exposure.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        SaveWindowPlacement(window.get(), file);

        IniFile ini(file);
        QCOMPARE(ini.ReadBool("FormPrincipal", "Maximizado", false), true);
        QCOMPARE(ini.ReadInteger("FormPrincipal", "Largura", -1), 900);
        QCOMPARE(ini.ReadInteger("FormPrincipal", "Altura", -1), 600);

        auto restored = DesignedWindow();
        RestoreWindowPlacement(restored.get(), file);
        // Un-maximising after two restores must bring back the saved normal bounds, not the
        // designed ones.
        RestoreWindowPlacement(restored.get(), file);  // start-up restores twice
        QVERIFY(restored->isMaximized());
        restored->setWindowState(Qt::WindowNoState);
        QCOMPARE(restored->pos(), QPoint(50, 60));  // Qt's window position, frame included
        QCOMPARE(restored->size(), QSize(900, 600));
    }

    // The section comes from the object name, so a renamed window writes only under its own name.
    void SectionIsTheWindowName() {
        TempFolder folder;
        const std::string file = (folder / "Orvel.ini").string();
        auto window = DesignedWindow();
        window->setObjectName("DlgExportar");
        SaveWindowPlacement(window.get(), file);
        IniFile ini(file);
        QVERIFY(ini.SectionExists("DlgExportar"));
        QVERIFY(!ini.SectionExists("FormPrincipal"));
    }
};

// Registers the class with the project's QTest registry. The moc include supplies the Q_OBJECT
// code.
ORVEL_REGISTER_QTEST(WindowPlacementTest);
#include "window_placement_test.moc"
