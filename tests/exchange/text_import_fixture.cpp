/*
 * Runs an import expected to raise ImportLineError and returns its message.
 */
#include "text_import_fixture.h"

#include <gtest/gtest.h>

namespace orvel::testing {

// ImportLineError is caught before std::exception, so only a line error passes. Any other outcome
// is reported as a failure and returns "", which also fails the caller's comparison.
std::string LineErrorOf(const std::function<void()>& import) {
    try {
        import();
    } catch (const exchange::ImportLineError& error) {
        return error.what();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "not a line error: " << error.what();
        return "";
    }
    ADD_FAILURE() << "no error";
    return "";
}

}  // namespace orvel::testing
