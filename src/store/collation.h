#pragma once
#include <string>
#include <string_view>

namespace orvel::store {

// Order of text keys in case-insensitive indexes: letters compare without
// case and, first, without accents (so "Água" sorts beside "Agua", as a
// Portuguese reader expects); accents then break ties. Keys that differ only
// in case are equal. Returns <0, 0 or >0.
int CompareTextInsensitive(std::string_view a, std::string_view b);

// Appends a key whose byte order is the order of CompareTextInsensitive
// (followed by a terminating zero byte), for sorting many keys at once.
void AppendInsensitiveSortKey(std::string& out, std::string_view text);

// Byte order of UTF-8 text, which is the order of the characters' codes.
inline int CompareTextBinary(std::string_view a, std::string_view b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace orvel::store
