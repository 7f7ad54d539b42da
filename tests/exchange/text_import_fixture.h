#pragma once
// What the import tests share: a progress bar that records, and the import
// run that answers its error message.
#include <functional>
#include <string>

#include "exchange/import_support.h"

namespace orvel::testing {

class RecordingProgress : public exchange::ImportProgress {
public:
    void Start(int max) override {
        maximum = max;
        position = 0;
        ++starts;
    }
    void Step() override { ++position; }
    void SetPosition(int value) override { position = value; }

    int starts = 0;
    int maximum = -1;
    int position = -1;
};

// The message of the ImportLineError the import raises; fails the test for
// any other outcome.
std::string LineErrorOf(const std::function<void()>& import);

}  // namespace orvel::testing
