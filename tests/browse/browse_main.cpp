// GoogleTest under a QApplication on the offscreen platform. An error thrown
// by an event handler is kept for the test to look at, as the program's
// handler would show it.
#include <gtest/gtest.h>

#include <QApplication>

#include "browse_fixture.h"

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

std::vector<std::string>& HandlerErrors() {
    static std::vector<std::string> errors;
    return errors;
}

}  // namespace orvel::testing

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    orvel::testing::TestApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
