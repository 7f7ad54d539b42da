// Runs every registered Qt Test class under the program's own application
// object, so errors raised in event handlers reach the application handler as
// in the program. An error that passed through Qt's own frames instead (a
// handler not routed through the error boundary) fails the test that was
// running.
#include <QTest>

#include "app/app_exception.h"
#include "common/qtest_registry.h"

namespace orvel::testing {

std::vector<QTestFactory>& RegisteredQTests() {
    static std::vector<QTestFactory> tests;
    return tests;
}

namespace {
class TestApplication : public app::OrvelApplication {
public:
    using OrvelApplication::OrvelApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            QTest::qFail(qPrintable(QStringLiteral("an error passed through Qt's event handling: ") + error.what()),
                         __FILE__, __LINE__);
            app::HandleAppException(receiver, error);
            return false;
        }
    }
};
}  // namespace

}  // namespace orvel::testing

int main(int argc, char** argv) {
    orvel::testing::TestApplication app(argc, argv);
    QApplication::setApplicationName("Orvel");
    int failures = 0;
    for (const auto& make : orvel::testing::RegisteredQTests()) {
        auto test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
