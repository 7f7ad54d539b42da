/*
 * Implements the template model's lookups: a fixed table of paper sizes, choosing a page size from
 * a paper name and orientation, finding bands and objects by name, and mapping band and object
 * types to their file names and back. Every name lookup ignores case and returns the first match
 * in table or band order.
 */
#include "reports/report_template.h"

#include <utility>

namespace orvel::reports {

const std::vector<PaperSize>& PaperSizes() {
    // Sizes are in portrait order, in millimetres. The table is built once, so the pointers
    // FindPaperSize returns stay valid.
    static const std::vector<PaperSize> sizes = {
        {"A4", 210, 297}, {"A3", 297, 420}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
    };
    return sizes;
}

const PaperSize* FindPaperSize(const QString& name) {
    for (const PaperSize& size : PaperSizes())
        if (name.compare(QLatin1String(size.name), Qt::CaseInsensitive) == 0) return &size;
    return nullptr;
}

void PageSettings::SetPaper(const QString& name, Orientation newOrientation) {
    orientation = newOrientation;
    if (const PaperSize* size = FindPaperSize(name)) {
        // The stored name takes the table's spelling, so "a4" is kept as "A4".
        paper = QLatin1String(size->name);
        width = size->width;
        height = size->height;
    } else {
        paper = QStringLiteral("Custom");
        // The current size is kept but first put in portrait order, so the landscape swap below
        // always leaves the longer side across. For example, 300×200 stays 200×300 in portrait and
        // comes out 300×200 in landscape.
        if (width > height) std::swap(width, height);
    }
    // A known paper in landscape is swapped too: A4 becomes 297×210.
    if (orientation == Orientation::Landscape) std::swap(width, height);
}

Band* ReportTemplate::FindBand(const QString& name) {
    for (Band& band : bands)
        if (band.name.compare(name, Qt::CaseInsensitive) == 0) return &band;
    return nullptr;
}

const Band* ReportTemplate::FindBand(const QString& name) const {
    // Shares the search with the non-const overload. The result goes back as const.
    return const_cast<ReportTemplate*>(this)->FindBand(name);
}

const ReportObject* ReportTemplate::FindObject(const QString& name) const {
    // Looks through bands in order, then through each band's objects in order.
    for (const Band& band : bands)
        for (const ReportObject& object : band.objects)
            if (object.name.compare(name, Qt::CaseInsensitive) == 0) return &object;
    return nullptr;
}

namespace {

const std::pair<BandType, const char*> kBandNames[] = {
    {BandType::ReportTitle, "ReportTitle"},     {BandType::PageHeader, "PageHeader"},
    {BandType::ColumnHeader, "ColumnHeader"},   {BandType::MasterData, "MasterData"},
    {BandType::GroupHeader, "GroupHeader"},     {BandType::GroupFooter, "GroupFooter"},
    {BandType::PageFooter, "PageFooter"},       {BandType::ReportSummary, "ReportSummary"},
    {BandType::Child, "Child"},
};

const std::pair<ObjectType, const char*> kObjectNames[] = {
    {ObjectType::Text, "Text"},
    {ObjectType::Line, "Line"},
    {ObjectType::Rectangle, "Rectangle"},
    {ObjectType::Picture, "Picture"},
};

template <class E, size_t N>
QString NameOf(const std::pair<E, const char*> (&table)[N], E value) {
    for (const auto& [v, name] : table)
        if (v == value) return QLatin1String(name);
    // A value missing from the table gives an empty name.
    return {};
}

template <class E, size_t N>
bool ValueOf(const std::pair<E, const char*> (&table)[N], const QString& name, E& value) {
    for (const auto& [v, n] : table) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            value = v;
            return true;
        }
    }
    // On no match, value is left as it was.
    return false;
}

}  // namespace

QString BandTypeName(BandType type) { return NameOf(kBandNames, type); }
bool BandTypeFromName(const QString& name, BandType& type) { return ValueOf(kBandNames, name, type); }
QString ObjectTypeName(ObjectType type) { return NameOf(kObjectNames, type); }
bool ObjectTypeFromName(const QString& name, ObjectType& type) { return ValueOf(kObjectNames, name, type); }

}  // namespace orvel::reports
