/*
 * Registers report, which either lists the report catalogue or runs a report template on a company
 * and exports the prepared pages. Run first makes sure a Qt GUI application exists through
 * HeadlessApplication, then builds a TDmRelatorio over a company store. Two lambdas find the
 * reports folder and load a sorted catalogue, using --reports or the folders named by the data
 * module. A template operand that is not an existing file is looked up in the catalogue by name.
 * The view options are applied before the template is loaded, prepared and exported.
 */
#include <QFileInfo>
#include <QGuiApplication>
#include <functional>
#include <iostream>
#include <memory>

#include "cmd_company_common.h"
#include "command.h"
#include "open_company.h"
#include "reports/dm_relatorio.h"
#include "reports/report_catalogue.h"
#include "reports/report_export.h"
#include "store/company_store.h"
#include "util/errors.h"
#include "view_options.h"

namespace {

using namespace orvel;

// Pages are measured and painted with QtGui, which needs an application
// object; without a display it paints offscreen.
class HeadlessApplication {
public:
    HeadlessApplication() {
        // When an application object already exists, nothing is created and application_ stays
        // empty. QT_QPA_PLATFORM is set to offscreen only when it is unset or empty, so a platform
        // the user chose is kept.
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt's notes (a missing runtime folder, font fallbacks) are no
        // business of the tool's user; its failures still go to stderr.
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Only critical and fatal messages reach stderr; debug, info and warning messages are
            // dropped.
            if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << "\n";
        });
        application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        QGuiApplication::setApplicationName("Orvel");
    }

private:
    // QGuiApplication needs argc and argv to stay valid for its whole life. Declaring them before
    // application_ means they are built first and destroyed after it.
    int argc_ = 1;
    // Eleven bytes hold the ten characters of the name plus its terminating null, giving a
    // writable argv[0].
    char name_[11] = "orvel-tool";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> application_;
};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// Prints the tree recursively, indenting two spaces per depth, so depth 2 gets four spaces. Groups
// end with a slash. A report line shows its template's file name, adds ", matricial" for
// dot-matrix templates, and is followed by each non-empty line of its description, indented four
// more spaces.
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
    // Compares the name case-insensitively against both the displayed text and the template's
    // complete base name. The search is depth first, so the first match in catalogue order wins,
    // and an empty result means there was no match.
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

int Run(const std::vector<std::string>& args) {
    const tool::ParsedArguments parsed =
        tool::ParseArguments(args, tool::WithViewValueOptions({"--format", "--reports"}), tool::WithViewSwitches({"--list"}));
    HeadlessApplication application;
    // The catalogue of the shipped reports with the person's own (of an
    // installed program), or of the folder given.
    auto reportsFolder = [&](const reports::TDmRelatorio& dm) {
        // With --reports, that folder is used; otherwise the data module's reports folder is used.
        return parsed.options.count("--reports") ? Qs(parsed.Value("--reports")) : Qs(dm.ReportsFolder());
    };
    auto catalogue = [&](reports::TDmRelatorio& dm) {
        const QString folder = reportsFolder(dm);
        // With --reports, templates come from its Modelos subfolder and no user folder is added.
        // Otherwise all three folders come from the data module.
        const QString templates = parsed.options.count("--reports") ? folder + "/Modelos" : Qs(dm.TemplatesFolder());
        const QString userFolder = parsed.options.count("--reports") ? QString() : Qs(dm.UserReportsFolder());
        reports::CatalogueNode root =
            reports::LoadReportCatalogue(dm.frRelatorio, folder, templates, QStringLiteral("Orvel"), userFolder);
        reports::SortCatalogue(root);
        return root;
    };

    if (parsed.switches.count("--list")) {
        if (!parsed.operands.empty()) throw tool::UsageError{"report --list takes no operands"};
        // --list needs no company, so an empty CompanyStore backs the data module.
        store::CompanyStore noCompany;
        reports::TDmRelatorio dm(noCompany);
        PrintNode(catalogue(dm), 0);
        return 0;
    }
    if (parsed.operands.size() != 3) throw tool::UsageError{"report takes a company folder, a template and an output file"};

    tool::ToolCompany company(parsed.operands[0]);
    reports::TDmRelatorio dm(company.store);
    QString templateFile = Qs(parsed.operands[1]);
    // An operand naming an existing file is used as it is; only otherwise is the catalogue loaded
    // and searched.
    if (!QFileInfo(templateFile).isFile()) {
        templateFile = FindInCatalogue(catalogue(dm), templateFile);
        if (templateFile.isEmpty())
            throw Error("No report template " + parsed.operands[1] + " (neither a file nor a report of " +
                        reportsFolder(dm).toStdString() + ")");
    }

    const QString output = Qs(parsed.operands[2]);
    reports::ExportFormat format = reports::ExportFormat::Pdf;
    // Without --format, the output's extension decides; for example, out.html gives html. An
    // unrecognised --format is a usage error. An unrecognised extension is not rejected, and the
    // export goes ahead with format as ExportFormatFromName left it, which starts as Pdf.
    const QString formatName = parsed.options.count("--format") ? Qs(parsed.Value("--format")) : QFileInfo(output).suffix();
    if (!reports::ExportFormatFromName(formatName, format) && parsed.options.count("--format"))
        throw tool::UsageError{"--format takes pdf, csv, txt, html, png or xlsx"};

    // The view options are applied before the template is loaded and PrepareReport runs, so the
    // report sees the grid's order and filters.
    tool::ApplyViewOptions(company.store, parsed);
    dm.frRelatorio.LoadFromFile(templateFile);
    dm.frRelatorio.PrepareReport();
    // ExportReport returns a list of the files it wrote, and each is printed on its own line after
    // the report name and page count.
    const QStringList written = reports::ExportReport(dm.frRelatorio.Prepared(), format, output);
    std::cout << "report: " << dm.frRelatorio.StoredName().toStdString() << "\n"
              << "pages: " << dm.frRelatorio.Prepared().PageCount() << "\n";
    for (const QString& file : written) std::cout << "written: " << file.toStdString() << "\n";
    return 0;
}

const tool::Registration reg{
    {"report",
     "report FOLDER TEMPLATE OUTPUT [--format pdf|csv|txt|html|png|xlsx] " + std::string(tool::kViewOptionsUsage) +
         " [--reports FOLDER] | report --list [--reports FOLDER]",
     "Runs a report template (a file, or a report of the catalogue by name) on the company in FOLDER with the grid's "
     "order and filters, and writes OUTPUT in the format its extension names; --list prints the catalogue.",
     Run}};

}  // namespace
