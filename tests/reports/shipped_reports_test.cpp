/*
 * Tests each shipped report template against a company whose chart is the sample chart plus 90
 * more accounts. The fixture writes the company settings file before filling the company list.
 * PdfPages then loads a template into the report module, prepares it, exports it to a PDF in the
 * company folder and reads the text back with pdftotext, one string per page. The tests search
 * those page texts for titles, account names, counts and page numbers. The last test walks the
 * report catalogue and checks that every listed template survives a write and read round trip.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QProcess>
#include <cstdlib>

#include "common/browse_fixture.h"
#include "report_fixture.h"
#include "reports/dm_relatorio.h"
#include "reports/report_catalogue.h"
#include "reports/report_export.h"
#include "reports/template_xml.h"

namespace orvel {
namespace {

using namespace reports;

const QString kShipped = QStringLiteral(ORVEL_SHIPPED_REPORTS);

// The sample chart and 90 more accounts (4.1.1 to 4.1.9, each with nine
// analytic accounts), enough for a few pages; the company has its name and
// CNPJ in its settings.
std::vector<testing::ChartAccount> Chart() {
    std::vector<testing::ChartAccount> accounts = testing::SampleChart();
    // Gives account 4 comments, which the commented-chart test expects to see on its first page.
    accounts[4].memos = {{"Funcao", "Registra as mensalidades dos planos empresariais."},
                         {"Observacao2", "Comentário da Dodoza sobre empresariais."}};
    int codigo = 100;
    for (int x = 1; x <= 9; ++x) {
        // Nine level-3 groups with codes "411" to "419", each followed by nine level-4 accounts
        // "41xy" marked with true. That adds 90 accounts, which the tests count as 81 analytic and
        // 9 synthetic.
        accounts.push_back({codigo++, "41" + std::to_string(x), "Grupo assistencial " + std::to_string(x), 3});
        for (int y = 1; y <= 9; ++y)
            accounts.push_back({codigo++, "41" + std::to_string(x) + std::to_string(y),
                                "Despesa " + std::to_string(x) + "." + std::to_string(y), 4, true});
    }
    // At most 100 characters, as the chart keeps them.
    accounts.back().nome = "Despesa com um nome tão longo que não cabe numa linha só da coluna do nome da conta";
    return accounts;
}

class ShippedReportsTest : public ::testing::Test {
protected:
    ShippedReportsTest() {
        // The settings must be on disk before FillCompanyList runs for "EMP", and the expected
        // company name, CNPJ and description come from here.
        testing::WriteTextFile(company.base / "Dados" / "EMP" / "Configuracoes.ini",
                               "[Empresa]\nRazao=Operadora Teste Ltda\nCNPJ=11222333000181\nDescricao=Uma descrição.\n"
                               "[Plano]\nEmptyMask=" + std::string(testing::kSampleMask) + "\n");
        company.store.FillCompanyList(company.base.str() + "Dados/", {"EMP"});
    }

    // The report's pages as pdftotext reads them from its PDF.
    QStringList PdfPages(const QString& file) {
        // Reuses the same module and the same r.pdf for every call, so each call replaces the
        // previous report.
        dm.frRelatorio.LoadFromFile(kShipped + "/" + file);
        dm.frRelatorio.PrepareReport();
        const QString pdf = QString::fromStdString((company.base / "r.pdf").string());
        ExportReport(dm.frRelatorio.Prepared(), ExportFormat::Pdf, pdf);
        QProcess process;
        process.start("pdftotext", {"-layout", pdf, "-"});
        process.waitForFinished(60000);
        QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split('\f');
        // pdftotext ends each page, the last one included, with a form feed, so the split leaves a
        // blank last piece, which is dropped here.
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
        EXPECT_EQ(pages.size(), dm.frRelatorio.Prepared().PageCount()) << file.toStdString();
        return pages;
    }

    testing::BrowseCompany company{Chart()};
    TDmRelatorio dm{company.store};
    // The shipped reports print the current date, so the expected "Emitido em" text is built from
    // the real clock.
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
};

// Every text expected, in a page's text.
void ExpectTexts(const QString& page, const QStringList& texts, const char* where) {
    for (const QString& text : texts)
        EXPECT_TRUE(page.contains(text)) << where << ": no \"" << text.toStdString() << "\" in\n" << page.toStdString();
}

TEST_F(ShippedReportsTest, TheChart) {
    const QStringList pages = PdfPages("Plano de Contas/PlanoContas.fr3");
    ASSERT_GE(pages.size(), 2);
    // The total page count is read from the PDF, so the expected "Página 1 de N" does not depend
    // on how many pages the chart fills.
    const QString total = QString::number(pages.size());
    ExpectTexts(pages.first(),
                {"Operadora Teste Ltda", "CNPJ 11.222.333/0001-81", "Emitido em " + today, "Plano de Contas",
                 "Classificação", "Nome da conta", "Natureza", "Receitas", "3.1.1.2.05", "Empresariais", "Analítica",
                 "Sintética", "Devedora", "Página 1 de " + total},
                "first page");
    // 101 accounts in all, of which 84 are analytic and 17 synthetic.
    ExpectTexts(pages.last(), {"Total de contas: 101", "Analíticas: 84", "Sintéticas: 17", "Página " + total + " de " + total},
                "last page");
    // The long name wraps within its column, whatever page it falls on.
    const QString all = pages.join('\n');
    // "Despesa 9.8" shows that the last group was printed, and the renamed account follows it.
    ExpectTexts(all, {"Despesa 9.8", "Despesa com um nome tão longo"}, "the pages");
    // The end of the name on a line of its own, under the name.
    QStringList wrapped = all.split('\n').filter("da conta");
    // The column heading "Nome da conta" is removed, which leaves only the end of the long name,
    // "...do nome da conta".
    wrapped.removeIf([](const QString& line) { return line.contains("Nome da conta"); });
    ASSERT_EQ(wrapped.size(), 1);
    // The continuation line carries neither the account's classification nor its type, so it holds
    // only the wrapped rest of the name.
    EXPECT_FALSE(wrapped[0].contains("4.1.9.9"));
    EXPECT_FALSE(wrapped[0].contains(QString::fromUtf8("Analítica")));
}

TEST_F(ShippedReportsTest, TheCommentedChartShowsOnlyTheSetsThatAreFilled) {
    const QStringList pages = PdfPages("Plano de Contas/PlanoComentado.fr3");
    ASSERT_GE(pages.size(), 2);
    const QString first = pages.first();
    ExpectTexts(first,
                {"Plano de Contas Comentado", "3.1.1.2.05", "Empresariais", "ANS", "Função",
                 "Registra as mensalidades dos planos empresariais.", "Dodoza Brasil", "Legislação",
                 "Comentário da Dodoza sobre empresariais.", "Zeladoria", "Função da zeladoria", "Vurarezev"},
                "first page");
    // Empresariais has no Funcionamento nor any Vurarezev text.
    EXPECT_FALSE(first.contains("Funcionamento"));
    // Exactly two accounts in the sample chart have texts from that source.
    EXPECT_EQ(first.count("Dodoza Brasil"), 2);  // Empresariais, Juros
    ExpectTexts(pages.last(), {"Total de contas: 101", "Página " + QString::number(pages.size())}, "last page");
}

TEST_F(ShippedReportsTest, TheSyntheticAccountsOnly) {
    const QStringList pages = PdfPages("Plano de Contas/ContasSinteticas.fr3");
    const QString all = pages.join('\n');
    ExpectTexts(pages.first(), {"Contas Sintéticas", "Receitas", "Grupo assistencial 1", "Nível"}, "first page");
    // Analytic accounts such as Empresariais and the added expenses must not appear anywhere in
    // the report.
    EXPECT_FALSE(all.contains("Empresariais"));
    EXPECT_FALSE(all.contains("Despesa 1.1"));
    ExpectTexts(pages.last(), {"Total de contas sintéticas: 17"}, "last page");
}

TEST_F(ShippedReportsTest, CountsByLevelAndType) {
    const QStringList pages = PdfPages("Estatísticas/ContasPorNivelETipo.fr3");
    ASSERT_EQ(pages.size(), 1);
    const QString page = pages.first();
    ExpectTexts(page, {"Contas por Nível e Tipo", "Nível 1", "Total do nível 1", "Nível 4", "Dodoza Brasil", "Vurarezev",
                       "ANS ampliado", "Sugerido", "Total geral", "Página 1 de 1"},
                "page");
    // Level 4: Planos coletivos (ANS ampliado, synthetic) and the 81 analytic expenses (Normal).
    const QStringList lines = page.split('\n');
    const auto row = [&](const QString& start) {
        // Returns the first line that starts with the label once its indentation is trimmed, with
        // runs of spaces collapsed. The column layout is thereby compared as
        // single-space-separated values.
        for (const QString& line : lines)
            if (line.trimmed().startsWith(start)) return line.simplified();
        return QString();
    };
    // Columns are total, analytic and synthetic: 82 = 81 + 1.
    EXPECT_EQ(row("Total do nível 4"), "Total do nível 4 82 81 1");
    EXPECT_EQ(row("Total geral"), "Total geral 101 84 17");
}

TEST_F(ShippedReportsTest, TheCompanyRecord) {
    const QStringList pages = PdfPages("Empresa/CadastroEmpresa.fr3");
    ASSERT_EQ(pages.size(), 1);
    ExpectTexts(pages.first(),
                {"Cadastro da Empresa", "Razão social", "Operadora Teste Ltda", "EMP", "11.222.333/0001-81",
                 "Uma descrição.", "Plano de contas", "101", "84", "17", "Contas ocultas"},
                "page");
}

TEST_F(ShippedReportsTest, TheItemsForNewReports) {
    // The blank model prints no text on any page.
    EXPECT_TRUE(PdfPages("Modelos/EmBranco.fr3").join("").trimmed().isEmpty());
    const QStringList list = PdfPages("Modelos/ListaPlano.fr3");
    ExpectTexts(list.first(), {"Lista do plano de contas", "Receitas", "Página 1 de"}, "first page");
}

TEST_F(ShippedReportsTest, EveryShippedTemplateIsListedAndReadsBackAsWritten) {
    // The fourth argument is passed as the shipped folder's "Modelos" path. The expected list
    // below has no entries from it.
    CatalogueNode root = LoadReportCatalogue(dm.frRelatorio, kShipped, kShipped + "/Modelos", "Orvel");
    SortCatalogue(root);
    QStringList listed;
    // std::function lets the lambda call itself for each child.
    std::function<void(const CatalogueNode&, const QString&)> walk = [&](const CatalogueNode& node, const QString& path) {
        if (node.kind == CatalogueNode::Report) {
            listed << path + node.text;
            EXPECT_TRUE(node.error.isEmpty()) << node.error.toStdString();
            // Each listed template must load without error and come back equal after being written
            // and read again.
            const ReportTemplate read = LoadTemplateFile(node.templateFile);
            EXPECT_EQ(ReadTemplate(WriteTemplate(read), node.templateFile), read) << node.templateFile.toStdString();
        }
        for (const CatalogueNode& child : node.children)
            walk(child, node.kind == CatalogueNode::Group ? path + node.text + "/" : path);
    };
    walk(root, "");
    // SortCatalogue decides the order compared here.
    EXPECT_EQ(listed, QStringList({"Empresa/Cadastro da Empresa", "Estatísticas/Contas por Nível e Tipo",
                                   "Plano de Contas/Contas Sintéticas", "Plano de Contas/Plano de Contas",
                                   "Plano de Contas/Plano de Contas Comentado"}));
}

}  // namespace
}  // namespace orvel
