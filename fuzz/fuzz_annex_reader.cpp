// Fuzzes the annex reader on whole files: any bytes must decode, split into
// lines and read without a crash, a sanitizer report or a read past a line;
// what it yields must come from the lines it was given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/annex_reader.h"
#include "exchange/import_text.h"
#include "util/text.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    fprintf(stderr, "%s\n", what);
    abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orvel;
    // Any byte sequence is decoded first; the result must be UTF-8 whatever the input was.
    const std::string text = exchange::DecodeImportText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!IsValidUtf8(text)) Fail("decoded text is not UTF-8");
    const std::vector<std::string> lines = exchange::SplitTextLines(text);
    // Every line as given, so text lines yielded later can be checked against it.
    const std::set<std::string> given(lines.begin(), lines.end());
    for (const std::string& line : lines)
        if (line.find_first_of("\r\n") != std::string::npos) Fail("a line holds a line end");

    exchange::AnnexReader reader;
    std::vector<exchange::AnnexEntry> entries;
    // Lines go to the reader in order; Finish yields the entry still open after the last line.
    for (const std::string& line : lines)
        if (auto entry = reader.ReadLine(line)) entries.push_back(std::move(*entry));
    if (auto entry = reader.Finish()) entries.push_back(std::move(*entry));

    // Entry line numbers start at 1, never decrease, and never pass the line count.
    int previous = 0;
    std::size_t textLines = 0;
    for (const exchange::AnnexEntry& entry : entries) {
        if (entry.line < 1 || entry.line < previous || entry.line > static_cast<int>(lines.size()))
            Fail("entry line out of order or range");
        previous = entry.line;
        if (entry.codes.empty()) Fail("an entry without codes");
        for (const std::string& code : entry.codes) {
            // The header word is not a code, nor is any text holding the column separator.
            if (code.empty() || code == "CÓDIGOS" || code.find('|') != std::string::npos) Fail("not a code");
            if (Trim(code) != code) Fail("an untrimmed code");
        }
        for (const auto* texts : {&entry.funcao, &entry.funcionamento, &entry.observacao}) {
            for (const std::string& line : *texts) {
                if (line.empty() || !given.count(line)) Fail("a text line not in the annex");
                ++textLines;
            }
        }
    }
    // Each yielded text line is counted once, so more of them than input lines means the reader
    // made text up.
    if (textLines > lines.size()) Fail("more text lines than lines");
    return 0;
}
