// Fuzzes the comma-text splitter of the account import: any line must split
// without a crash or a sanitizer report, and the items, written back as
// quoted comma text, must split into the same items again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/import_text.h"

namespace {

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) line += ',';
        line += '"';
        for (char c : items[i]) line += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += '"';
    }
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> items = orvel::exchange::SplitCommaText(line);
    std::size_t total = 0;
    for (const std::string& item : items) total += item.size();
    if (total > size || items.size() > size + 1) {
        fprintf(stderr, "more text out than in\n");
        abort();
    }
    if (orvel::exchange::SplitCommaText(Quoted(items)) != items) {
        fprintf(stderr, "items do not survive quoting\n");
        abort();
    }
    return 0;
}
