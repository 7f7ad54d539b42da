#pragma once
#include <string>
#include <vector>

#include "store/schema.h"
#include "store/value.h"

namespace orvel::store {

class TableData;

// A filter text compiled against a table: parenthesised comparisons of a
// column with a quoted string or an integer (=, <>, >, >=, <, <=), joined by
// "and", e.g. "(Classificacao>='31') and (Classificacao<'31A') and Status<>1".
// Strings compare by character code. A null column compares below every
// value and equal only to null (an empty text is null).
class CompiledFilter {
public:
    enum class Op { Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual };
    struct Condition {
        int field = -1;
        Op op = Op::Equal;
        Value literal;
    };

    CompiledFilter() = default;
    // Raises orvel::Error for a text it cannot read.
    static CompiledFilter Parse(const std::string& text, const TableSchema& schema);

    bool Empty() const { return conditions_.empty(); }
    bool Matches(const TableData& data, uint32_t slot) const;
    const std::vector<Condition>& conditions() const { return conditions_; }

private:
    std::vector<Condition> conditions_;
};

}  // namespace orvel::store
