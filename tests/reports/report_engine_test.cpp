/*
 * Tests the report engine end to end. Each case builds a ReportTemplate of bands holding text
 * objects, prepares it against in-memory data sets through the shared fixture, and inspects the
 * pages' draw records by text, position, height and style. Positions are millimetres on the
 * default page, whose printable area starts at kTop. The cases cover page breaks, stretching and
 * split bands, child bands, groups and aggregates, the two-pass TotalPages, script events, filter
 * and sort, display formats, error texts and stopping from the progress callback. They also cover
 * the expression helpers for text parts, aggregate calls and identifier replacement.
 */
#include <gtest/gtest.h>

#include "report_fixture.h"
#include "reports/report_expression.h"

namespace orvel {
namespace {

using namespace reports;
using testing::FindRecord;
using testing::MakeBand;
using testing::NumberedRows;
using testing::PageTexts;
using testing::Text;

// Printable area of the default page: 190 x 277 mm from (10, 10).
constexpr double kTop = 10;
// With kTop, fixes the printable bottom at 287: a 10 tall page footer starts at 10 + 277 - 10 =
// 277.
constexpr double kPrintableHeight = 277;

// A master-data band named Dados bound to dst, the name the data sets given to the fixture carry.
Band Data(double height, std::vector<ReportObject> objects) {
    Band band = MakeBand(BandType::MasterData, "Dados", height, std::move(objects));
    band.dataSet = "dst";
    return band;
}

// 277 minus the 20 header and 10 footer leaves 247 mm, which fits 24 rows of 10. 60 rows therefore
// print 24, 24 and 12 on three pages. Conta 25 opens page 2 directly under the header, and COUNT()
// in the footer counts that page's records.
TEST(ReportEngine, RowsFlowOverPagesBetweenTheHeadersAndFooters) {
    auto rows = NumberedRows(60);
    ReportTemplate report;
    report.bands.push_back(MakeBand(BandType::PageHeader, "Cabecalho", 20, {Text("Titulo", "Cabeçalho [Page]", 0, 0, 100, 6)}));
    report.bands.push_back(Data(10, {Text("Nome", "[dst.Nome]", 0, 0, 100, 6)}));
    report.bands.push_back(MakeBand(BandType::PageFooter, "Rodape", 10,
                                    {Text("Pagina", "Página [Page] de [TotalPages]", 0, 0, 80, 6),
                                     Text("Contas", "[COUNT()] nesta página", 100, 0, 80, 6)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});

    // 247 mm between header and footer: 24 rows a page.
    ASSERT_EQ(prepared.PageCount(), 3);
    EXPECT_TRUE(prepared.complete);
    for (int page = 0; page < 3; ++page) {
        const QStringList texts = PageTexts(prepared, page);
        EXPECT_EQ(texts.first(), QStringLiteral("Cabeçalho %1").arg(page + 1));
        EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de 3").arg(page + 1))) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("%1 nesta página").arg(page < 2 ? 24 : 12)));
    }
    const DrawRecord* first = FindRecord(prepared, 1, "Conta 25");
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->top, kTop + 20);
    const DrawRecord* footer = FindRecord(prepared, 2, "Página 3 de 3");
    ASSERT_NE(footer, nullptr);
    EXPECT_FLOAT_EQ(footer->top, kTop + kPrintableHeight - 10);
    EXPECT_EQ(FindRecord(prepared, 2, "Conta 61"), nullptr);
    EXPECT_NE(FindRecord(prepared, 2, "Conta 60"), nullptr);
}

// Without a page header the first row starts at 210 and ends at 260. The second would end at 310,
// past 287, so it opens page 2 at kTop.
TEST(ReportEngine, ABandThatDoesNotFitMovesToTheNextPage) {
    auto rows = NumberedRows(2);
    ReportTemplate report;
    report.bands.push_back(MakeBand(BandType::ReportTitle, "Titulo", 200, {Text("T", "Título", 0, 0, 100, 6)}));
    report.bands.push_back(Data(50, {Text("Nome", "[dst.Nome]", 0, 0, 100, 6)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});

    ASSERT_EQ(prepared.PageCount(), 2);
    ASSERT_NE(FindRecord(prepared, 0, "Conta 1"), nullptr);
    EXPECT_FLOAT_EQ(FindRecord(prepared, 0, "Conta 1")->top, kTop + 200);
    ASSERT_NE(FindRecord(prepared, 1, "Conta 2"), nullptr);
    EXPECT_FLOAT_EQ(FindRecord(prepared, 1, "Conta 2")->top, kTop);
}

// Band 6 tall, text at 1 and 5 tall, so the text reaches the band's bottom. The test requires the
// three-line text to be taller than 10 (2.5 x 5 x 0.8). The next band then starts where the grown
// text ends, and its text keeps the 1 mm gap.
TEST(ReportEngine, StretchingTextsMakeTheirBandTaller) {
    testing::MemoryDataSet rows("dst", {"Nome"}, {{"uma linha"}, {"primeira\nsegunda\nterceira"}, {"depois"}});
    ReportTemplate report;
    report.bands.push_back(Data(6, {Text("Nome", "[dst.Nome]", 0, 1, 100, 5, true)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});

    const DrawRecord* one = FindRecord(prepared, 0, "uma linha");
    const DrawRecord* three = FindRecord(prepared, 0, "primeira\nsegunda\nterceira");
    const DrawRecord* after = FindRecord(prepared, 0, "depois");
    ASSERT_TRUE(one && three && after);
    EXPECT_FLOAT_EQ(one->height, 5);
    EXPECT_GT(three->height, 2.5 * one->height * 0.8);
    // The band grew by what its text grew; the gap above each text stays.
    EXPECT_FLOAT_EQ(three->top, one->top + 6);
    EXPECT_NEAR(after->top, three->top + three->height + 1, 1e-3);
}

// The text below starts 1 mm under the stretching text's bottom and moves down by the growth. The
// one beside starts at the same height, overlapping it, and stays put. The summary band starts at
// kTop + 12 plus the growth.
TEST(ReportEngine, ObjectsBelowAStretchingTextMoveDownWithIt) {
    testing::MemoryDataSet rows("dst", {"Nome"}, {{"primeira\nsegunda\nterceira\nquarta"}});
    ReportTemplate report;
    report.bands.push_back(Data(12, {Text("Texto", "[dst.Nome]", 0, 1, 100, 5, true), Text("Abaixo", "abaixo", 0, 7, 100, 4),
                                     Text("AoLado", "ao lado", 120, 1, 60, 10)}));
    report.bands.push_back(MakeBand(BandType::ReportSummary, "Fim", 5, {Text("Fim", "fim", 0, 0, 50, 5)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});
    const DrawRecord* text = FindRecord(prepared, 0, "primeira\nsegunda\nterceira\nquarta");
    const DrawRecord* below = FindRecord(prepared, 0, "abaixo");
    const DrawRecord* beside = FindRecord(prepared, 0, "ao lado");
    const DrawRecord* end = FindRecord(prepared, 0, "fim");
    ASSERT_TRUE(text && below && beside && end);
    const float growth = text->height - 5;
    EXPECT_GT(growth, 5);
    EXPECT_FLOAT_EQ(below->top, text->top + text->height + 1);
    EXPECT_FLOAT_EQ(beside->top, text->top);
    EXPECT_FLOAT_EQ(end->top, kTop + 12 + growth);
}

// Opcional hides Par for odd Valor, yet Sempre still prints after every record, since a child
// chain continues past a hidden child.
TEST(ReportEngine, AHiddenBandsChildStillFollowsIt) {
    auto rows = NumberedRows(4);
    ReportTemplate report;
    report.script = "function Opcional(s) { s.Visible = dst.Valor % 2 == 0; }";
    Band data = Data(5, {Text("Nome", "[dst.Nome]", 0, 0, 100, 5)});
    data.child = "Par";
    report.bands.push_back(data);
    Band even = MakeBand(BandType::Child, "Par", 5, {Text("P", "par", 0, 0, 100, 5)});
    even.onBeforePrint = "Opcional";
    even.child = "Sempre";
    report.bands.push_back(even);
    report.bands.push_back(MakeBand(BandType::Child, "Sempre", 5, {Text("S", "-", 0, 0, 100, 5)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});
    EXPECT_EQ(PageTexts(prepared, 0),
              QStringList({"Conta 1", "-", "Conta 2", "par", "-", "Conta 3", "-", "Conta 4", "par", "-"}));
}

// The 150-line record is split across pages with no record crossing the printable bottom (1e-3
// tolerance). Joining the pieces must give back exactly the 150 lines. The 60-word line must wrap
// into more than three lines, which joined with spaces rebuild it, so wrapping breaks only at
// blanks and drops no word.
TEST(ReportEngine, LongTextsWrapToTheirWidthAndBandsTallerThanAPageAreSplitWithoutLosingALine) {
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QStringLiteral("linha %1").arg(i);
    const QString longLine = QStringLiteral("palavra ").repeated(60).trimmed();
    testing::MemoryDataSet rows("dst", {"Texto"}, {{lines.join('\n')}, {longLine}});
    ReportTemplate report;
    report.bands.push_back(Data(5, {Text("Texto", "[dst.Texto]", 0, 0, 100, 5, true)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});

    ASSERT_GE(prepared.PageCount(), 2);
    QStringList printed;
    for (int page = 0; page < prepared.PageCount(); ++page) {
        for (const DrawRecord& record : prepared.pages[static_cast<size_t>(page)].records) {
            EXPECT_LE(record.top + record.height, kTop + kPrintableHeight + 1e-3);
            printed << prepared.TextOf(record).split('\n');
        }
    }
    const QStringList wrapped = printed.mid(150);
    EXPECT_EQ(printed.mid(0, 150), lines);
    EXPECT_GT(wrapped.size(), 3);  // 100 mm holds far fewer than 60 words
    EXPECT_EQ(wrapped.join(' '), longLine);
}

// Sums per group: 1..9 = 45, 10..19 = 145, 20..25 = 135, all 325. [dst.Nome] in a footer shows the
// group's last record. COUNT(Dados) and SUM(..., Dados) name the band to aggregate over.
TEST(ReportEngine, GroupFootersAndTheSummaryAddUpTheirRecords) {
    auto rows = NumberedRows(25);  // Grupo 0: 1-9, 1: 10-19, 2: 20-25
    ReportTemplate report;
    Band header = MakeBand(BandType::GroupHeader, "Grupo", 6, {Text("G", "Grupo [dst.Grupo]", 0, 0, 100, 5)});
    header.condition = "dst.Grupo";
    report.bands.push_back(header);
    report.bands.push_back(Data(5, {Text("Nome", "[dst.Nome]", 0, 0, 100, 5)}));
    report.bands.push_back(MakeBand(BandType::GroupFooter, "Total", 6,
                                    {Text("T", "Total [COUNT()] contas, soma [SUM(dst.Valor)] até [dst.Nome]", 0, 0, 150, 5)}));
    report.bands.push_back(MakeBand(BandType::ReportSummary, "Resumo", 6,
                                    {Text("R", "Geral [COUNT(Dados)] [SUM(dst.Valor, Dados)] [MIN(dst.Valor)] [MAX(dst.Valor)]",
                                          0, 0, 150, 5)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});

    QStringList texts = PageTexts(prepared, 0);
    texts.removeIf([](const QString& text) { return text.startsWith("Conta"); });
    EXPECT_EQ(texts, QStringList({"Grupo 0", "Total 9 contas, soma 45 até Conta 9", "Grupo 1",
                                  "Total 10 contas, soma 145 até Conta 19", "Grupo 2",
                                  "Total 6 contas, soma 135 até Conta 25", "Geral 25 325 1 25"}));
    // The group header prints right before the first record of its group.
    EXPECT_EQ(PageTexts(prepared, 0).indexOf("Conta 10"), PageTexts(prepared, 0).indexOf("Grupo 1") + 1);
}

// A TotalPages inside an expression makes the engine paginate once first. The callback sees that
// pass with firstPass true and 3 pages, so the final pass can print "1 / 3".
TEST(ReportEngine, TotalPagesInsideAnExpressionIsKnownFromAFirstPass) {
    auto rows = NumberedRows(60);
    ReportTemplate report;
    report.bands.push_back(Data(10, {Text("Nome", "[dst.Nome]", 0, 0, 100, 6)}));
    report.bands.push_back(MakeBand(BandType::PageFooter, "Rodape", 10,
                                    {Text("Pagina", "[Page + ' / ' + TotalPages]", 0, 0, 80, 6)}));
    int firstPassPages = 0;
    const PreparedReport prepared = testing::Prepare(report, {&rows}, [&](int pages, bool firstPass) {
        if (firstPass) firstPassPages = pages;
        return true;
    });
    ASSERT_EQ(prepared.PageCount(), 3);
    EXPECT_EQ(firstPassPages, 3);
    EXPECT_TRUE(PageTexts(prepared, 0).contains("1 / 3"));
    EXPECT_TRUE(PageTexts(prepared, 2).contains("3 / 3"));
}

// Script variables and object changes last across records. DadosAntes hides even rows while
// counting the shown ones. Bold set on Nome at Valor 3 stays for Conta 5. [Line] prints 1, 3, 5,
// so hidden records still advance it.
TEST(ReportEngine, EventsHideBandsAndChangeObjectsForTheRestOfTheRun) {
    auto rows = NumberedRows(6);
    ReportTemplate report;
    report.script = "var impressas = 0;\n"
                    "function DadosAntes(sender) { sender.Visible = dst.Valor % 2 == 1; if (sender.Visible) impressas++; }\n"
                    "function NomeAntes(sender) { if (dst.Valor == 3) Nome.FontBold = true; }\n";
    Band data = Data(5, {Text("Nome", "[dst.Nome] [Line]", 0, 0, 100, 5)});
    data.onBeforePrint = "DadosAntes";
    data.objects[0].onBeforePrint = "NomeAntes";
    report.bands.push_back(data);
    report.bands.push_back(MakeBand(BandType::ReportSummary, "Resumo", 6, {Text("R", "[impressas] impressas", 0, 0, 100, 5)}));
    const PreparedReport prepared = testing::Prepare(report, {&rows});

    EXPECT_EQ(PageTexts(prepared, 0), QStringList({"Conta 1 1", "Conta 3 3", "Conta 5 5", "3 impressas"}));
    const auto bold = [&](const char* text) { return prepared.Style(FindRecord(prepared, 0, text)->style).font.bold(); };
    EXPECT_FALSE(bold("Conta 1 1"));
    EXPECT_TRUE(bold("Conta 3 3"));
    EXPECT_TRUE(bold("Conta 5 5"));
}

// The filter keeps 3, 6, 9 and 12. The sort orders by Grupo ascending, then by Valor descending
// (the "-" prefix), so group 0 prints 9, 6, 3 before 12 from group 1.
TEST(ReportEngine, FilterAndSortChooseAndOrderTheRecords) {
    auto rows = NumberedRows(12);
    ReportTemplate report;
    Band data = Data(5, {Text("Nome", "[dst.Nome]", 0, 0, 100, 5)});
    data.filter = "dst.Valor % 3 == 0";
    data.sort = "dst.Grupo; -dst.Valor";
    report.bands.push_back(data);
    const PreparedReport prepared = testing::Prepare(report, {&rows});
    EXPECT_EQ(PageTexts(prepared, 0), QStringList({"Conta 9", "Conta 6", "Conta 3", "Conta 12"}));
}

// The expected texts are fixed, so Date and Time come from a fixed moment supplied by the
// fixture's environment. The formats use comma decimals and dot thousands, nn for minutes, and %s
// for the raw value. "typeof Date" printing object while new Date(...) still builds a year shows
// that only a bare Date is replaced.
TEST(ReportEngine, VariablesAndDisplayFormats) {
    testing::MemoryDataSet rows("dst", {"Valor", "Quando"}, {{1234.5, QDateTime(QDate(2023, 12, 31), QTime(8, 5))}});
    ReportTemplate report;
    Band data = Data(40, {});
    const std::pair<const char*, const char*> cases[] = {
        {"[Date]", ""},
        {"[Time]", ""},
        {"[Date]", "date:dd/mm/yyyy"},
        {"[dst.Valor]", "number:#,##0.00"},
        {"[dst.Valor * -1]", "number:R$ #,##0.00"},
        {"[dst.Quando]", ""},
        {"[dst.Quando]", "date:d/m/yy hh:nn"},
        {"[dst.Valor]", "text:<%s>"},
        {"[new Date(2020, 0, 2).getFullYear()]", ""},
        {"[typeof Date]", ""},
        {"Linha [Line]: [dst.Valor > 1000 ? 'alto' : 'baixo']", ""},
    };
    // Objects step down 3 mm each; eleven of them span 33 mm of the 40 mm band.
    int y = 0;
    for (const auto& [text, format] : cases) {
        ReportObject object = Text(QStringLiteral("T%1").arg(y), text, 0, y * 3, 150, 3);
        object.displayFormat = format;
        data.objects.push_back(object);
        ++y;
    }
    report.bands.push_back(data);
    const PreparedReport prepared = testing::Prepare(report, {&rows});
    EXPECT_EQ(PageTexts(prepared, 0),
              QStringList({"15/03/24", "14:30:05", "15/03/2024", "1.234,50", "-R$ 1.234,50", "31/12/23 08:05:00",
                           "31/12/23 08:05", "<1234,5>", "2020", "object", "Linha 1: alto"}));
}

TEST(ReportEngine, ErrorsNameTheObjectAndTheProblem) {
    auto rows = NumberedRows(2);
    struct Case {
        const char* text;
        const char* script;
        const char* dataSet;
        const char* event;
        const char* child;
        const char* expected;
    };
    // A child naming its own band is a cycle. The event cases need the named function to exist and
    // report the script line of a thrown error.
    const Case cases[] = {
        {"[dst.Nada]", "", "dst", "", "", "O campo \"Nada\" não existe no conjunto de dados dst (Memo1)."},
        {"[naoExiste + 1]", "", "dst", "", "", "Erro na expressão \"naoExiste + 1\" de Memo1: ReferenceError: naoExiste is not defined"},
        {"[dst.Valor +]", "", "dst", "", "", "Erro na expressão \"dst.Valor +\" de Memo1: SyntaxError"},
        {"x", "", "dstNada", "", "", "A banda Dados usa o conjunto de dados \"dstNada\", que não existe."},
        {"x", "", "dst", "Nada", "", "O evento de Memo1 chama a função Nada, que não existe no script."},
        {"x", "var a = 1;\nvar b = 2;\nfunction (", "dst", "", "", "Erro no script do relatório, linha 3: SyntaxError"},
        {"x", "function F(s) { throw new Error('falhou'); }", "dst", "F", "", "Erro no evento de Memo1, linha 1: Error: falhou"},
        {"x", "", "dst", "", "Dados", "A banda Dados volta a si mesma pelas bandas filhas."},
        {"x", "", "dst", "", "Nenhuma", "A banda Dados tem como filha a banda \"Nenhuma\", que não existe."},
    };
    for (const Case& c : cases) {
        ReportTemplate report;
        report.script = c.script;
        Band data = Data(5, {Text("Memo1", c.text, 0, 0, 100, 5)});
        data.dataSet = c.dataSet;
        data.objects[0].onBeforePrint = c.event;
        data.child = c.child;
        report.bands.push_back(data);
        const std::string error = testing::PrepareError(report, {&rows});
        // Only the start is compared, so text after the expected prefix may vary.
        EXPECT_EQ(error.substr(0, std::string(c.expected).size()), c.expected) << c.text << " / " << c.script;
    }
}

// A callback answering false stops after the first page: PrepareReport returns false and the
// result is marked incomplete.
TEST(ReportEngine, TheProgressCallbackStopsTheRunAfterAPage) {
    auto rows = NumberedRows(100);
    ReportTemplate report;
    report.bands.push_back(Data(10, {Text("Nome", "[dst.Nome]", 0, 0, 100, 6)}));
    PreparedReport prepared;
    ReportEnvironment environment;
    environment.dataSets = {&rows};
    EXPECT_FALSE(PrepareReport(report, environment, prepared, [](int, bool) { return false; }));
    EXPECT_EQ(prepared.PageCount(), 1);
    EXPECT_FALSE(prepared.complete);
}

TEST(ReportExpression, TextPartsAndAggregateCalls) {
    // Seven parts: literal, Page, literal, TotalPages, blank, the quoted-bracket expression and
    // the unclosed tail. Brackets nested or inside quotes do not end an expression, and an
    // unclosed one stays literal text.
    const auto parts = SplitTextParts("Página [Page] de [TotalPages] [a[0] + ']'] [sem fim");
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[1].text, "Page");
    EXPECT_TRUE(parts[3].expression);
    EXPECT_EQ(parts[3].text, "TotalPages");
    EXPECT_EQ(parts[5].text, "a[0] + ']'");
    EXPECT_EQ(parts[6].text, " [sem fim");
    EXPECT_FALSE(parts[6].expression);

    const auto isBand = [](const QString& name) { return name == "Dados"; };
    // o.SUM(1) is a member call and is not counted. A last argument becomes the band only when
    // isBand accepts it, as with MAX(x, Dados).
    const auto calls = FindAggregateCalls("SUM(f(a, b)) + COUNT() + COUNT(Dados) + MAX(x, Dados) + o.SUM(1)", isBand);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].argument, "f(a, b)");
    EXPECT_TRUE(calls[0].band.isEmpty());
    EXPECT_TRUE(calls[1].argument.isEmpty());
    EXPECT_EQ(calls[2].band, "Dados");
    EXPECT_EQ(calls[3].argument, "x");
    EXPECT_EQ(calls[3].band, "Dados");

    // Only the bare identifier is replaced; new Date, Date.now, the string literal and the member
    // x.Date are left alone.
    const auto dates = ReplaceIdentifiers("Date + new Date() + Date.now() + 'Date' + x.Date", [](const QString& name) {
        return name == "Date" ? QStringLiteral("D") : QString();
    });
    EXPECT_EQ(dates, "D + new Date() + Date.now() + 'Date' + x.Date");
}

}  // namespace
}  // namespace orvel
