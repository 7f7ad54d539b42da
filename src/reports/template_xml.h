#pragma once
#include <QByteArray>
#include <QString>

#include "reports/report_template.h"

// Reading and writing report templates in their XML file format (".fr3"; see
// docs/report-templates.md). Writing then reading gives the same template.

namespace orvel::reports {

// Raises orvel::Error naming the source and the problem (with its line) for
// text that is not a readable template. `source` names it in messages.
ReportTemplate ReadTemplate(const QByteArray& xml, const QString& source);
QByteArray WriteTemplate(const ReportTemplate& report);

// The file as a template; raises orvel::Error when it cannot be read.
ReportTemplate LoadTemplateFile(const QString& fileName);
// Writes the whole file or nothing (a new file renamed over the old one);
// raises orvel::Error when it cannot be written.
void SaveTemplateFile(const ReportTemplate& report, const QString& fileName);

}  // namespace orvel::reports
