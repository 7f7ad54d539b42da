/*
 * Registers the compare command, which builds a tool::ComparedCompany from a company folder and a
 * standard chart and prints its list of differences without changing anything. Run reads the two
 * operands and the --json switch. It then hands each difference to PrintLine, which writes one
 * space-separated line per difference, or passes the whole list to PrintJson, which writes one
 * array with an object per difference. Both printers send every free text through Quoted, so
 * names, notes and values stay on one line, and both show the classification through
 * compared.Masked.
 */
#include <iostream>

#include "accounts/classification.h"
#include "cmd_standard_common.h"
#include "util/format.h"

namespace {

using namespace orvel;

// A text as a JSON string (also used, quoted, on the plain lines, where a
// comment's line breaks must not break the line).
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    out += Format("\\u%04x", static_cast<int>(c));
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void PrintLine(const tool::ComparedCompany& compared, const exchange::Difference& d) {
    std::cout << exchange::KindKey(d.kind) << " " << compared.Masked(d.classificacao) << " " << Quoted(d.nome);
    // The field, current and standard values are printed only when the difference names a field. A
    // difference with an empty field shows just its kind, masked classification and name, plus its
    // note if it has one.
    if (!d.field.empty()) std::cout << " " << d.field << " " << Quoted(d.current) << " -> " << Quoted(d.standard);
    if (!d.note.empty()) std::cout << " " << Quoted(d.note);
    std::cout << "\n";
}

void PrintJson(const tool::ComparedCompany& compared) {
    std::cout << "[";
    // The separator starts as a bare line break and becomes a comma plus a line break after the
    // first object, so no trailing comma is written.
    const char* separator = "\n";
    for (const exchange::Difference& d : compared.differences) {
        // The classification is written twice, once as stored and once masked. The type is
        // streamed without quotes, exactly as operator<< prints d.tipo.
        std::cout << separator << "  {\"kind\": " << Quoted(exchange::KindKey(d.kind))
                  << ", \"classification\": " << Quoted(d.classificacao)
                  << ", \"masked\": " << Quoted(compared.Masked(d.classificacao)) << ", \"name\": " << Quoted(d.nome)
                  << ", \"type\": " << d.tipo;
        if (!d.field.empty())
            std::cout << ", \"field\": " << Quoted(d.field) << ", \"current\": " << Quoted(d.current)
                      << ", \"standard\": " << Quoted(d.standard);
        if (!d.note.empty()) std::cout << ", \"note\": " << Quoted(d.note);
        std::cout << "}";
        separator = ",\n";
    }
    // An empty list prints as [] followed by a line break. Otherwise the closing bracket goes on
    // its own line after the last object.
    std::cout << (compared.differences.empty() ? "]\n" : "\n]\n");
}

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed = tool::ParseArguments(args, {}, {"--json"});
    // Exactly two operands are taken, the company folder first and the standard chart second; any
    // other count is a usage error.
    if (parsed.operands.size() != 2) throw tool::UsageError{"compare takes a company folder and a standard chart"};
    const tool::ComparedCompany compared(parsed.operands[0], parsed.operands[1]);
    if (parsed.switches.count("--json")) {
        PrintJson(compared);
    } else {
        for (const exchange::Difference& d : compared.differences) PrintLine(compared, d);
    }
    return 0;
}

const tool::Registration reg{
    {"compare", "compare FOLDER STANDARD [--json]",
     "Compares the company's chart with a revised standard chart, as \"Comparar com Plano Padrão...\" does: "
     "STANDARD is a company folder (its visible ANS accounts) or an account file in the import format. Lists one "
     "difference a line (added, name, nature, analytic, level, comment, withdrawn, attention: the company's own "
     "accounts the standard touches), or a JSON array with --json. Nothing is changed.",
     Run}};

}  // namespace
