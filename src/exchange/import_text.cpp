/*
 * Reads import files into lines of UTF-8 text and splits a line into comma-separated items.
 * ReadImportLines loads the bytes, DecodeImportText picks the encoding, and SplitTextLines cuts
 * the text into lines. SplitCommaText takes one such line at a time.
 */
#include "exchange/import_text.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "util/errors.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel::exchange {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The cast keeps bytes of 0x80 and above, such as UTF-8 lead bytes, from reading as negative and
// so as blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string DecodeImportText(std::string_view bytes) {
    // Validity is tested before the mark is dropped. Bytes that are not valid UTF-8 are converted
    // whole from Windows-1252.
    if (!IsValidUtf8(bytes)) return Win1252ToUtf8(bytes);
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    return std::string(bytes);
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 1;
        // CR LF counts as one end: "a\r\n\nb" gives "a", "", "b". A trailing end adds no empty
        // line.
        if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    return lines;
}

std::vector<std::string> ReadImportLines(const std::string& path) {
    const std::string message = Format("Não foi possível ler o arquivo \"%s\"!", path);
    std::error_code error;
    std::ifstream in;
    // A folder opens as a stream too, and reads as nothing.
    if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
    if (!in.is_open()) throw Error(message);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a read that failed part way; reaching the end alone does not set it.
    if (in.bad()) throw Error(message);
    return SplitTextLines(DecodeImportText(bytes));
}

std::vector<std::string> SplitCommaText(std::string_view line) {
    std::vector<std::string> items;
    size_t pos = 0;
    const size_t size = line.size();
    auto skipBlanks = [&] {
        while (pos < size && IsBlank(line[pos])) ++pos;
    };
    skipBlanks();
    while (pos < size) {
        std::string item;
        if (line[pos] == '"') {
            // Up to the closing quote; two quotes stand for one.
            ++pos;
            while (pos < size) {
                if (line[pos] == '"') {
                    if (pos + 1 < size && line[pos + 1] == '"') {
                        item += '"';
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                item += line[pos++];
            }
        } else {
            const size_t start = pos;
            while (pos < size && !IsBlank(line[pos]) && line[pos] != ',') ++pos;
            item.assign(line.substr(start, pos - start));
        }
        items.push_back(std::move(item));
        skipBlanks();
        if (pos < size && line[pos] == ',') {
            // A comma that ends the line leaves the loop with no further item, so the final empty
            // item is pushed here. For example, ' a , "b,""c" ,,' gives a, b,"c, then two empty
            // items.
            if (pos + 1 == size) items.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return items;
}

}  // namespace orvel::exchange
