/*
 * Reads the annex as a line-driven state machine. ReadLine counts lines and keeps flags for the
 * code table and the description texts, collecting codes and text lines into entry_. The pending
 * entry is handed out when the next "PLANO DE CONTAS" heading arrives; Finish hands out the last
 * one. TakeEntry resets the pending entry and drops any entry without codes.
 */
#include "exchange/annex_reader.h"

#include "util/text.h"

namespace orvel::exchange {

namespace {

// The markers are matched with the ASCII letters in capitals only, so that
// accented capitals must be written as capitals.
std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

bool BeginsWith(std::string_view line, std::string_view prefix) {
    // A line shorter than the prefix gives a shorter substring, which cannot compare equal.
    return AsciiUpper(line.substr(0, prefix.size())) == prefix;
}

}  // namespace

std::string_view AnnexCodeCell(std::string_view line) {
    const size_t first = line.find('|');
    if (first == std::string_view::npos) return {};
    const size_t second = line.find('|', first + 1);
    if (second == std::string_view::npos) return {};
    // For example, "| 1.2.3 | text |" gives "1.2.3".
    return Trim(line.substr(first + 1, second - first - 1));
}

std::optional<AnnexEntry> AnnexReader::ReadLine(std::string_view line) {
    ++lineNumber_;
    std::optional<AnnexEntry> completed;
    if (BeginsWith(line, "PLANO DE CONTAS")) {
        // All flags are cleared and the previous entry is taken before the new entry records the
        // heading's line number.
        codeTable_ = description_ = function_ = operation_ = remarks_ = false;
        completed = TakeEntry();
        entry_.line = lineNumber_;
    }
    // These checks come before the marker checks below, so the "CLASSIFICAÇÃO" line itself is
    // never read as a code; the table starts on the next line.
    if (codeTable_) {
        const std::string_view code = AnnexCodeCell(line);
        if (!code.empty() && code != "CÓDIGOS") entry_.codes.emplace_back(code);
    } else if (description_) {
        ReadDescriptionLine(line);
    }
    const std::string_view trimmed = Trim(line);
    if (trimmed == "CLASSIFICAÇÃO") {
        codeTable_ = true;
    } else if (trimmed == "CONCEITUAÇÃO") {
        codeTable_ = false;
        description_ = true;
    }
    return completed;
}

void AnnexReader::ReadDescriptionLine(std::string_view line) {
    const std::string upper = AsciiUpper(line);
    if (upper.find("FUNÇÃO") != std::string::npos) {
        // The other two flags stay as they are.
        function_ = true;
    } else if (upper.find("FUNCIONAMENTO") != std::string::npos) {
        function_ = false;
        operation_ = true;
    } else if (upper.starts_with("OBSERVA")) {
        function_ = operation_ = false;
        remarks_ = true;
    } else {
        std::vector<std::string>* text = function_    ? &entry_.funcao
                                         : operation_ ? &entry_.funcionamento
                                         : remarks_   ? &entry_.observacao
                                                      : nullptr;
        // Blank lines are dropped only before a text's first line. Later lines that are exactly
        // empty are removed in TakeEntry, while lines holding only spaces are kept.
        if (text && !(text->empty() && Trim(line).empty())) text->emplace_back(line);
    }
}

std::optional<AnnexEntry> AnnexReader::Finish() { return TakeEntry(); }

std::optional<AnnexEntry> AnnexReader::TakeEntry() {
    AnnexEntry entry = std::move(entry_);
    entry_ = AnnexEntry{};
    // An entry without codes names no account and is discarded along with its texts.
    if (entry.codes.empty()) return std::nullopt;
    for (auto* text : {&entry.funcao, &entry.funcionamento, &entry.observacao})
        std::erase_if(*text, [](const std::string& line) { return line.empty(); });
    return entry;
}

}  // namespace orvel::exchange
