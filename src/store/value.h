#pragma once
#include <cstdint>
#include <string>
#include <variant>

namespace orvel::store {

// A field value as the engine hands it around. Empty strings are stored as
// null (as the classic table engines do), so "" and null read the same.
using Value = std::variant<std::monostate, int64_t, double, std::string, bool>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }
inline Value NullValue() { return Value{}; }

// The value as text: integers in decimal, booleans "True"/"False", reals with
// up to 15 significant digits, null as the empty text.
std::string ValueToText(const Value& v);

}  // namespace orvel::store
