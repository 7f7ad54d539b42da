/*
 * Converts a ReportTemplate to and from XML under a root Report element. Writer streams options,
 * page, script and bands, writing most attributes only when they differ from the model's defaults.
 * Reader walks the same elements, filling in defaults for missing attributes and skipping unknown
 * elements. On anything it cannot accept, Reader raises Error naming the source and line. The file
 * functions add file access. Saving goes through QSaveFile, so the target is replaced only when
 * the whole write commits.
 */
#include "reports/template_xml.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

#include "util/errors.h"
#include "util/format.h"

namespace orvel::reports {

namespace {

constexpr const char* kRoot = "Report";
// Written to every file. Files marked with a higher number are refused on reading.
constexpr int kFormatVersion = 1;

std::string S(const QString& text) { return text.toStdString(); }

// ------------------------------------------------------------------ writing

QString Number(double value) {
    // Thousandths of a millimetre are as fine as any layout needs, and keep
    // the files free of binary noise (12.3, not 12.300000000000001).
    const double rounded = std::round(value * 1000) / 1000;
    // Mapping 0 keeps "-0" out of files. For example, -0.0001 rounds to -0 and is written "0", and
    // 12.300000000000001 is written "12.3". Twelve significant digits leave room for the three
    // decimals.
    return QString::number(rounded == 0 ? 0 : rounded, 'g', 12);
}

QString ColorText(const QColor& color) {
    // Opaque colours are written #rrggbb and any other alpha is written #aarrggbb, both forms that
    // QColor::fromString reads back.
    return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

class Writer {
public:
    // Output is appended to the caller's array. Auto formatting indents nested elements.
    explicit Writer(QByteArray& out) : xml_(&out) { xml_.setAutoFormatting(true); }

    void Write(const ReportTemplate& report) {
        xml_.writeStartDocument();
        xml_.writeStartElement(kRoot);
        xml_.writeAttribute("version", QString::number(kFormatVersion));
        WriteOptions(report.options);
        WritePage(report.page);
        // An empty script writes no element, and the reader then leaves the script empty.
        if (!report.script.isEmpty()) {
            xml_.writeStartElement("Script");
            Characters(report.script);
            xml_.writeEndElement();
        }
        for (const Band& band : report.bands) WriteBand(band);
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

private:
    // Element text; a carriage return is written as a character reference,
    // which readers keep (a bare one would be read as a line feed).
    void Characters(const QString& text) {
        // For "a\r\nb" this writes "a", then &#13;, then "\nb". Empty pieces are skipped, so a
        // lone "\r" writes only the reference.
        const QStringList pieces = text.split('\r');
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (i > 0) xml_.writeEntityReference(QStringLiteral("#13"));
            if (!pieces[i].isEmpty()) xml_.writeCharacters(pieces[i]);
        }
    }

    void Text(const char* name, const QString& value, const QString& byDefault = {}) {
        if (value != byDefault) xml_.writeAttribute(name, value);
    }
    // The comparison is on the rounded text, so a difference below a thousandth counts as the
    // default and is not written.
    void Num(const char* name, double value, double byDefault) {
        if (Number(value) != Number(byDefault)) xml_.writeAttribute(name, Number(value));
    }
    void Int(const char* name, int value, int byDefault) {
        if (value != byDefault) xml_.writeAttribute(name, QString::number(value));
    }
    void Bool(const char* name, bool value, bool byDefault) {
        if (value != byDefault) xml_.writeAttribute(name, value ? "true" : "false");
    }
    void Color(const char* name, const QColor& value, const QColor& byDefault) {
        // Invalid colours are never written, so the reader gives back the default for them.
        if (value.isValid() && value != byDefault) xml_.writeAttribute(name, ColorText(value));
    }

    void WriteOptions(const ReportOptions& options) {
        xml_.writeStartElement("Options");
        Text("name", options.name);
        Bool("dotMatrix", options.dotMatrix, false);
        for (const QString& line : options.description) {
            xml_.writeStartElement("Description");
            Characters(line);
            xml_.writeEndElement();
        }
        xml_.writeEndElement();
    }

    void WritePage(const PageSettings& page) {
        const PageSettings defaults;
        xml_.writeStartElement("Page");
        // Paper, orientation, width and height are always written. The reader sets the size from
        // paper and orientation first, then lets width and height override it, which keeps custom
        // sizes.
        xml_.writeAttribute("paper", page.paper);
        xml_.writeAttribute("orientation", page.orientation == Orientation::Landscape ? "landscape" : "portrait");
        xml_.writeAttribute("width", Number(page.width));
        xml_.writeAttribute("height", Number(page.height));
        Num("leftMargin", page.leftMargin, defaults.leftMargin);
        Num("topMargin", page.topMargin, defaults.topMargin);
        Num("rightMargin", page.rightMargin, defaults.rightMargin);
        Num("bottomMargin", page.bottomMargin, defaults.bottomMargin);
        xml_.writeEndElement();
    }

    void WriteBand(const Band& band) {
        const Band defaults;
        xml_.writeStartElement("Band");
        // The type is always written because the reader fails without it.
        xml_.writeAttribute("type", BandTypeName(band.type));
        Text("name", band.name);
        xml_.writeAttribute("height", Number(band.height));
        Bool("visible", band.visible, true);
        Text("onBeforePrint", band.onBeforePrint);
        Text("child", band.child);
        Bool("startNewPage", band.startNewPage, false);
        Bool("printOnFirstPage", band.printOnFirstPage, true);
        Text("dataSet", band.dataSet);
        Int("rowCount", band.rowCount, defaults.rowCount);
        Text("filter", band.filter);
        Text("sort", band.sort);
        Text("condition", band.condition);
        for (const ReportObject& object : band.objects) WriteObject(object);
        xml_.writeEndElement();
    }

    void WriteObject(const ReportObject& object) {
        const ReportObject defaults;
        // The element is named after the object type ("Text", "Line" and so on), which ReadBand
        // maps back with ObjectTypeFromName.
        xml_.writeStartElement(ObjectTypeName(object.type));
        Text("name", object.name);
        xml_.writeAttribute("left", Number(object.bounds.left()));
        xml_.writeAttribute("top", Number(object.bounds.top()));
        xml_.writeAttribute("width", Number(object.bounds.width()));
        xml_.writeAttribute("height", Number(object.bounds.height()));
        Bool("visible", object.visible, true);
        Text("onBeforePrint", object.onBeforePrint);
        const Frame& frame = object.frame;
        if (object.type == ObjectType::Text) {
            Bool("allowExpressions", object.allowExpressions, true);
            Text("displayFormat", object.displayFormat);
            const ReportFont& font = object.font;
            Text("font", font.name, defaults.font.name);
            Num("fontSize", font.size, defaults.font.size);
            Bool("bold", font.bold, false);
            Bool("italic", font.italic, false);
            Bool("underline", font.underline, false);
            Color("fontColor", font.color, defaults.font.color);
            // The tables follow the order of HAlign and VAlign, so the enum value indexes them.
            static const char* const kH[] = {"left", "center", "right"};
            static const char* const kV[] = {"top", "center", "bottom"};
            if (object.hAlign != HAlign::Left) xml_.writeAttribute("hAlign", kH[static_cast<int>(object.hAlign)]);
            if (object.vAlign != VAlign::Top) xml_.writeAttribute("vAlign", kV[static_cast<int>(object.vAlign)]);
            Bool("wordWrap", object.wordWrap, true);
            Bool("stretch", object.stretch, false);
        }
        if (object.type == ObjectType::Text || object.type == ObjectType::Rectangle) {
            QStringList sides;
            if (frame.left) sides << "left";
            if (frame.top) sides << "top";
            if (frame.right) sides << "right";
            if (frame.bottom) sides << "bottom";
            // The sides are written as a space-separated list such as "left top bottom". Nothing
            // is written when no side is set.
            Text("frame", sides.join(' '));
            // Fill has no default to compare against: any valid fill is written.
            if (object.fill.isValid()) xml_.writeAttribute("fill", ColorText(object.fill));
        }
        // Written for every type, since lines use this width and colour as their pen.
        Num("frameWidth", frame.width, defaults.frame.width);
        Color("frameColor", frame.color, defaults.frame.color);
        if (object.type == ObjectType::Picture) Bool("keepAspectRatio", object.keepAspectRatio, true);

        if (object.type == ObjectType::Text && !object.text.isEmpty()) Characters(object.text);
        if (object.type == ObjectType::Picture && !object.picture.isEmpty())
            xml_.writeCharacters(QString::fromLatin1(object.picture.toBase64()));
        xml_.writeEndElement();
    }

    QXmlStreamWriter xml_;
};

// ------------------------------------------------------------------ reading

class Reader {
public:
    Reader(const QByteArray& xml, const QString& source)
        : xml_(xml), source_(source), empty_(xml.trimmed().isEmpty()) {}

    ReportTemplate Read() {
        ReportTemplate report;
        if (empty_) Fail(QStringLiteral("arquivo vazio"));
        // Fail throws, so nothing below runs after a failure.
        if (!xml_.readNextStartElement()) Fail(xml_.hasError() ? xml_.errorString() : QStringLiteral("arquivo vazio"));
        if (xml_.name() != QLatin1String(kRoot)) Fail(QStringLiteral("não é um modelo de relatório"));
        // A missing or non-numeric version reads as 0 and is accepted as an older format.
        const int version = Attr("version").toInt();
        if (version > kFormatVersion)
            Fail(QStringLiteral("gravado por uma versão mais nova do programa (formato %1)").arg(version));
        bool pageSeen = false;
        while (xml_.readNextStartElement()) {
            const auto name = xml_.name();
            if (name == QLatin1String("Options")) {
                ReadOptions(report.options);
            } else if (name == QLatin1String("Page")) {
                ReadPage(report.page);
                pageSeen = true;
            } else if (name == QLatin1String("Script")) {
                // readElementText turns the &#13; references written by Characters back into
                // carriage returns.
                report.script = xml_.readElementText();
            } else if (name == QLatin1String("Band")) {
                report.bands.push_back(ReadBand());
            } else {
                // Elements from a newer format are skipped with their whole content.
                xml_.skipCurrentElement();  // written by a later version: ignored
            }
        }
        if (xml_.hasError()) Fail(xml_.errorString());
        if (!pageSeen) report.page = PageSettings{};
        return report;
    }

private:
    [[noreturn]] void Fail(const QString& problem) {
        // The line is held at 1 or more, since the reader can report 0 before it has read
        // anything.
        throw Error(Format("O modelo de relatório \"%s\" não pôde ser lido: %s (linha %d).", S(source_), S(problem),
                           std::max<long long>(1, xml_.lineNumber())));
    }

    QString Attr(const char* name, const QString& byDefault = {}) {
        const QXmlStreamAttributes attributes = xml_.attributes();
        // A missing attribute gives the default. A present but empty one gives "".
        return attributes.hasAttribute(QLatin1String(name)) ? attributes.value(QLatin1String(name)).toString()
                                                            : byDefault;
    }
    bool Has(const char* name) { return xml_.attributes().hasAttribute(QLatin1String(name)); }

    double Num(const char* name, double byDefault) {
        if (!Has(name)) return byDefault;
        bool ok = false;
        const double value = Attr(name).toDouble(&ok);
        // A parsed value that is not finite is refused too.
        if (!ok || !std::isfinite(value))
            Fail(QStringLiteral("o atributo %1 não é um número: \"%2\"").arg(QLatin1String(name), Attr(name)));
        return value;
    }
    int Int(const char* name, int byDefault) {
        if (!Has(name)) return byDefault;
        bool ok = false;
        const int value = Attr(name).toInt(&ok);
        if (!ok) Fail(QStringLiteral("o atributo %1 não é um número inteiro: \"%2\"").arg(QLatin1String(name), Attr(name)));
        return value;
    }
    bool Bool(const char* name, bool byDefault) {
        if (!Has(name)) return byDefault;
        const QString value = Attr(name).toLower();
        // Case is ignored: "TRUE" and "1" both read as true. Fail never returns, so no value is
        // needed after it.
        if (value == QLatin1String("true") || value == QLatin1String("1")) return true;
        if (value == QLatin1String("false") || value == QLatin1String("0")) return false;
        Fail(QStringLiteral("o atributo %1 deve ser true ou false: \"%2\"").arg(QLatin1String(name), Attr(name)));
    }
    QColor Color(const char* name, const QColor& byDefault) {
        if (!Has(name)) return byDefault;
        const QColor color = QColor::fromString(Attr(name));
        if (!color.isValid()) Fail(QStringLiteral("cor inválida no atributo %1: \"%2\"").arg(QLatin1String(name), Attr(name)));
        return color;
    }

    void ReadOptions(ReportOptions& options) {
        options.name = Attr("name");
        options.dotMatrix = Bool("dotMatrix", false);
        // Reads up to the end of Options, so no skip is needed afterwards. Unknown children are
        // ignored.
        while (xml_.readNextStartElement()) {
            if (xml_.name() == QLatin1String("Description")) {
                options.description << xml_.readElementText();
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    void ReadPage(PageSettings& page) {
        // Orientation is checked before use: anything but portrait or landscape fails, unlike the
        // alignments, which fall back.
        const QString orientation = Attr("orientation", "portrait").toLower();
        if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
            Fail(QStringLiteral("orientação de página desconhecida: \"%1\"").arg(orientation));
        // SetPaper gives the size of a known paper. Width and height attributes then replace it.
        // For example, paper "A4", landscape and no width gives 297×210.
        page.SetPaper(Attr("paper", "A4"),
                      orientation == QLatin1String("landscape") ? Orientation::Landscape : Orientation::Portrait);
        page.width = Num("width", page.width);
        page.height = Num("height", page.height);
        page.leftMargin = Num("leftMargin", page.leftMargin);
        page.topMargin = Num("topMargin", page.topMargin);
        page.rightMargin = Num("rightMargin", page.rightMargin);
        page.bottomMargin = Num("bottomMargin", page.bottomMargin);
        // Checked after the margins are read, so margins that meet or overlap fail.
        if (page.width <= 0 || page.height <= 0 || page.PrintableWidth() <= 0 || page.PrintableHeight() <= 0)
            Fail(QStringLiteral("a página não tem área de impressão"));
        // Page content is not used. This moves past its end element.
        xml_.skipCurrentElement();
    }

    Band ReadBand() {
        Band band;
        const QString type = Attr("type");
        if (!BandTypeFromName(type, band.type)) Fail(QStringLiteral("tipo de banda desconhecido: \"%1\"").arg(type));
        band.name = Attr("name");
        band.height = Num("height", band.height);
        // Zero height is allowed; only a negative height fails.
        if (band.height < 0) Fail(QStringLiteral("a banda %1 tem altura negativa").arg(band.name));
        band.visible = Bool("visible", true);
        band.onBeforePrint = Attr("onBeforePrint");
        band.child = Attr("child");
        band.startNewPage = Bool("startNewPage", false);
        band.printOnFirstPage = Bool("printOnFirstPage", true);
        band.dataSet = Attr("dataSet");
        band.rowCount = Int("rowCount", band.rowCount);
        band.filter = Attr("filter");
        band.sort = Attr("sort");
        band.condition = Attr("condition");
        while (xml_.readNextStartElement()) {
            ObjectType objectType;
            // Children that are not a known object type are skipped.
            if (ObjectTypeFromName(xml_.name().toString(), objectType)) {
                band.objects.push_back(ReadObject(objectType));
            } else {
                xml_.skipCurrentElement();
            }
        }
        return band;
    }

    ReportObject ReadObject(ObjectType type) {
        ReportObject object;
        object.type = type;
        object.name = Attr("name");
        // Missing bounds default to 0.
        object.bounds = QRectF(Num("left", 0), Num("top", 0), Num("width", 0), Num("height", 0));
        if (object.bounds.width() < 0 || object.bounds.height() < 0)
            Fail(QStringLiteral("o objeto %1 tem tamanho negativo").arg(object.name));
        object.visible = Bool("visible", true);
        object.onBeforePrint = Attr("onBeforePrint");
        // Text attributes are read for every type. The writer writes them only for Text objects,
        // so other types end up with defaults.
        object.allowExpressions = Bool("allowExpressions", true);
        object.displayFormat = Attr("displayFormat");
        ReportFont& font = object.font;
        font.name = Attr("font", font.name);
        font.size = Num("fontSize", font.size);
        // Also applies to non-text objects, which read the default 10 when the attribute is
        // missing.
        if (font.size <= 0) Fail(QStringLiteral("o objeto %1 tem fonte de tamanho inválido").arg(object.name));
        font.bold = Bool("bold", false);
        font.italic = Bool("italic", false);
        font.underline = Bool("underline", false);
        font.color = Color("fontColor", font.color);
        // Unknown alignment words fall back to left or top without an error.
        const QString hAlign = Attr("hAlign", "left").toLower();
        object.hAlign = hAlign == QLatin1String("center") ? HAlign::Center
                        : hAlign == QLatin1String("right") ? HAlign::Right
                                                           : HAlign::Left;
        const QString vAlign = Attr("vAlign", "top").toLower();
        object.vAlign = vAlign == QLatin1String("center") ? VAlign::Center
                        : vAlign == QLatin1String("bottom") ? VAlign::Bottom
                                                            : VAlign::Top;
        object.wordWrap = Bool("wordWrap", true);
        object.stretch = Bool("stretch", false);
        // Unrecognised side words are ignored.
        const QStringList sides = Attr("frame").split(' ', Qt::SkipEmptyParts);
        object.frame.left = sides.contains("left");
        object.frame.top = sides.contains("top");
        object.frame.right = sides.contains("right");
        object.frame.bottom = sides.contains("bottom");
        object.frame.width = Num("frameWidth", object.frame.width);
        object.frame.color = Color("frameColor", object.frame.color);
        // Missing fill gives an invalid colour, which means no fill.
        object.fill = Color("fill", QColor());
        object.keepAspectRatio = Bool("keepAspectRatio", true);

        // readElementText moves to the end element, so every attribute must be read before this
        // line. Child elements inside the object are skipped and only its text is kept.
        const QString content = xml_.readElementText(QXmlStreamReader::SkipChildElements);
        if (type == ObjectType::Text) object.text = content;
        // Surrounding whitespace is trimmed before the base64 is decoded.
        if (type == ObjectType::Picture) object.picture = QByteArray::fromBase64(content.trimmed().toLatin1());
        return object;
    }

    QXmlStreamReader xml_;
    QString source_;
    bool empty_;
};

}  // namespace

ReportTemplate ReadTemplate(const QByteArray& xml, const QString& source) { return Reader(xml, source).Read(); }

QByteArray WriteTemplate(const ReportTemplate& report) {
    QByteArray out;
    Writer(out).Write(report);
    return out;
}

ReportTemplate LoadTemplateFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(Format("Não foi possível abrir o arquivo \"%s\".", S(fileName)));
    // The file name is the source named in error messages.
    return ReadTemplate(file.readAll(), fileName);
}

void SaveTemplateFile(const ReportTemplate& report, const QString& fileName) {
    QSaveFile file(fileName);
    // The steps short-circuit. If any of them fails, commit is not reached and the existing file
    // stays as it was. The message then carries QSaveFile's error text.
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteTemplate(report)) < 0 || !file.commit())
        throw Error(Format("Não foi possível gravar o arquivo \"%s\": %s", S(fileName), S(file.errorString())));
}

}  // namespace orvel::reports
