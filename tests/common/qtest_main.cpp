// Runs every registered Qt Test class under the program's own application
// object, so errors thrown in event handlers reach the application handler as
// in the program.
#include <QTest>

#include "app/app_exception.h"
#include "common/qtest_registry.h"

namespace orvel::testing {
std::vector<QTestFactory>& RegisteredQTests() {
    static std::vector<QTestFactory> tests;
    return tests;
}
}  // namespace orvel::testing

int main(int argc, char** argv) {
    orvel::app::OrvelApplication app(argc, argv);
    QApplication::setApplicationName("Orvel");
    int failures = 0;
    for (const auto& make : orvel::testing::RegisteredQTests()) {
        auto test = make();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
