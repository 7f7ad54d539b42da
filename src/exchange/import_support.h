#pragma once
// What the account and annex imports share: the bar that shows how far they
// got, what they did, and the error that names the line that stopped them.
#include <string>

#include "util/errors.h"

namespace orvel::exchange {

// The bar an import moves, one step per line read: the main window's top
// progress bar in the program, nothing in the command-line tool. The
// program's bar also lets the window repaint at each step.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    // Position 0, the given maximum.
    virtual void Start(int /*maximum*/) {}
    virtual void Step() {}
    virtual void SetPosition(int /*position*/) {}
};

// What an import did to the chart.
struct ImportCounts {
    int added = 0;    // accounts appended (missing synthetics created on the way included)
    int changed = 0;  // accounts whose texts were stored or marked
    int skipped = 0;  // lines marked for exclusion; annex codes naming no account or already marked
};

// An import stopped at a line of its file: "Linha <n>: <cause>".
class ImportLineError : public Error {
public:
    ImportLineError(int line, const std::string& cause);
    int Line() const { return line_; }
    const std::string& Cause() const { return cause_; }

private:
    int line_;
    std::string cause_;
};

}  // namespace orvel::exchange
