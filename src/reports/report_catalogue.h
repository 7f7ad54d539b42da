#pragma once
#include <QString>
#include <cstdint>
#include <vector>

#include "reports/report_component.h"

// The report catalogue: the templates found under the reports folder, by
// group (subfolder), each named by the report's stored name.

namespace orvel::reports {

// A node of the catalogue's tree, as the dialog shows it.
struct CatalogueNode {
    enum Kind : uint8_t { Root = 0, Group = 1, Report = 2 };
    Kind kind = Root;
    QString text;
    QString templateFile;         // reports: the full path
    QString templateTitle;        // the stored name, or the file name without extension
    QString templateDescription;  // the description lines joined with line breaks
    bool dotMatrix = false;
    // The template could not be read: why (it is listed under its file name).
    QString error;
    std::vector<CatalogueNode> children;
};

// Adds under `parent` a report node for every ".fr3" file (that extension
// exactly, in lower case) of the folder and a group node for every subfolder
// but the templates folder, each group filled in turn; entries come in the
// order the file system lists them, files first. Every template is loaded
// into `report` to read its name, description and printer kind. Progress:
// at the top level the progress window ("Relatórios", "Carregando
// relatórios"), one step per entry; in a group the detail line "Carregando
// grupo <path from the reports folder's parent>".
void LoadReportFolder(ReportComponent& report, const QString& folder, CatalogueNode& parent, bool topLevel,
                      const QString& templatesFolder, const QString& reportsFolder);

// The whole catalogue under a root node named rootText. With a userFolder
// (where the person's own reports go when the reports folder is read-only),
// its reports are laid over the others (MergeCatalogue); its Modelos
// subfolder is not listed either.
CatalogueNode LoadReportCatalogue(ReportComponent& report, const QString& reportsFolder, const QString& templatesFolder,
                                  const QString& rootText, const QString& userFolder = {});

// Lays `overlay` over `into`: a group meets the group of the same name
// (ignoring case), a report takes the place of the report of the same file
// name in the same group (the person's copy of a shipped report), the rest
// is added.
void MergeCatalogue(CatalogueNode& into, CatalogueNode overlay);

// Where the person's copy of a template is saved: the same place under
// userFolder as the file has under reportsFolder. The file itself when there
// is no userFolder or the file lies elsewhere.
QString UserCopyOf(const QString& file, const QString& reportsFolder, const QString& userFolder);

// Whether two folder paths are the same, ignoring case and a final separator.
bool SameFolder(const QString& a, const QString& b);

// Sorts every level of the tree by text, ignoring case, as the catalogue
// shows it.
void SortCatalogue(CatalogueNode& node);

}  // namespace orvel::reports
