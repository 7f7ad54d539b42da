// GoogleTest under a QApplication on the offscreen platform. An error raised
// by an event handler and caught at the boundary with Qt is kept for the test
// to look at, as the program's handler would show it; an error that passed
// through Qt's own frames instead (a handler not routed through the
// boundary) fails the test.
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
            ADD_FAILURE() << "an error passed through Qt's event handling: " << error.what();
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
