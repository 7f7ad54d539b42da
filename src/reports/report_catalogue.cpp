/*
 * Builds the catalogue's tree of report templates by walking a folder and its subfolders. Every
 * .fr3 file is loaded into one shared ReportComponent, only to read its stored name, description
 * and printer kind. Subfolders become group nodes, filled recursively. A separate folder of the
 * person's own reports is loaded the same way and merged over the tree, replacing reports that
 * have the same file name. UserCopyOf maps a template path to its place in that folder, and
 * SortCatalogue orders the finished tree.
 */
#include "reports/report_catalogue.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <exception>

#include "util/files.h"
#include "util/format.h"
#include "util/userinterface.h"

namespace orvel::reports {

namespace {

// Drops trailing separators but keeps one character, so "C:/Rel//" becomes "C:/Rel" and "/" stays
// "/".
QString WithoutSeparator(QString path) {
    while (path.size() > 1 && (path.endsWith('/') || path.endsWith('\\'))) path.chop(1);
    return path;
}

// The progress window of the top level stays until the catalogue is built,
// also when a template fails.
class TopLevelProgress {
public:
    // At the top level this opens the progress window, and the destructor hides it, so it closes
    // even when an exception leaves the function. In a group it only advances the detail line.
    TopLevelProgress(bool topLevel, int maximum) : topLevel_(topLevel) {
        if (topLevel_) ShowProgress("Carregando relatórios", maximum, std::string("Relatórios"));
    }
    ~TopLevelProgress() {
        if (topLevel_) HideProgress();
    }
    void Step() {
        if (topLevel_) {
            StepProgress();
        } else {
            StepProgressDetail();
        }
    }

private:
    bool topLevel_;
};

}  // namespace

bool SameFolder(const QString& a, const QString& b) {
    return WithoutSeparator(a).compare(WithoutSeparator(b), Qt::CaseInsensitive) == 0;
}

void LoadReportFolder(ReportComponent& report, const QString& folder, CatalogueNode& parent, bool topLevel,
                      const QString& templatesFolder, const QString& reportsFolder) {
    const std::string base = WithoutSeparator(folder).toStdString() + "/";
    std::vector<std::string> entries, files, subfolders;
    ListFiles(base + "*", entries, false, false, true);
    for (const std::string& name : entries)
        (QFileInfo(QString::fromStdString(base + name)).isDir() ? subfolders : files).push_back(name);

    // The maximum counts every entry, not only templates, because each file and folder takes one
    // step, skipped ones included.
    TopLevelProgress progress(topLevel, static_cast<int>(entries.size()));
    if (!topLevel) {
        // The group's path as the person knows it: from the reports folder's parent.
        const QDir above = QFileInfo(WithoutSeparator(reportsFolder)).dir();
        ShowProgressDetail(Format("Carregando grupo %s", above.relativeFilePath(WithoutSeparator(folder)).toStdString()),
                           static_cast<int>(entries.size()), true);
    }

    for (const std::string& name : files) {
        const QString fileName = QString::fromStdString(name);
        if (fileName.endsWith(QLatin1String(".fr3"), Qt::CaseSensitive)) {
            CatalogueNode node;
            node.kind = CatalogueNode::Report;
            node.text = QFileInfo(fileName).completeBaseName();
            node.templateFile = QString::fromStdString(base + name);
            try {
                report.LoadFromFile(node.templateFile);
                node.templateTitle = report.StoredName();
                node.templateDescription = report.Description();
                node.dotMatrix = report.DotMatrix();
            } catch (const std::exception& error) {
                // One damaged template must not keep the others from being
                // listed: it is shown under its file name with the problem.
                node.error = QString::fromStdString(error.what());
                node.templateDescription = node.error;
                // The shared component is emptied so the previous template is not left loaded in
                // it.
                report.Clear();
            }
            // When the template has a stored name, that name becomes the shown text. Otherwise the
            // file name without extension serves as both text and title, so a failed template
            // shows under its file name.
            if (!node.templateTitle.isEmpty()) {
                node.text = node.templateTitle;
            } else {
                node.templateTitle = node.text;
            }
            parent.children.push_back(std::move(node));
        }
        progress.Step();
    }

    for (const std::string& name : subfolders) {
        const QString path = QString::fromStdString(base + name);
        // The templates folder is skipped wherever it lies in the tree, compared ignoring case and
        // any final separator.
        if (!SameFolder(path, templatesFolder)) {
            CatalogueNode group;
            group.kind = CatalogueNode::Group;
            group.text = QString::fromStdString(name);
            LoadReportFolder(report, path, group, false, templatesFolder, reportsFolder);
            parent.children.push_back(std::move(group));
        }
        progress.Step();
    }
}

CatalogueNode LoadReportCatalogue(ReportComponent& report, const QString& reportsFolder, const QString& templatesFolder,
                                  const QString& rootText, const QString& userFolder) {
    CatalogueNode root;
    root.kind = CatalogueNode::Root;
    root.text = rootText;
    LoadReportFolder(report, reportsFolder, root, true, templatesFolder, reportsFolder);
    // The user folder is skipped when it is empty, when it is the reports folder itself, or when
    // it is not an existing directory, so nothing is listed twice.
    if (!userFolder.isEmpty() && !SameFolder(userFolder, reportsFolder) && QFileInfo(userFolder).isDir()) {
        CatalogueNode own;
        LoadReportFolder(report, userFolder, own, true, WithoutSeparator(userFolder) + QStringLiteral("/Modelos"),
                         userFolder);
        MergeCatalogue(root, std::move(own));
    }
    return root;
}

void MergeCatalogue(CatalogueNode& into, CatalogueNode overlay) {
    for (CatalogueNode& node : overlay.children) {
        const auto same = [&](const CatalogueNode& existing) {
            if (existing.kind != node.kind) return false;
            if (node.kind == CatalogueNode::Group) return existing.text.compare(node.text, Qt::CaseInsensitive) == 0;
            // Reports match by file name alone, ignoring case. A copy at "Vendas/Mensal.fr3" in
            // the user folder therefore replaces the shipped "Mensal.fr3" of the group "Vendas".
            // Unmatched nodes are appended after the existing ones.
            return QFileInfo(existing.templateFile).fileName().compare(QFileInfo(node.templateFile).fileName(),
                                                                       Qt::CaseInsensitive) == 0;
        };
        const auto found = std::find_if(into.children.begin(), into.children.end(), same);
        if (found == into.children.end()) {
            into.children.push_back(std::move(node));
        } else if (node.kind == CatalogueNode::Group) {
            MergeCatalogue(*found, std::move(node));
        } else {
            *found = std::move(node);
        }
    }
}

QString UserCopyOf(const QString& file, const QString& reportsFolder, const QString& userFolder) {
    if (userFolder.isEmpty() || reportsFolder.isEmpty()) return file;
    const QString relative = QDir(WithoutSeparator(reportsFolder)).relativeFilePath(file);
    // With reports folder "C:/Rel", file "C:/Rel/Vendas/Mensal.fr3" and user folder "D:/Meus", the
    // result is "D:/Meus/Vendas/Mensal.fr3". A file above the reports folder, or one that cannot
    // be made relative (such as one on another drive), comes back unchanged.
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) return file;
    return WithoutSeparator(userFolder) + QLatin1Char('/') + relative;
}

void SortCatalogue(CatalogueNode& node) {
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The sort is stable, so nodes with equal text keep their listed order, and the Portuguese
    // (Brazil) collator places accented letters by that locale's rules.
    std::stable_sort(node.children.begin(), node.children.end(),
                     [&](const CatalogueNode& a, const CatalogueNode& b) { return collator.compare(a.text, b.text) < 0; });
    for (CatalogueNode& child : node.children) SortCatalogue(child);
}

}  // namespace orvel::reports
