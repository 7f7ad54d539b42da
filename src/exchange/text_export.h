#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "exchange/chart_walk.h"
#include "store/dataset.h"

namespace orvel::exchange {

class AnsiTextFile;
class WalkProgress;

// The text export: the records of any data set, one line a record, in
// fixed-width columns or delimited, from the fields' display texts.

enum class TextFormat { FixedWidth = 0, Delimited = 1 };

// An item of the separator or qualifier lists: its caption and the text it
// writes.
struct ExportChoice {
    const char* caption;
    const char* text;
};
inline constexpr std::array<ExportChoice, 4> kSeparators{{
    {"Vírgula", ","},
    {"Ponto e vírgula", ";"},
    {"Tabulação", "\t"},
    {"Espaço", " "},
}};
inline constexpr std::array<ExportChoice, 3> kQualifiers{{
    {"Aspas (\")", "\""},
    {"Apóstrofo (')", "'"},
    {"Nenhum", ""},
}};

struct TextExportOptions {
    TextFormat format = TextFormat::FixedWidth;
    std::string separator = kSeparators[0].text;
    std::string qualifier = kQualifiers[0].text;
    bool includeTitles = true;
};

// The fields a data set offers for export: the visible ones, in field order.
std::vector<store::Field*> ExportableFields(const store::DataSet& dataSet);

// The column of a field in the fixed-width format: the display width it
// declares; else a text field's size, the longer of a yes/no field's two
// display texts, 10 for any other field.
int ExportWidth(const store::Field& field);

// The title line and the line of the record the fields read now. Fixed
// width: each cell in its field's column, a 32-bit integer right-aligned
// with zeros (its last digits when longer), anything else left-aligned with
// spaces (its first characters when longer), nothing between cells.
// Delimited: the separator between cells; every cell between qualifiers
// except a 32-bit integer's. Nothing inside a value is escaped.
class LineBuilder {
public:
    LineBuilder(std::vector<store::Field*> fields, TextExportOptions options);
    std::string TitleLine();
    // Reuses one buffer: the text stays valid until the next call.
    const std::string& RecordLine();

private:
    void AppendCell(const std::string& text, size_t column, bool title);

    std::vector<store::Field*> fields_;
    TextExportOptions options_;
    std::vector<int> widths_;
    std::vector<bool> integer_;
    std::string line_;
};

struct TextExportResult {
    int records = 0;  // records read
    bool interrupted = false;
};

// Pending window messages are processed (and a stop request looked at)
// after every so many records.
inline constexpr int kExportMessagesEvery = kWalkMessagesEvery;

// Writes the title line (when asked and not empty) and a line for every
// record of the data set in its current order and under its current filter
// (empty lines are left out), with the walk's frame: the bound controls off
// and the current record kept. progress may be null. stopRequested is asked
// after the messages were processed; true ends the export quietly, keeping
// the lines written. The caller closes the file.
TextExportResult ExportText(store::DataSet& dataSet, const std::vector<store::Field*>& fields,
                            const TextExportOptions& options, AnsiTextFile& file, WalkProgress* progress = nullptr,
                            std::function<bool()> stopRequested = {});

// What the export says when characters were written as '?'; empty for none.
std::string ReplacedCharactersMessage(size_t count);

}  // namespace orvel::exchange
