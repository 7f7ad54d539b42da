// The report tests' main: pages are measured and painted with QtGui, which
// needs an application object (offscreen, no display).
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName("Orvel");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
