#pragma once
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace orvel::testing {

// The Qt Test classes of this program; each file registers its own and the
// program's main runs them all under one application object.
using QTestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<QTestFactory>& RegisteredQTests();

}  // namespace orvel::testing

#define ORVEL_REGISTER_QTEST(Class)                                                                    \
    static const bool registered##Class = (orvel::testing::RegisteredQTests().push_back([] {           \
                                               return std::unique_ptr<QObject>(std::make_unique<Class>()); \
                                           }),                                                         \
                                           true)
