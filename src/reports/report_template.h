#pragma once
#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

// The report template: what a template file holds, as a plain model that the
// engine prepares into pages and a designer edits. Lengths are millimetres,
// font sizes points. The file format is described in docs/report-templates.md.

namespace orvel::reports {

enum class BandType {
    ReportTitle,    // once, at the start of the report
    PageHeader,     // at the top of every page
    ColumnHeader,   // below the page header on every page
    MasterData,     // once per record of its data set
    GroupHeader,    // when its condition changes, before the rows it groups
    GroupFooter,    // after the rows of the group it closes
    PageFooter,     // at the bottom of every page
    ReportSummary,  // once, after all data
    Child,          // right after the band that names it as its child
};

enum class ObjectType { Text, Line, Rectangle, Picture };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
enum class Orientation { Portrait, Landscape };

struct ReportFont {
    QString name = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const ReportFont&) const = default;
};

// The lines drawn around a text, and the pen of lines and rectangles.
struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2;  // millimetres
    QColor color = Qt::black;
    bool Any() const { return left || top || right || bottom; }
    bool operator==(const Frame&) const = default;
};

struct ReportObject {
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF bounds;  // millimetres, from the band's top left corner
    bool visible = true;
    QString onBeforePrint;  // the script function run before the object prints

    // Text: literal text with [expression] parts.
    QString text;
    bool allowExpressions = true;
    // How the value of each [expression] part is written: "" (as it is),
    // "number:#,##0.00", "date:dd/mm/yyyy", "text:<pattern with %s>".
    QString displayFormat;
    ReportFont font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    // The object grows downwards to hold its whole text (and its band with it).
    bool stretch = false;

    // Text and rectangle: the frame and the fill (invalid: none). Line: the
    // frame's width and colour are the pen.
    Frame frame;
    QColor fill;

    // Picture: an image file's bytes (PNG, JPEG...), drawn inside the bounds.
    QByteArray picture;
    bool keepAspectRatio = true;

    bool operator==(const ReportObject&) const = default;
};

struct Band {
    BandType type = BandType::MasterData;
    QString name;
    double height = 5;  // millimetres; stretching objects may make it taller
    bool visible = true;
    QString onBeforePrint;
    // Another band (normally a Child) printed right after this one.
    QString child;
    // Starts a new page before the band.
    bool startNewPage = false;
    // Page header: also on the first page.
    bool printOnFirstPage = true;

    // MasterData: the data set ("dstPlano", "dstEmpresa") whose records it
    // prints; empty prints it rowCount times. filter: only the records for
    // which this expression is true. sort: expressions separated by ";" that
    // order the records (within the data set's own order).
    QString dataSet;
    int rowCount = 1;
    QString filter;
    QString sort;

    // GroupHeader: the expression whose change starts a new group.
    QString condition;

    std::vector<ReportObject> objects;

    bool operator==(const Band&) const = default;
};

// A paper by name and its size in millimetres (portrait).
struct PaperSize {
    const char* name;
    double width, height;
};
// A4, A3, A5, Letter, Legal.
const std::vector<PaperSize>& PaperSizes();
// The named paper, or nullptr.
const PaperSize* FindPaperSize(const QString& name);

struct PageSettings {
    QString paper = QStringLiteral("A4");  // a name of PaperSizes() or "Custom"
    Orientation orientation = Orientation::Portrait;
    double width = 210, height = 297;  // as laid out (landscape swaps them)
    double leftMargin = 10, topMargin = 10, rightMargin = 10, bottomMargin = 10;

    // Sets paper and orientation, and the size from them.
    void SetPaper(const QString& name, Orientation orientation);
    double PrintableWidth() const { return width - leftMargin - rightMargin; }
    double PrintableHeight() const { return height - topMargin - bottomMargin; }
    bool operator==(const PageSettings&) const = default;
};

struct ReportOptions {
    QString name;  // the report's stored name, shown in the catalogue
    QStringList description;
    bool dotMatrix = false;
    bool operator==(const ReportOptions&) const = default;
};

struct ReportTemplate {
    ReportOptions options;
    PageSettings page;
    QString script;  // JavaScript: functions named by the events, globals
    std::vector<Band> bands;

    Band* FindBand(const QString& name);
    const Band* FindBand(const QString& name) const;
    // The object of that name in any band (names are unique in a report).
    const ReportObject* FindObject(const QString& name) const;
    bool operator==(const ReportTemplate&) const = default;
};

QString BandTypeName(BandType type);
bool BandTypeFromName(const QString& name, BandType& type);
QString ObjectTypeName(ObjectType type);
bool ObjectTypeFromName(const QString& name, ObjectType& type);

}  // namespace orvel::reports
