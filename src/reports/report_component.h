#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "reports/prepared_report.h"
#include "reports/report_data.h"
#include "reports/report_engine.h"
#include "reports/report_template.h"

// The report component the program drives: one loaded template, the data
// sets, variables and functions it may use, and its last prepared pages.

namespace orvel::reports {

// A script function offered to templates, as the designer lists it.
struct ScriptFunctionInfo {
    QString declaration;  // "function LoadParam(ParamName, DefaultValue: string): string"
    QString category;
    QString description;
    // The name in the declaration ("LoadParam").
    QString Name() const;
};

class ReportComponent {
public:
    ReportComponent();

    // Loads a template file. A missing file raises nothing and leaves an
    // empty report; a file that is not a template raises orvel::Error naming
    // it and the problem, and leaves the component as it was.
    void LoadFromFile(const QString& fileName);
    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    // An empty report (the designer's page defaults), nothing prepared.
    void Clear();

    ReportTemplate& Template() { return template_; }
    const ReportTemplate& Template() const { return template_; }
    // The report options: stored name, description lines joined with line
    // breaks, dot-matrix flag.
    QString StoredName() const { return template_.options.name; }
    QString Description() const { return template_.options.description.join('\n'); }
    bool DotMatrix() const { return template_.options.dotMatrix; }

    // A fresh preparation of the loaded template. Answers false when
    // `progress` stopped it; raises orvel::Error when the template cannot run.
    bool PrepareReport(const PageProgress& progress = {});
    PreparedReport& Prepared() { return prepared_; }
    const PreparedReport& Prepared() const { return prepared_; }

    // --- what templates may use
    void AddDataSet(ReportDataSet* dataSet) { dataSets_.push_back(dataSet); }
    const std::vector<ReportDataSet*>& DataSets() const { return dataSets_; }
    ReportDataSet* FindDataSet(const QString& name) const;
    void AddFunction(const QString& declaration, const QString& category, const QString& description);
    const std::vector<ScriptFunctionInfo>& Functions() const { return functions_; }
    void AddVariable(const QString& name) { variables_ << name; }
    const QStringList& Variables() const { return variables_; }

    // The hooks: a variable's value (left untouched: the variable is empty),
    // and a function call by name (left untouched: undefined).
    std::function<void(const QString& name, QVariant& value)> OnGetValue;
    std::function<void(const QString& name, const QVariantList& arguments, QVariant& result)> OnUserFunction;

    // The page defaults of a new report.
    PageSettings defaultPage;
    // Date and Time of the runs; invalid: the moment each run starts.
    QDateTime fixedNow;

private:
    QString fileName_;
    ReportTemplate template_;
    PreparedReport prepared_;
    std::vector<ReportDataSet*> dataSets_;
    std::vector<ScriptFunctionInfo> functions_;
    QStringList variables_;
};

// The designer the program offers for templates: its folders, the defaults
// of new reports and the two restrictions. The window itself is installed
// by the program (ShowModal); without one, nothing can be designed.
struct ReportDesigner {
    QString openFolder;      // where templates are opened from
    QString saveFolder;      // where they are saved
    QString templateFolder;  // the items offered for a new report
    // Where the person's new and changed reports go when the reports folder
    // is read-only (an installed program): a copy of a shipped report takes
    // its place in the catalogue. Empty: they go to saveFolder.
    QString userFolder;
    QString scriptLanguage = QStringLiteral("JavaScript");
    ReportFont defaultFont;  // Arial 10
    bool forbidCreate = false;  // no new reports
    bool forbidLoad = false;    // no opening of existing reports

    // Opens the designer modally on the component's template; with newItem
    // it starts at once with the choice of a new item (a blank report or one
    // of the template folder's items), as "Novo" wants. Answers when it
    // closes.
    std::function<void(ReportComponent& report, ReportDesigner& designer, bool newItem)> ShowModal;
    bool Available() const { return static_cast<bool>(ShowModal); }
};

}  // namespace orvel::reports
