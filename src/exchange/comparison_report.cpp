/*
 * Turns the differences found by comparing the chart with a standard chart into text: a caption
 * and values for each difference in the window, a summary of counts and ticks, and the full report
 * lines, which the last function writes to disk. The report builder reuses the summary, mark,
 * caption and value helpers, so the window and the file read alike. ticked is matched to
 * differences by index and may be shorter than differences.
 */
#include "exchange/comparison_report.h"

#include <fstream>

#include "accounts/classification.h"
#include "exchange/import_text.h"
#include "util/errors.h"
#include "util/format.h"
#include "util/text.h"

namespace orvel::exchange {

namespace {

// Any other code, the empty one included, is shown as stored.
std::string Nature(const std::string& natureza) {
    if (natureza == "D") return "Devedora";
    if (natureza == "C") return "Credora";
    return natureza;
}

// A value under its caption: on the caption's line when it has one line,
// indented below it otherwise.
void AddValue(std::vector<std::string>& lines, const std::string& caption, const std::string& value) {
    // An empty value splits into no lines and reads "(vazio)". For "A\r\nB", the caption stands
    // alone, followed by "A" and "B", each indented eight spaces.
    const std::vector<std::string> valueLines = SplitTextLines(value);
    if (valueLines.size() <= 1) {
        lines.push_back("    " + caption + ": " + (valueLines.empty() ? std::string("(vazio)") : valueLines.front()));
        return;
    }
    lines.push_back("    " + caption + ":");
    for (const std::string& line : valueLines) lines.push_back("        " + line);
}

}  // namespace

std::string DifferenceCaption(const Difference& d) {
    switch (d.kind) {
        case DifferenceKind::Added: return "Conta nova";
        case DifferenceKind::Withdrawn: return "Retirada";
        case DifferenceKind::Attention: return "Atenção";
        // The remaining kinds are changes of one column, captioned by that column.
        default: return FieldCaption(d.field);
    }
}

std::string CurrentValueText(const Difference& d) {
    switch (d.kind) {
        case DifferenceKind::Added: return "";
        // A withdrawn account is visible now and hidden by the standard, as StandardValueText
        // shows.
        case DifferenceKind::Withdrawn: return "Visível";
        case DifferenceKind::Attention: return d.note;
        default: return d.current;
    }
}

std::string StandardValueText(const Difference& d) {
    switch (d.kind) {
        case DifferenceKind::Added: {
            // With no account attached, the text falls back to "Sintética". An analytic account of
            // nature D reads "Analítica, Devedora".
            std::string text = d.account && d.account->analitica ? "Analítica" : "Sintética";
            if (d.account && !d.account->natureza.empty()) text += ", " + Nature(d.account->natureza);
            return text;
        }
        case DifferenceKind::Withdrawn: return "Oculta";
        case DifferenceKind::Attention: return "";
        default: return d.standard;
    }
}

std::vector<std::string> ComparisonSummaryLines(const std::vector<Difference>& differences,
                                                const std::vector<bool>& ticked) {
    // The counts are indexed by the kind's numeric value, and every kind is listed even when its
    // count is zero.
    int counts[kDifferenceKindCount] = {};
    int applicable = 0, marked = 0;
    for (size_t i = 0; i < differences.size(); ++i) {
        ++counts[static_cast<int>(differences[i].kind)];
        if (!differences[i].Applicable()) continue;
        ++applicable;
        // Only applicable differences can count as marked. A tick entry missing for index i counts
        // as unticked.
        if (i < ticked.size() && ticked[i]) ++marked;
    }
    std::string countLine;
    for (int kind = 0; kind < kDifferenceKindCount; ++kind)
        countLine += (kind ? "   " : "") + KindCaption(static_cast<DifferenceKind>(kind)) + ": " +
                     std::to_string(counts[kind]);
    std::vector<std::string> lines = {countLine, Format("Marcadas para aplicar: %d de %d", marked, applicable)};
    if (differences.empty()) lines.push_back("Nenhuma diferença: o plano de contas está de acordo com o plano padrão.");
    return lines;
}

std::string DifferenceMark(const std::vector<Difference>& differences, const std::vector<bool>& ticked, size_t i) {
    // Differences that cannot be applied get " ! " whatever their tick says.
    if (!differences[i].Applicable()) return " ! ";
    return i < ticked.size() && ticked[i] ? "[x]" : "[ ]";
}

std::vector<std::string> ComparisonReportLines(const ComparisonReportHeader& header,
                                               const std::vector<Difference>& differences,
                                               const std::vector<bool>& ticked) {
    std::vector<std::string> lines = {
        "Comparação com o plano padrão",
        "Empresa: " + header.company,
        "Plano padrão: " + header.standard,
        "Data: " + header.date,
        "",
    };
    for (std::string& line : ComparisonSummaryLines(differences, ticked)) lines.push_back(std::move(line));

    std::string account;  // the account whose lines are being written
    for (size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        const std::string mark = DifferenceMark(differences, ticked, i);
        // The heading is written only when it differs from the previous difference's, after a
        // blank line. An account's differences share one heading only when they sit next to each
        // other.
        const std::string heading = FormatClassification(header.editMask, d.classificacao) + "  " + d.nome;
        if (heading != account) {
            lines.push_back("");
            lines.push_back(heading);
            account = heading;
        }
        switch (d.kind) {
            case DifferenceKind::Added:
                lines.push_back(mark + " " + DifferenceCaption(d) + ": " + StandardValueText(d));
                break;
            case DifferenceKind::Withdrawn:
                lines.push_back(mark + " Retirada do plano padrão: a conta será ocultada");
                break;
            case DifferenceKind::Attention:
                lines.push_back(mark + " " + DifferenceCaption(d) + ": " + d.note);
                break;
            default:
                lines.push_back(mark + " " + DifferenceCaption(d));
                AddValue(lines, "Atual", d.current);
                AddValue(lines, "Padrão", d.standard);
                break;
        }
    }
    return lines;
}

void WriteComparisonReport(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    // Each line is converted and ended by CR LF before the file is opened. Binary mode keeps the
    // CR LF from being translated.
    for (const std::string& line : lines) text += Utf8ToWin1252(line) + "\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // The check comes after close, so a file that failed to open and a text that failed to be
    // written both raise the error. An existing file is truncated first.
    if (!out) throw Error(Format("Não foi possível gravar o arquivo \"%s\"!", path));
}

}  // namespace orvel::exchange
