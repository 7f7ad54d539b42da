/*
 * Wraps one report template together with what its runs may use and the pages of its last run.
 * LoadFromFile reads the file before clearing. PrepareReport gathers the registered data sets,
 * function names and variables into an environment, routes calls and variable lookups to the
 * hooks, and lets the engine fill the prepared pages.
 */
#include "reports/report_component.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "reports/template_xml.h"

namespace orvel::reports {

// "function LoadParam(...): string" and "procedure Foo" both give their names, in any case; a
// declaration without either word gives an empty name.
QString ScriptFunctionInfo::Name() const {
    static const QRegularExpression name(QStringLiteral("^\\s*(?:function|procedure)\\s+([A-Za-z_]\\w*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = name.match(declaration);
    return match.hasMatch() ? match.captured(1) : QString();
}

ReportComponent::ReportComponent() { Clear(); }

void ReportComponent::Clear() {
    template_ = ReportTemplate{};
    // The page comes from defaultPage as it is at this moment, so changing it affects only the
    // next Clear, including a load of a missing file.
    template_.page = defaultPage;
    prepared_.Clear();
}

void ReportComponent::LoadFromFile(const QString& fileName) {
    // Read first: a file that is not a template leaves the component as it
    // was, so nothing could later save an empty report over that file.
    const bool exists = QFileInfo(fileName).isFile();
    ReportTemplate loaded = exists ? LoadTemplateFile(fileName) : ReportTemplate{};
    fileName_ = fileName;
    Clear();
    if (exists) template_ = std::move(loaded);
}

ReportDataSet* ReportComponent::FindDataSet(const QString& name) const {
    for (ReportDataSet* dataSet : dataSets_)
        if (dataSet->UserName().compare(name, Qt::CaseInsensitive) == 0) return dataSet;
    return nullptr;
}

void ReportComponent::AddFunction(const QString& declaration, const QString& category, const QString& description) {
    functions_.push_back({declaration, category, description});
}

bool ReportComponent::PrepareReport(const PageProgress& progress) {
    ReportEnvironment environment;
    environment.dataSets = dataSets_;
    for (const ScriptFunctionInfo& function : functions_) environment.functions << function.Name();
    // The hooks are read on each call, so they may be set or replaced after this environment is
    // built.
    environment.userFunction = [this](const QString& name, const QVariantList& arguments) {
        QVariant result;
        if (OnUserFunction) OnUserFunction(name, arguments, result);
        return result;
    };
    environment.variables = variables_;
    environment.getValue = [this](const QString& name) {
        QVariant value;
        if (OnGetValue) OnGetValue(name, value);
        return value;
    };
    environment.now = fixedNow;
    return reports::PrepareReport(template_, environment, prepared_, progress);
}

}  // namespace orvel::reports
