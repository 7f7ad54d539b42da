#include <QFileInfo>
#include <QGuiApplication>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

#include "accounts/account_structure.h"
#include "cmd_company_common.h"
#include "command.h"
#include "reports/dm_relatorio.h"
#include "reports/report_catalogue.h"
#include "reports/report_export.h"
#include "store/company_settings.h"
#include "store/company_store.h"
#include "store/database.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/text.h"

namespace {

using namespace orvel;
namespace fs = std::filesystem;

// Pages are measured and painted with QtGui, which needs an application
// object; without a display it paints offscreen.
class HeadlessApplication {
public:
    HeadlessApplication() {
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's notes (a missing runtime folder, font fallbacks) are no
        // business of the tool's user; its failures still go to stderr.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << "\n";
        });
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        QGuiApplication::setApplicationName("Orvel");
    }

private:
    int argc_ = 1;
    char name_[11] = "orvel-tool";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

const char* IndexOfOrder(const std::string& order) {
    const std::string folded = FoldedText(order);
    if (folded == "1" || folded == "classificacao" || folded == "classificação") return store::kIndexClassificacao;
    if (folded == "2" || folded == "nome") return store::kIndexNome;
    if (folded == "3" || folded == "ultimo-nivel" || folded == "último-nível") return store::kIndexUltimoNivel;
    throw tool::UsageError{"--order takes classificacao, nome or ultimo-nivel (or 1, 2, 3)"};
}

void PrintNode(const reports::CatalogueNode& node, int depth) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    switch (node.kind) {
    case reports::CatalogueNode::Root: std::cout << node.text.toStdString() << "\n"; break;
    case reports::CatalogueNode::Group: std::cout << indent << node.text.toStdString() << "/\n"; break;
    case reports::CatalogueNode::Report:
        std::cout << indent << node.text.toStdString() << " (" << QFileInfo(node.templateFile).fileName().toStdString()
                  << (node.dotMatrix ? ", matricial" : "") << ")\n";
        for (const QString& line : node.templateDescription.split('\n', Qt::SkipEmptyParts))
            std::cout << indent << "    " << line.toStdString() << "\n";
        break;
    }
    for (const reports::CatalogueNode& child : node.children) PrintNode(child, depth + 1);
}

// A report of the catalogue by its name (or its file name without extension).
QString FindInCatalogue(const reports::CatalogueNode& node, const QString& name) {
    if (node.kind == reports::CatalogueNode::Report &&
        (node.text.compare(name, Qt::CaseInsensitive) == 0 ||
         QFileInfo(node.templateFile).completeBaseName().compare(name, Qt::CaseInsensitive) == 0))
        return node.templateFile;
    for (const reports::CatalogueNode& child : node.children) {
        const QString found = FindInCatalogue(child, name);
        if (!found.isEmpty()) return found;
    }
    return {};
}

// The company of a folder opened as the program opens it: its chart (the
// tables brought up to date first), its masks and its company list.
void OpenCompany(store::CompanyStore& store, const fs::path& folder) {
    store::AddPassword(store::kTablePassword);
    const std::string code = folder.filename().string();
    store.SetCompanyFolder(folder.string());
    const store::CompanySettings settings = store::ReadCompanySettings(folder.string(), code);
    store.SetClassificationMask(settings.emptyMask.empty() ? store::kDefaultEmptyMask : settings.emptyMask);
    if (!settings.emptyMaskAnterior.empty()) store.SetPreviousClassificationMask(settings.emptyMaskAnterior);
    store.FillCompanyList(folder.parent_path().string() + "/", {code});
    store.tblEmpresa.FindKey({store::Value{code}});
}

