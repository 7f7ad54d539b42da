// The syntax check a template gets before it is saved: the first problem of
// its script or of an expression, with the line or the owner, and none for
// what the engine runs.
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/report_check.h"

namespace orvel {
namespace {

using namespace reports;
using testing::MakeBand;
using testing::Text;

TEST(ReportCheck, TheFirstSyntaxErrorWithItsLineOrOwner) {
    const auto report = [](const QString& script, const QString& text, const QString& filter = {}) {
        ReportTemplate model;
        model.script = script;
        Band band = MakeBand(BandType::MasterData, "Dados", 5, {Text("Valor", text, 0, 0, 40, 5)});
        band.filter = filter;
        model.bands.push_back(band);
        return model;
    };
    const struct {
        ReportTemplate model;
        const char* owner;
        int line;
        const char* start;
    } cases[] = {
        {report("var a = 1;\nfunction F(s) {\n  return (s;\n}", "[Page]"), "script", 3,
         "Erro no script do relatório, linha 3: SyntaxError"},
        // Unfinished at its end: the last line of the script, not one past it.
        {report("a;\nb;\n\nfunction x( {\n\n", "[Page]"), "script", 4,
         "Erro no script do relatório, linha 4: SyntaxError"},
        {report("", "Total: [SUM(dst.Valor) +]"), "Valor", 0,
         "Erro na expressão \"SUM(dst.Valor) +\" de Valor: SyntaxError"},
        {report("", "[Page]", "dst.Valor >"), "Dados", 0, "Erro na expressão \"dst.Valor >\" de Dados: SyntaxError"},
    };
    for (const auto& c : cases) {
        const std::optional<SyntaxProblem> problem = CheckSyntax(c.model);
        ASSERT_TRUE(problem.has_value()) << c.start;
        EXPECT_EQ(problem->owner, QString::fromUtf8(c.owner));
        EXPECT_EQ(problem->line, c.line);
        EXPECT_TRUE(problem->message.startsWith(QString::fromUtf8(c.start))) << problem->message.toStdString();
    }
    // What the engine runs is not a problem: names it defines, aggregates,
    // Date, an unclosed bracket (literal text), no script at all.
    EXPECT_FALSE(CheckSyntax(report("function F(s) { s.Visible = Date != null; }",
                                    "[FormatarClassificacao(dst.Nome)] [COUNT()] [dst.Valor ? 'a' : 'b'] [aberto",
                                    "dst.Valor > 1"))
                     .has_value());
}

}  // namespace
}  // namespace orvel
