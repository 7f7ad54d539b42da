// GoogleTest under a QApplication on the offscreen platform. An error raised
// by an event handler (caught at the boundary with Qt, or as a last net by
// the application object) is kept for the test to look at, as the program's
// handler would show it.
#include <gtest/gtest.h>

#include <QApplication>

#include "browse/error_boundary.h"
#include "common/browse_fixture.h"

namespace orvel::testing {

namespace {
class TestApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            HandlerErrors().push_back(error.what());
            return false;
        }
    }
};
}  // namespace

}  // namespace orvel::testing

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    orvel::testing::TestApplication app(argc, argv);
    orvel::browse::SetErrorHandler([](QObject*, const std::exception& error) {
        orvel::testing::HandlerErrors().push_back(error.what());
    });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