// The grid's order and filters from the command line.
void ApplyView(store::CompanyStore& store, const tool::ParsedArguments& parsed) {
    store::DataSet& chart = store.tblPlano;
    chart.SetIndexName(IndexOfOrder(parsed.Value("--order", "classificacao")));
    const int maxLevel = store.tblPlanoClassificacao->Structure().Count();
    int level = maxLevel;
    if (parsed.options.count("--level")) {
        level = StrToIntDef(parsed.Value("--level"), 0);
        if (level < 1 || level > maxLevel)
            throw tool::UsageError{"--level takes a level from 1 to " + std::to_string(maxLevel)};
    }
    const std::string branch = DigitsOnly(parsed.Value("--branch"));
    if (parsed.options.count("--branch") && branch.empty()) throw tool::UsageError{"--branch takes a classification"};
    const std::string filter = store::ChartFilterExpression(level, maxLevel, branch, !parsed.switches.count("--hide-hidden"));
    chart.SetFilter(filter);
    chart.SetFiltered(!filter.empty());
    chart.First();
}

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed =
        tool::ParseArguments(args, {"--format", "--order", "--level", "--branch", "--reports"}, {"--list", "--hide-hidden"});
    HeadlessApplication application;
    store::CompanyStore store;
    reports::TDmRelatorio dm(store);
    const QString reportsFolder = parsed.options.count("--reports") ? Qs(parsed.Value("--reports")) : Qs(dm.ReportsFolder());
    const QString templatesFolder = parsed.options.count("--reports") ? reportsFolder + "/Modelos" : Qs(dm.TemplatesFolder());
    // The person's own reports of an installed program are listed with the shipped ones.
    const QString userFolder = parsed.options.count("--reports") ? QString() : Qs(dm.UserReportsFolder());
    auto catalogue = [&] {
        reports::CatalogueNode root = reports::LoadReportCatalogue(dm.frRelatorio, reportsFolder, templatesFolder,
                                                                   QStringLiteral("Orvel"), userFolder);
        reports::SortCatalogue(root);
        return root;
    };

    if (parsed.switches.count("--list")) {
        if (!parsed.operands.empty()) throw tool::UsageError{"report --list takes no operands"};
        PrintNode(catalogue(), 0);
        return 0;
    }
    if (parsed.operands.size() != 3) throw tool::UsageError{"report takes a company folder, a template and an output file"};

    fs::path folder = fs::absolute(parsed.operands[0]).lexically_normal();
    if (!folder.has_filename()) folder = folder.parent_path();
    if (!fs::is_directory(folder) || !store::TableFileExists(folder.string(), "PlanoContas"))
        throw Error("No company folder with a chart table at " + parsed.operands[0]);

    QString templateFile = Qs(parsed.operands[1]);
    if (!QFileInfo(templateFile).isFile()) {
        templateFile = FindInCatalogue(catalogue(), templateFile);
        if (templateFile.isEmpty())
            throw Error("No report template " + parsed.operands[1] + " (neither a file nor a report of " +
                        reportsFolder.toStdString() + ")");
    }

    const QString output = Qs(parsed.operands[2]);
    reports::ExportFormat format = reports::ExportFormat::Pdf;
    const QString formatName = parsed.options.count("--format") ? Qs(parsed.Value("--format")) : QFileInfo(output).suffix();
    if (!reports::ExportFormatFromName(formatName, format) && parsed.options.count("--format"))
        throw tool::UsageError{"--format takes pdf, csv, txt, html, png or xlsx"};

    OpenCompany(store, folder);
    ApplyView(store, parsed);
    dm.frRelatorio.LoadFromFile(templateFile);
    dm.frRelatorio.PrepareReport();
    const QStringList written = reports::ExportReport(dm.frRelatorio.Prepared(), format, output);
    std::cout << "report: " << dm.frRelatorio.StoredName().toStdString() << "\n"
              << "pages: " << dm.frRelatorio.Prepared().PageCount() << "\n";
    for (const QString& file : written) std::cout << "written: " << file.toStdString() << "\n";
    store.SetCompanyFolder("");
    return 0;
}

const tool::Registration reg{
    {"report",
     "report FOLDER TEMPLATE OUTPUT [--format pdf|csv|txt|html|png|xlsx] [--order classificacao|nome|ultimo-nivel] "
     "[--level N] [--branch C] [--hide-hidden] [--reports FOLDER] | report --list [--reports FOLDER]",
     "Runs a report template (a file, or a report of the catalogue by name) on the company in FOLDER with the grid's "
     "order and filters, and writes OUTPUT in the format its extension names; --list prints the catalogue.",
     Run}};

}  // namespace
