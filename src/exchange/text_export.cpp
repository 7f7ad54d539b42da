/*
 * Turns a data set's records into text lines for an AnsiTextFile. The export takes only the
 * visible fields. A LineBuilder works out each column's width, and whether it holds an integer,
 * once at construction. ExportText writes the title line first, then walks the records through
 * ChartWalk and writes one line per record. The walk handles progress and stop requests, and a
 * MemoPreload of the exported fields stays alive for the whole walk.
 */
#include "exchange/text_export.h"

#include <algorithm>

#include "exchange/chart_walk.h"
#include "exchange/text_file.h"
#include "store/field.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel::exchange {

namespace {
// Column width for every field type other than text and yes/no when the field declares no display
// width. An integer field thus gets 10 columns, the digits of the largest 32-bit value.
constexpr int kOtherFieldWidth = 10;
}  // namespace

std::vector<store::Field*> ExportableFields(const store::DataSet& dataSet) {
    std::vector<store::Field*> fields;
    for (store::Field* field : dataSet.Fields())
        if (field->Visible()) fields.push_back(field);
    return fields;
}

int ExportWidth(const store::Field& field) {
    if (field.DisplayWidth() > 0) return field.DisplayWidth();
    switch (field.DataType()) {
    case store::FieldType::String: return field.Size();
    case store::FieldType::Boolean:
        // The column fits the longer of the two display texts, e.g. "Sim" and "Não" give 3.
        return static_cast<int>(std::max(CharacterCount(field.TrueText()), CharacterCount(field.FalseText())));
    default: return kOtherFieldWidth;
    }
}

LineBuilder::LineBuilder(std::vector<store::Field*> fields, TextExportOptions options)
    : fields_(std::move(fields)), options_(std::move(options)) {
    for (const store::Field* field : fields_) {
        widths_.push_back(ExportWidth(*field));
        // Only FieldType::Integer gets zero padding and goes unqualified; every other type,
        // numeric or not, is treated as text.
        integer_.push_back(field->DataType() == store::FieldType::Integer);
    }
}

void LineBuilder::AppendCell(const std::string& text, size_t column, bool title) {
    // Title cells are never integers, so a label over an integer column is padded with spaces and
    // quoted like text.
    const bool integer = integer_[column] && !title;
    if (options_.format == TextFormat::FixedWidth) {
        const int width = widths_[column];
        // Example: width 5 and text "42" give "00042"; a text cell "Caixa" in width 8 gives
        // "Caixa" and three spaces.
        if (integer)
            AppendPadLeft(line_, text, width, U'0');
        else
            AppendPadRight(line_, text, width, U' ');
        return;
    }
    // The separator goes before every cell but the first, so a line has none at either end.
    // Example: ";" with the quote qualifier, a text "Caixa" and an integer 7 give "Caixa" in
    // quotes, then ";7".
    if (column > 0) line_ += options_.separator;
    if (integer) {
        line_ += text;
    } else {
        line_ += options_.qualifier;
        line_ += text;
        line_ += options_.qualifier;
    }
}

std::string LineBuilder::TitleLine() {
    // TitleLine returns a copy, so the title stays valid while RecordLine reuses the same buffer.
    line_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) AppendCell(fields_[i]->DisplayLabel(), i, true);
    return line_;
}

const std::string& LineBuilder::RecordLine() {
    line_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) AppendCell(fields_[i]->DisplayText(), i, false);
    return line_;
}

TextExportResult ExportText(store::DataSet& dataSet, const std::vector<store::Field*>& fields,
                            const TextExportOptions& options, AnsiTextFile& file, WalkProgress* progress,
                            std::function<bool()> stopRequested) {
    LineBuilder lines(fields, options);
    TextExportResult result;
    ChartWalk::Options walkOptions;
    walkOptions.messagesEvery = kExportMessagesEvery;
    walkOptions.stopRequested = std::move(stopRequested);
    ChartWalk walk(dataSet, progress, std::move(walkOptions));
    // The preload is built before the title and the records and lives until the export returns.
    const store::DataSet::MemoPreload memos(dataSet, {fields.begin(), fields.end()});
    if (options.includeTitles) {
        const std::string title = lines.TitleLine();
        // A title with no cells, e.g. with no fields, writes no line at all.
        if (!title.empty()) file.WriteLine(title);
    }
    const bool finished = walk.Read([&](store::DataSet&) {
        const std::string& line = lines.RecordLine();
        if (!line.empty()) file.WriteLine(line);
    });
    // Counts the records visited, including those whose empty line was skipped and those read
    // before a stop.
    result.records = walk.Visited();
    result.interrupted = !finished;
    return result;
}

// Zero gives an empty text so the caller can show nothing; one and more use the singular and
// plural sentences.
std::string ReplacedCharactersMessage(size_t count) {
    if (count == 0) return {};
    if (count == 1)
        return "1 caractere sem representação no padrão Windows-1252 foi gravado como \"?\" no arquivo exportado.";
    return Format("%u caracteres sem representação no padrão Windows-1252 foram gravados como \"?\" no arquivo exportado.",
                  count);
}

}  // namespace orvel::exchange
