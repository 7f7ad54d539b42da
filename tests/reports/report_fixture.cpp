/*
 * Helpers that build test data sets, text objects and bands, and that prepare templates with a
 * fixed environment. Prepare and PrepareError both run PrepareReport over the given data sets with
 * the same fixed clock, so date fields come out the same on every run. Prepare turns an exception
 * into a test failure and still returns the report. PrepareError returns the exception's message
 * instead. PageTexts and FindRecord then read the Text records of one prepared page.
 */
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <exception>

namespace orvel::testing {

using namespace reports;

MemoryDataSet NumberedRows(int n) {
    std::vector<std::vector<QVariant>> rows;
    // Grupo uses integer division: rows 1 to 9 get 0, rows 10 to 19 get 1, and so on.
    for (int i = 1; i <= n; ++i) rows.push_back({QStringLiteral("Conta %1").arg(i), i, i / 10});
    return MemoryDataSet("dst", {"Nome", "Valor", "Grupo"}, std::move(rows));
}

ReportObject Text(const QString& name, const QString& text, double left, double top, double width, double height,
                  bool stretch) {
    ReportObject object;
    object.type = ObjectType::Text;
    object.name = name;
    object.text = text;
    object.bounds = QRectF(left, top, width, height);
    object.stretch = stretch;
    return object;
}

Band MakeBand(BandType type, const QString& name, double height, std::vector<ReportObject> objects) {
    Band band;
    band.type = type;
    band.name = name;
    band.height = height;
    band.objects = std::move(objects);
    return band;
}

namespace {

ReportEnvironment Environment(std::vector<ReportDataSet*> dataSets) {
    ReportEnvironment environment;
    environment.dataSets = std::move(dataSets);
    // A fixed moment, so any report field showing the current date or time gives the same text on
    // every run.
    environment.now = QDateTime(QDate(2024, 3, 15), QTime(14, 30, 5));
    return environment;
}

}  // namespace

PreparedReport Prepare(const ReportTemplate& report, std::vector<ReportDataSet*> dataSets, const PageProgress& progress) {
    PreparedReport prepared;
    try {
        // Each call builds a new environment, so data sets are never shared between preparations.
        PrepareReport(report, Environment(std::move(dataSets)), prepared, progress);
    } catch (const std::exception& error) {
        // Records a failure without stopping the test, and returns whatever was prepared before
        // the exception.
        ADD_FAILURE() << "preparing raised: " << error.what();
    }
    return prepared;
}

std::string PrepareError(const ReportTemplate& report, std::vector<ReportDataSet*> dataSets) {
    PreparedReport prepared;
    try {
        PrepareReport(report, Environment(std::move(dataSets)), prepared);
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

QStringList PageTexts(const PreparedReport& report, int page) {
    QStringList texts;
    // A page number outside 0 to PageCount() - 1 gives an empty list, not an out-of-range access.
    if (page < 0 || page >= report.PageCount()) return texts;
    for (const DrawRecord& record : report.pages[static_cast<size_t>(page)].records)
        if (record.kind == RecordKind::Text) texts << report.TextOf(record);
    return texts;
}

const DrawRecord* FindRecord(const PreparedReport& report, int page, const QString& text) {
    if (page < 0 || page >= report.PageCount()) return nullptr;
    for (const DrawRecord& record : report.pages[static_cast<size_t>(page)].records)
        if (record.kind == RecordKind::Text && report.TextOf(record) == text) return &record;
    return nullptr;
}

}  // namespace orvel::testing
