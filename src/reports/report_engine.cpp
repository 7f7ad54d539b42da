/*
 * Turns a report template into a PreparedReport of pages of draw records. Run copies the template,
 * builds a JavaScript engine whose prelude exposes the data set fields, variables and functions as
 * live getters, runs the template's script, and precompiles text parts, filters, sort keys, group
 * conditions and aggregates. Each pass prints titles, then each section's group headers, master
 * records and footers, then summaries. Every band is laid out through its events, stretched, and
 * split across pages. When TotalPages is needed for more than a plain mark, a first pass only
 * counts pages, then the model is restored and the final pass emits records.
 */
#include "reports/report_engine.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QJSEngine>
#include <QRegularExpression>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>

#include "reports/report_expression.h"
#include "reports/report_format.h"
#include "reports/report_script.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::reports {

namespace {

// A measured pixel is 1/kMeasureDpi inch of 25.4 mm, so a pixel length times this gives
// millimetres, and a millimetre length divided by it gives pixels.
constexpr double kPixelToMm = 25.4 / kMeasureDpi;
// Tolerance in millimetres for position comparisons, so that rounding neither pushes a band that
// exactly fits onto the next page nor marks an item as crossing a cut.
constexpr double kEpsilon = 1e-6;

// The values are the indices into kVariableNames and the numbers passed to __orvel.variable, so
// the two must stay in the same order.
enum Variable { kPage, kTotalPages, kLine, kDate, kTime };
const char* const kVariableNames[] = {"Page", "TotalPages", "Line", "Date", "Time"};

std::string S(const QString& text) { return text.toStdString(); }

// The name is compared case-sensitively with the five names in kVariableNames. Anything else gives
// -1 and is left to environment values or the script.
int BuiltInVariable(const QString& name) {
    for (int i = 0; i < 5; ++i)
        if (name == QLatin1String(kVariableNames[i])) return i;
    return -1;
}

// The run was stopped through the progress callback.
struct Stopped {};

// One expression part resolved at compile time to the cheapest way of getting its value: literal
// text, a direct field read, a built-in variable, an environment value, the TotalPages mark, or a
// JavaScript function for anything else. Only the members that belong to its kind are set.
struct Compiled {
    enum Kind { Literal, Field, Variable, Value, TotalPagesMark, Script } kind = Literal;
    QString text;  // the literal, or the expression as written
    int dataSet = -1;
    int field = -1;
    int variable = -1;
    QJSValue function;
};

// The running state of one aggregate call found in a text. Its index in aggregates_ is the number
// that __orvel.aggregate receives. An invalid minimum or maximum means no record has been seen
// yet.
struct Aggregate {
    QString function;
    Compiled argument;
    // Grows for every accumulated record whatever the function is, including records whose value
    // SUM could not read as a number.
    qlonglong count = 0;
    double sum = 0;
    QVariant minimum, maximum;

    void Reset() {
        count = 0;
        sum = 0;
        minimum = maximum = QVariant();
    }
};

// Per-object run state. The script can change an object's text and looks mid-run, so compiled
// parts are cached per text in compiledTexts and styles per look in looks, and the cached entry is
// reused when the object switches back.
struct ObjectState {
    ReportObject* object = nullptr;
    // The text that parts were compiled from. When object.text differs from it, EvaluateText swaps
    // in the parts for the new text.
    QString compiledFor;
    bool compiled = false;
    std::vector<Compiled> parts;
    QHash<QString, std::vector<Compiled>> compiledTexts;
    // Set by the wrapper's callback whenever the script touches the object, so that RefreshStyle
    // rebuilds the font and style only after such a change.
    bool styleDirty = true;
    uint16_t style = 0;
    QFont font;
    std::optional<QFontMetricsF> metrics;
    // The looks the script has given the object so far (a synthetic account
    // in bold, the next one not): switching back finds them here.
    struct Look {
        ReportFont font;
        Frame frame;
        QColor fill;
        HAlign hAlign;
        VAlign vAlign;
        bool keepAspectRatio;
        uint16_t style;
        QFont qfont;
        QFontMetricsF metrics;
    };
    std::vector<Look> looks;
    // Index into out_'s pictures, or -1 until the object is first laid out in this pass. It is
    // reset before the final pass because out_ is cleared then.
    int picture = -1;
    QJSValue event;
    QJSValue wrapper;
};

// Per-band run state. child is the band printed right after this one. dataSet, filter and sort are
// filled only for master data bands, and condition only for group headers.
struct BandState {
    Band* band = nullptr;
    std::vector<std::unique_ptr<ObjectState>> objects;
    BandState* child = nullptr;
    QJSValue event;
    QJSValue wrapper;
    ReportDataSet* dataSet = nullptr;
    std::optional<Compiled> filter;
    std::vector<Compiled> sort;
    std::optional<Compiled> condition;
    // Aggregates that add up this band's records, and those shown in this
    // band (or its children), which start again with it.
    std::vector<int> accumulates;
    // Aggregates reset by ResetShown when this band's group opens, or by StartPage when this band
    // is the page footer. This is what makes group and page totals start from zero.
    std::vector<int> shown;
};

// One master data band, the group headers before it, and the group footers after it. Footers pair
// with headers from the inside out. Example: with 2 headers and 3 footers, header 1 closes with
// footer 0, header 0 closes with footer 1, and footer 2 prints once after all records.
struct Section {
    std::vector<BandState*> headers;  // outermost first
    BandState* master = nullptr;
    std::vector<BandState*> footers;  // innermost first; beyond the headers: after all records
};

// One object placed within its band before the band's position on the page is known, with its text
// already broken into lines for its width.
struct LaidItem {
    RecordKind kind = RecordKind::Text;
    QRectF rect;  // millimetres from the band's top
    QStringList lines;
    uint16_t style = 0;
    int picture = -1;
    // True when the text holds the TotalPages mark character, so the draw record can have the
    // total filled in after all pages exist.
    bool totalPagesMark = false;
    // True when the text does not fit its rectangle, either because a line is too wide and
    // wrapping is off, or because there are more lines than the height holds.
    bool clip = false;
    bool stretch = false;
    double lineHeight = 0;  // millimetres: one line, and the gap between lines
    double leading = 0;
    // ShiftBelowStretched subtracts this from the bottom to find where the text ended as designed.
    double growth = 0;  // how much a stretching text grew
};

// height already includes any growth from stretching texts.
struct BandLayout {
    double height = 0;
    std::vector<LaidItem> items;
};

// Example: 3 lines of 4 mm with 0.5 mm leading give 12 + 1 + 2*kTextPaddingY. Zero lines still
// take the two paddings.
double TextHeight(int lines, double lineHeight, double leading) {
    if (lines <= 0) return 2 * kTextPaddingY;
    return lines * lineHeight + (lines - 1) * leading + 2 * kTextPaddingY;
}

// Decides filter results. A string is true when it is not empty, so the text "0" is true. A number
// is true when it is neither zero nor NaN. Any other type is first tried as a number and otherwise
// counts as true when it is valid.
bool Truthy(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr: return false;
    case QMetaType::Bool: return value.toBool();
    case QMetaType::QString: return !value.toString().isEmpty();
    default: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? number != 0 && !std::isnan(number) : value.isValid();
    }
    }
}


// Numbers compare numerically whatever their width, and two date-times compare chronologically.
// Any other pair, including a number against a string, compares the VariantText of each under the
// locale's collation.
int CompareValues(const QVariant& a, const QVariant& b) {
    if (IsNumberVariant(a) && IsNumberVariant(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::localeAwareCompare(VariantText(a), VariantText(b));
}

// Combines one horizontal and one vertical Qt alignment flag for the text's style.
int AlignmentOf(const ReportObject& object) {
    int flags = 0;
    switch (object.hAlign) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    }
    switch (object.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

// One preparation of a report. It works on its own copy of the template, because the script may
// change bands and objects, and it owns the JavaScript engine and every wrapper for the whole run.
// Prepare is called once.
class Run {
public:
    Run(const ReportTemplate& report, const ReportEnvironment& environment, PreparedReport& out,
        const PageProgress& progress)
        : source_(report),
          model_(report), environment_(environment), out_(out), progress_(progress), measureDevice_(1, 1, QImage::Format_RGB32) {
        // One inch is 0.0254 m, so this sets the image to kMeasureDpi. Fonts measured on it then
        // give pixels that kPixelToMm converts.
        const int dotsPerMeter = static_cast<int>(std::lround(kMeasureDpi / 0.0254));
        measureDevice_.setDotsPerMeterX(dotsPerMeter);
        measureDevice_.setDotsPerMeterY(dotsPerMeter);
        // Taken once, so Date and Time read the same on every page and in both passes. An invalid
        // environment time falls back to the clock.
        now_ = environment.now.isValid() ? environment.now : QDateTime::currentDateTime();
    }

    // Runs on unwinding too, so the data sets' row scopes are released even when a run throws or
    // is stopped.
    ~Run() {
        for (ReportDataSet* dataSet : environment_.dataSets) dataSet->EndRead();
    }

    // The order matters: the prelude must exist before SetUpBands evaluates the template's script.
    // Only Stopped is caught and turned into false; an Error from set-up or a pass reaches the
    // caller.
    bool Prepare() {
        out_.Clear();
        out_.name = model_.options.name;
        SetUpScript();
        SetUpBands();
        try {
            if (twoPasses_) {
                RunPass(false);
                // The first pass ends on the last page, so its page count is the total the final
                // pass reads through TotalPages.
                totalPages_ = page_;
            }
            RunPass(true);
        } catch (const Stopped&) {
            return false;
        }
        // Set only after the final pass has finished; a stopped run leaves it unset.
        out_.complete = true;
        return true;
    }

private:
    // ------------------------------------------------------------- set-up

    void SetUpScript() {
        // Lets scripts use console for logging.
        js_.installExtensions(QJSEngine::ConsoleExtension);
        ScriptBridge::Hooks hooks;
        // The bridge calls these hooks from script. Each one reads live state, so a field hook
        // answers for whatever record the data set is on at the moment of the call.
        hooks.field = [this](int d, int f) { return environment_.dataSets.at(static_cast<size_t>(d))->Value(f); };
        hooks.variable = [this](int v) { return VariableValue(v); };
        hooks.value = environment_.getValue;
        hooks.call = environment_.userFunction;
        hooks.aggregate = [this](int a) { return AggregateValue(aggregates_.at(static_cast<size_t>(a))); };
        bridge_ = std::make_unique<ScriptBridge>(js_, std::move(hooks));
        // The bridge belongs to bridge_, so the JavaScript garbage collector must not delete it.
        QJSEngine::setObjectOwnership(bridge_.get(), QJSEngine::CppOwnership);
        js_.globalObject().setProperty(QStringLiteral("__orvel"), js_.newQObject(bridge_.get()));

        // An immediately called function receives the global object and defines the globals as
        // getters. Each read therefore calls back into C++ and sees the current record, page or
        // value, not a copy taken at set-up.
        QString prelude = QStringLiteral(
            "(function(g) {\n"
            "  function def(o, n, get) { Object.defineProperty(o, n, {get: get, enumerable: true, configurable: true}); }\n"
            "  function field(d, f) { return function() { return __orvel.field(d, f); }; }\n"
            "  function variable(v) { return function() { return __orvel.variable(v); }; }\n"
            "  function value(n) { return function() { return __orvel.value(n); }; }\n"
            "  function call(n) { return function() { return __orvel.call(n, Array.prototype.slice.call(arguments)); }; }\n");
        for (size_t d = 0; d < environment_.dataSets.size(); ++d) {
            ReportDataSet* dataSet = environment_.dataSets[d];
            // Each data set becomes a global object named by its UserName, with one getter per
            // field. Example: field 2 of data set 0 becomes a getter that calls __orvel.field(0,
            // 2), and these indices match hooks.field and FieldNames.
            prelude += QStringLiteral("  g.%1 = {};\n").arg(dataSet->UserName());
            const QStringList fields = dataSet->FieldNames();
            for (int f = 0; f < fields.size(); ++f)
                prelude += QStringLiteral("  def(g.%1, '%2', field(%3, %4));\n").arg(dataSet->UserName(), fields[f]).arg(d).arg(f);
        }
        // Date and Time are written into expressions as calls (the names stay
        // JavaScript's own Date for "new Date()").
        for (int v : {kPage, kTotalPages, kLine})
            prelude += QStringLiteral("  def(g, '%1', variable(%2));\n").arg(QLatin1String(kVariableNames[v])).arg(v);
        // Environment variables become getters that call getValue by name, and environment
        // functions become functions that forward their arguments as an array.
        for (const QString& name : environment_.variables)
            prelude += QStringLiteral("  def(g, '%1', value('%1'));\n").arg(name);
        for (const QString& name : environment_.functions)
            prelude += QStringLiteral("  g.%1 = call('%1');\n").arg(name);
        prelude += QStringLiteral("})(this);\n");
        // Evaluated before the template's script, so the script can already use these names.
        const QJSValue result = js_.evaluate(prelude, QStringLiteral("prelude"));
        // A prelude error is not the template's fault, so it is reported as an internal error.
        if (result.isError()) throw Error("Erro interno do gerador de relatórios: " + S(result.toString()));
    }

    // Date and Time are not defined as globals, since that would hide JavaScript's Date. Instead
    // each bare identifier is rewritten into a bridge call, and the callback's empty answer leaves
    // every other name unchanged.
    QString WithVariables(const QString& code) const {
        return ReplaceIdentifiers(code, [](const QString& name) {
            if (name == QLatin1String("Date")) return QStringLiteral("__orvel.variable(%1)").arg(kDate);
            if (name == QLatin1String("Time")) return QStringLiteral("__orvel.variable(%1)").arg(kTime);
            return QString();
        });
    }

    void SetUpBands() {
        // Which names are data bands (for the aggregates' band argument).
        for (Band& band : model_.bands) {
            // The states point into model_.bands and their objects. RestoreModel keeps those
            // addresses fixed so the pointers stay valid across passes.
            auto state = std::make_unique<BandState>();
            state->band = &band;
            for (ReportObject& object : band.objects) {
                auto objectState = std::make_unique<ObjectState>();
                objectState->object = &object;
                state->objects.push_back(std::move(objectState));
            }
            bands_.push_back(std::move(state));
        }
        // Must run before any compiling, because Compile reads twoPasses_ to decide whether
        // TotalPages may become a mark.
        DecideTotalPages();

        // The script, then the names of bands and objects (which the script
        // reaches as globals), then the events.
        if (!model_.script.trimmed().isEmpty()) {
            // The script's errors report their line number. It runs before bands and objects are
            // published, so its own globals keep their names.
            const QJSValue result = js_.evaluate(WithVariables(model_.script), QStringLiteral("script"));
            if (result.isError())
                throw Error(Format("Erro no script do relatório, linha %d: %s",
                                   result.property(QStringLiteral("lineNumber")).toInt(), S(result.toString())));
        }
        QJSValue global = js_.globalObject();
        // Publish skips names the global already has, so script or prelude globals and earlier
        // bands or objects win over later ones with the same name.
        for (auto& state : bands_) {
            state->wrapper = Wrap(state->band, nullptr, nullptr);
            Publish(global, state->band->name, state->wrapper);
            for (auto& objectState : state->objects) {
                ObjectState* raw = objectState.get();
                objectState->wrapper = Wrap(state->band, objectState->object, raw);
                Publish(global, objectState->object->name, objectState->wrapper);
            }
        }
        // Events are resolved after the script has run, because they name functions the script
        // defines.
        for (auto& state : bands_) {
            state->event = EventFunction(state->band->onBeforePrint, state->band->name);
            for (auto& objectState : state->objects)
                objectState->event = EventFunction(objectState->object->onBeforePrint, objectState->object->name);
        }

        // Children and sections.
        for (auto& state : bands_) {
            // A missing child band is an error rather than being ignored.
            const Band& band = *state->band;
            if (!band.child.isEmpty()) {
                state->child = FindBandState(band.child);
                if (!state->child)
                    throw Error(Format("A banda %s tem como filha a banda \"%s\", que não existe.", S(band.name),
                                       S(band.child)));
            }
        }
        // Walks each child chain. Meeting a band twice means a loop, which would make PrintBand
        // and PlaceBand recurse forever.
        for (auto& state : bands_) {
            std::set<BandState*> seen{state.get()};
            for (BandState* child = state->child; child; child = child->child)
                if (!seen.insert(child).second)
                    throw Error(Format("A banda %s volta a si mesma pelas bandas filhas.", S(state->band->name)));
        }
        // Bands are classified in template order. Group headers gather until the next master data
        // band takes them, and group footers join the most recent section. Footers that come
        // before any master band are dropped, and only the first page footer is used.
        std::vector<BandState*> pendingHeaders;
        Section* last = nullptr;
        for (auto& state : bands_) {
            switch (state->band->type) {
            case BandType::ReportTitle: titles_.push_back(state.get()); break;
            case BandType::PageHeader: pageHeaders_.push_back(state.get()); break;
            case BandType::ColumnHeader: columnHeaders_.push_back(state.get()); break;
            case BandType::PageFooter:
                if (!pageFooter_) pageFooter_ = state.get();
                break;
            case BandType::ReportSummary: summaries_.push_back(state.get()); break;
            case BandType::Child: break;
            case BandType::GroupHeader: pendingHeaders.push_back(state.get()); break;
            case BandType::MasterData:
                sections_.push_back({pendingHeaders, state.get(), {}});
                pendingHeaders.clear();
                last = &sections_.back();
                break;
            case BandType::GroupFooter:
                if (last) last->footers.push_back(state.get());
                break;
            }
        }
        // Sections are set up before aggregates, because DefaultAggregateBand searches sections_.
        for (Section& section : sections_) SetUpSection(section);
        // Aggregates are compiled last, because they need the sections and the child links.
        for (auto& state : bands_) CompileAggregatesOf(*state);
    }

    // Only names that are valid JavaScript identifiers and not yet on the global become globals.
    void Publish(QJSValue& global, const QString& name, const QJSValue& wrapper) {
        static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
        if (name.isEmpty() || !identifier.match(name).hasMatch() || global.hasOwnProperty(name)) return;
        global.setProperty(name, wrapper);
    }

    // Wraps a band or an object for the script. The callback marks the object's style dirty when
    // the script changes it; band wrappers pass a null state, so for them it does nothing.
    // wrappers_ keeps the wrapper alive, since the engine does not own it.
    QJSValue Wrap(Band* band, ReportObject* object, ObjectState* state) {
        auto wrapper = std::make_unique<ScriptObject>(band, object, [state] {
            if (state) state->styleDirty = true;
        });
        QJSEngine::setObjectOwnership(wrapper.get(), QJSEngine::CppOwnership);
        QJSValue value = js_.newQObject(wrapper.get());
        wrappers_.push_back(std::move(wrapper));
        return value;
    }

    // An empty name gives an undefined value, which RunEvent skips. Otherwise the name must be a
    // callable global, or set-up fails.
    QJSValue EventFunction(const QString& name, const QString& owner) {
        if (name.trimmed().isEmpty()) return {};
        QJSValue function = js_.globalObject().property(name.trimmed());
        if (!function.isCallable())
            throw Error(Format("O evento de %s chama a função %s, que não existe no script.", S(owner), S(name)));
        return function;
    }

    // Matched case-insensitively; the first band in template order wins.
    BandState* FindBandState(const QString& name) {
        for (auto& state : bands_)
            if (state->band->name.compare(name, Qt::CaseInsensitive) == 0) return state.get();
        return nullptr;
    }

    int FindDataSet(const QString& name) const {
        for (size_t d = 0; d < environment_.dataSets.size(); ++d)
            if (environment_.dataSets[d]->UserName().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(d);
        return -1;
    }

    // A master band with no data set name gets no data set and prints its rowCount records, as
    // Records shows.
    void SetUpSection(Section& section) {
        BandState& master = *section.master;
        const Band& band = *master.band;
        if (!band.dataSet.isEmpty()) {
            const int index = FindDataSet(band.dataSet);
            if (index < 0)
                throw Error(Format("A banda %s usa o conjunto de dados \"%s\", que não existe.", S(band.name),
                                   S(band.dataSet)));
            master.dataSet = environment_.dataSets[static_cast<size_t>(index)];
        }
        if (!band.filter.trimmed().isEmpty()) master.filter = Compile(band.filter, band.name, false);
        // Example: "a; b" gives two keys, compared in order. Empty pieces between semicolons are
        // skipped.
        for (const QString& key : band.sort.split(';', Qt::SkipEmptyParts))
            if (!key.trimmed().isEmpty()) master.sort.push_back(Compile(key.trimmed(), band.name, false));
        for (BandState* header : section.headers)
            if (!header->band->condition.trimmed().isEmpty())
                header->condition = Compile(header->band->condition, header->band->name, false);
    }

    // The TotalPages mark serves texts that write the total as it is in an
    // object that does not stretch; any other use needs the total before the
    // pages are made, from a first pass.
    void DecideTotalPages() {
        // Two passes are needed if TotalPages appears in the script, in any band's filter, sort or
        // condition, or in any text part other than a bare TotalPages in a non-stretching text.
        // Example: TotalPages alone in a fixed text can use the mark, but TotalPages - 1 forces a
        // first pass.
        const QString name = QLatin1String(kVariableNames[kTotalPages]);
        if (UsesIdentifier(model_.script, name)) twoPasses_ = true;
        for (const Band& band : model_.bands) {
            for (const QString& code : {band.filter, band.sort, band.condition})
                if (UsesIdentifier(code, name)) twoPasses_ = true;
            for (const ReportObject& object : band.objects) {
                if (object.type != ObjectType::Text || !object.allowExpressions) continue;
                for (const TextPart& part : SplitTextParts(object.text)) {
                    if (!part.expression || !UsesIdentifier(part.expression ? part.text : QString(), name)) continue;
                    const SimpleExpression simple = ClassifyExpression(part.text);
                    if (object.stretch || simple.kind != SimpleExpression::Variable) twoPasses_ = true;
                }
            }
        }
    }

    // ------------------------------------------------------------- compiling

    // The band an aggregate adds up when its call names none: the section's
    // data band for group bands, the first data band elsewhere.
    BandState* DefaultAggregateBand(const BandState& shownIn) {
        // Example: when the aggregate's text is in a group footer, or in a child of that footer,
        // the section's master band is used.
        for (const Section& section : sections_) {
            for (BandState* band : section.headers)
                if (OwnsBand(band, &shownIn)) return section.master;
            for (BandState* band : section.footers)
                if (OwnsBand(band, &shownIn)) return section.master;
        }
        // Returns null when the report has no data band, and WithAggregates then reports it.
        return sections_.empty() ? nullptr : sections_.front().master;
    }

    // Whether `band` is `owner` or one of its children.
    static bool OwnsBand(const BandState* owner, const BandState* band) {
        // Follows the child chain from owner. A band owns itself.
        for (const BandState* b = owner; b; b = b->child)
            if (b == band) return true;
        return false;
    }

    // The band whose aggregates start again with `band`: the band itself, or
    // the band it is a child of.
    BandState* AggregateOwner(BandState* band) {
        // The first non-Child band whose chain reaches this band, so a child band's totals reset
        // together with its parent's group.
        for (auto& state : bands_)
            if (state.get() != band && state->band->type != BandType::Child && OwnsBand(state.get(), band))
                return state.get();
        return band;
    }

    // Compiled once at set-up with the band given, so each aggregate call is registered only once.
    // The result is cached under the designed text, so the final pass reuses the same aggregate
    // indices after RestoreModel.
    void CompileAggregatesOf(BandState& state) {
        for (auto& objectState : state.objects) {
            ReportObject& object = *objectState->object;
            if (object.type != ObjectType::Text || !object.allowExpressions) continue;
            // Aggregates are compiled once, with the text as designed.
            objectState->parts = CompileText(object.text, object.name, &state, object.stretch);
            objectState->compiledFor = object.text;
            objectState->compiled = true;
            objectState->compiledTexts.insert(object.text, objectState->parts);
        }
    }

    // The mark is allowed only for non-stretching texts in one-pass runs, matching
    // DecideTotalPages. Texts the script sets later are compiled here with a null band, so any
    // aggregate calls in them are not rewritten.
    std::vector<Compiled> CompileText(const QString& text, const QString& owner, BandState* band, bool stretch) {
        std::vector<Compiled> parts;
        for (const TextPart& part : SplitTextParts(text)) {
            if (!part.expression) {
                Compiled literal;
                literal.text = part.text;
                parts.push_back(literal);
                continue;
            }
            QString expression = part.text;
            if (band) expression = WithAggregates(expression, owner, *band);
            parts.push_back(Compile(expression, owner, !stretch && !twoPasses_));
        }
        return parts;
    }

    // Replaces each aggregate call with __orvel.aggregate(i). The aggregate adds up the target
    // master band's records and is reset with the owner of the band that shows it. Example:
    // "SUM(x) / 2", with a call at 0 of length 6, becomes "__orvel.aggregate(0) / 2".
    QString WithAggregates(const QString& expression, const QString& owner, BandState& band) {
        const auto isBand = [this](const QString& name) {
            const BandState* state = FindBandState(name);
            return state && state->band->type == BandType::MasterData;
        };
        const std::vector<AggregateCall> calls = FindAggregateCalls(expression, isBand);
        if (calls.empty()) return expression;
        QString out;
        int copied = 0;
        for (const AggregateCall& call : calls) {
            BandState* target = call.band.isEmpty() ? DefaultAggregateBand(band) : FindBandState(call.band);
            if (!target)
                throw Error(Format("A expressão \"%s\" de %s soma os registros de uma banda de dados, mas o relatório não tem nenhuma.",
                                   S(expression), S(owner)));
            Aggregate aggregate;
            aggregate.function = call.function;
            // COUNT needs no argument. The others compile their argument without the mark, since
            // it is evaluated per record.
            if (call.function != QLatin1String("COUNT")) {
                if (call.argument.isEmpty())
                    throw Error(Format("A função %s de %s precisa de uma expressão.", S(call.function), S(owner)));
                aggregate.argument = Compile(call.argument, owner, false);
            }
            const int index = static_cast<int>(aggregates_.size());
            aggregates_.push_back(aggregate);
            target->accumulates.push_back(index);
            AggregateOwner(&band)->shown.push_back(index);
            out += expression.mid(copied, call.start - copied);
            out += QStringLiteral("__orvel.aggregate(%1)").arg(index);
            copied = call.start + call.length;
        }
        return out + expression.mid(copied);
    }

    // The cheap kinds are tried first. A DataSet.Field expression whose data set is known becomes
    // a direct read, and an unknown field there is an error. An unknown data set falls through to
    // the script. A bare variable becomes the TotalPages mark when allowed, then a built-in, then
    // an environment value.
    Compiled Compile(const QString& expression, const QString& owner, bool totalPagesMark) {
        Compiled compiled;
        compiled.text = expression;
        const SimpleExpression simple = ClassifyExpression(expression);
        if (simple.kind == SimpleExpression::Field) {
            const int dataSet = FindDataSet(simple.first);
            if (dataSet >= 0) {
                const int field = environment_.dataSets[static_cast<size_t>(dataSet)]->FieldIndex(simple.second);
                if (field < 0)
                    throw Error(Format("O campo \"%s\" não existe no conjunto de dados %s (%s).", S(simple.second),
                                       S(simple.first), S(owner)));
                compiled.kind = Compiled::Field;
                compiled.dataSet = dataSet;
                compiled.field = field;
                return compiled;
            }
        } else if (simple.kind == SimpleExpression::Variable) {
            const int variable = BuiltInVariable(simple.first);
            if (variable == kTotalPages && totalPagesMark) {
                compiled.kind = Compiled::TotalPagesMark;
                return compiled;
            }
            if (variable >= 0) {
                compiled.kind = Compiled::Variable;
                compiled.variable = variable;
                return compiled;
            }
            if (environment_.variables.contains(simple.first) && environment_.getValue) {
                compiled.kind = Compiled::Value;
                return compiled;
            }
        }
        compiled.kind = Compiled::Script;
        // Wrapped in a function so it is evaluated afresh on each call. The newline before the
        // closing parenthesis keeps a trailing // comment in the expression from swallowing it.
        const QString source = QStringLiteral("(function() { return (%1\n); })").arg(WithVariables(expression));
        compiled.function = js_.evaluate(source, owner);
        if (compiled.function.isError() || !compiled.function.isCallable())
            throw Error(Format("Erro na expressão \"%s\" de %s: %s", S(expression), S(owner),
                               S(compiled.function.toString())));
        return compiled;
    }

    // ------------------------------------------------------------- values

    QVariant VariableValue(int variable) const {
        // Date is today at midnight, which VariantText prints as a date only. Time is the full run
        // time.
        switch (variable) {
        case kPage: return static_cast<qlonglong>(page_);
        case kTotalPages: return static_cast<qlonglong>(totalPages_);
        case kLine: return static_cast<qlonglong>(line_);
        case kDate: return QDateTime(now_.date(), QTime(0, 0));
        case kTime: return now_;
        default: return {};
        }
    }

    QVariant AggregateValue(const Aggregate& aggregate) const {
        // MIN and MAX answer an invalid variant before any record has been seen. Any function
        // other than COUNT, SUM or MIN answers the maximum.
        if (aggregate.function == QLatin1String("COUNT")) return aggregate.count;
        if (aggregate.function == QLatin1String("SUM")) return aggregate.sum;
        return aggregate.function == QLatin1String("MIN") ? aggregate.minimum : aggregate.maximum;
    }

    // Script functions take no arguments. They read data through the live globals, so their result
    // follows the current record.
    QVariant Evaluate(const Compiled& compiled, const QString& owner) {
        switch (compiled.kind) {
        case Compiled::Literal: return compiled.text;
        case Compiled::Field:
            return environment_.dataSets[static_cast<size_t>(compiled.dataSet)]->Value(compiled.field);
        case Compiled::Variable: return VariableValue(compiled.variable);
        case Compiled::TotalPagesMark: return static_cast<qlonglong>(totalPages_);
        case Compiled::Value: return environment_.getValue(compiled.text.trimmed());
        case Compiled::Script: {
            const QJSValue result = compiled.function.call();
            if (result.isError())
                throw Error(Format("Erro na expressão \"%s\" de %s: %s", S(compiled.text), S(owner), S(result.toString())));
            return result.toVariant();
        }
        }
        return {};
    }

    // The text of an expression part as a text object writes it.
    QString Display(const Compiled& compiled, const QString& displayFormat, const QString& owner) {
        // With no display format, a field uses its data set's own display text (masks, a memo's
        // whole text) and Time prints the clock only. Everything else goes through
        // FormatDisplayValue.
        if (displayFormat.isEmpty()) {
            if (compiled.kind == Compiled::Field)
                return environment_.dataSets[static_cast<size_t>(compiled.dataSet)]->DisplayText(compiled.field);
            if (compiled.kind == Compiled::Variable && compiled.variable == kTime)
                return now_.time().toString(QStringLiteral("hh:mm:ss"));
        }
        return FormatDisplayValue(Evaluate(compiled, owner), displayFormat);
    }

    // totalPagesMark is only ever set to true here, so the caller must start it false. A text
    // without expressions is returned unchanged.
    QString EvaluateText(ObjectState& state, bool& totalPagesMark) {
        ReportObject& object = *state.object;
        if (!object.allowExpressions) return object.text;
        // Recompiles only when the script has changed the text, and each distinct text is compiled
        // just once.
        if (!state.compiled || object.text != state.compiledFor) {
            auto found = state.compiledTexts.find(object.text);
            if (found == state.compiledTexts.end())
                found = state.compiledTexts.insert(object.text, CompileText(object.text, object.name, nullptr, object.stretch));
            state.parts = found.value();
            state.compiledFor = object.text;
            state.compiled = true;
        }
        QString text;
        for (const Compiled& part : state.parts) {
            if (part.kind == Compiled::Literal) {
                text += part.text;
            } else if (part.kind == Compiled::TotalPagesMark) {
                text += QChar(PreparedReport::kTotalPagesMark);
                totalPagesMark = true;
            } else {
                text += Display(part, object.displayFormat, object.name);
            }
        }
        return text;
    }

    // An undefined event means the object or band has none. The event receives the wrapper as its
    // only argument, and an error aborts the run with the script's line number.
    void RunEvent(const QJSValue& event, const QJSValue& sender, const QString& owner) {
        if (event.isUndefined()) return;
        const QJSValue result = QJSValue(event).call({sender});
        if (result.isError())
            throw Error(Format("Erro no evento de %s, linha %d: %s", S(owner),
                               result.property(QStringLiteral("lineNumber")).toInt(), S(result.toString())));
    }

    // ------------------------------------------------------------- layout

    void RefreshStyle(ObjectState& state) {
        // Reuses an earlier look with the same font, frame, fill, alignment and aspect setting.
        // Switching back and forth between a few looks then adds no new style for each record.
        if (!state.styleDirty) return;
        state.styleDirty = false;
        const ReportObject& object = *state.object;
        for (const ObjectState::Look& look : state.looks) {
            if (look.font == object.font && look.frame == object.frame && look.fill == object.fill &&
                look.hAlign == object.hAlign && look.vAlign == object.vAlign && look.keepAspectRatio == object.keepAspectRatio) {
                state.style = look.style;
                state.font = look.qfont;
                state.metrics.emplace(look.metrics);
                return;
            }
        }
        state.font = MakeFont(object.font);
        state.metrics.emplace(state.font, &measureDevice_);
        RecordStyle style;
        switch (object.type) {
        case ObjectType::Text:
            style.font = state.font;
            style.textColor = object.font.color;
            style.alignment = AlignmentOf(object);
            style.frame = object.frame;
            style.fill = object.fill;
            break;
        case ObjectType::Rectangle:
            style.frame = object.frame;
            style.fill = object.fill;
            break;
        case ObjectType::Line: style.frame = object.frame; break;
        case ObjectType::Picture: style.keepAspectRatio = object.keepAspectRatio; break;
        }
        // The style index is stored with the look, so that reusing the look reuses the same
        // prepared style.
        state.style = out_.AddStyle(style);
        state.looks.push_back({object.font, object.frame, object.fill, object.hAlign, object.vAlign,
                               object.keepAspectRatio, state.style, state.font, *state.metrics});
    }

    // Carriage returns are dropped and the text is split into paragraphs at \n. A paragraph that
    // fits is kept whole, and an empty one still gives an empty line. Without wrapping, a too-wide
    // paragraph is kept whole and flagged. Otherwise QTextLayout breaks it at word boundaries, or
    // anywhere if a word is too long, and trailing spaces are trimmed from each line.
    QStringList BreakLines(const QString& text, const ObjectState& state, double widthMm, bool wrap, bool& tooWide) {
        QString plain = text;
        plain.remove('\r');
        const QStringList paragraphs = plain.split('\n');
        // The millimetre width is turned into measuring pixels, and a negative width counts as
        // zero.
        const double width = std::max(widthMm, 0.0) / kPixelToMm;
        const QFontMetricsF& metrics = *state.metrics;
        QStringList lines;
        for (const QString& paragraph : paragraphs) {
            if (metrics.horizontalAdvance(paragraph) <= width) {
                lines << paragraph;
                continue;
            }
            if (!wrap) {
                tooWide = true;
                lines << paragraph;
                continue;
            }
            QTextLayout layout(paragraph, state.font, &measureDevice_);
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            // Each new line gets the full width. createLine answers an invalid line once the
            // paragraph is used up.
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                QString piece = paragraph.mid(line.textStart(), line.textLength());
                while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
                lines << piece;
            }
            layout.endLayout();
        }
        return lines;
    }

    // Runs the band's events and lays out its objects; nothing when the
    // band is hidden.
    std::optional<BandLayout> Layout(BandState& state) {
        // The band's event runs before the visibility check, so the event can hide the band. Each
        // object's event runs even in the first pass, since the script may depend on it.
        Band& band = *state.band;
        RunEvent(state.event, state.wrapper, band.name);
        if (!band.visible) return std::nullopt;
        BandLayout layout;
        for (auto& objectState : state.objects) {
            ReportObject& object = *objectState->object;
            RunEvent(objectState->event, objectState->wrapper, object.name);
            if (!object.visible) continue;
            // Only stretching texts change the layout; a first pass, which only
            // counts pages, skips the rest.
            if (!final_ && !(object.type == ObjectType::Text && object.stretch)) continue;
            RefreshStyle(*objectState);
            LaidItem item;
            item.rect = object.bounds;
            item.style = objectState->style;
            switch (object.type) {
            case ObjectType::Text: {
                item.kind = RecordKind::Text;
                // Sets item.totalPagesMark when the text holds the mark.
                const QString text = EvaluateText(*objectState, item.totalPagesMark);
                bool tooWide = false;
                // Lines are broken to the width inside the horizontal padding on both sides.
                item.lines = BreakLines(text, *objectState, object.bounds.width() - 2 * kTextPaddingX, object.wordWrap,
                                        tooWide);
                const QFontMetricsF& metrics = *objectState->metrics;
                // A line's height is ascent plus descent, and leading is the gap between lines;
                // both are converted to millimetres.
                item.lineHeight = (metrics.ascent() + metrics.descent()) * kPixelToMm;
                item.leading = metrics.leading() * kPixelToMm;
                item.stretch = object.stretch;
                const double needed = TextHeight(static_cast<int>(item.lines.size()), item.lineHeight, item.leading);
                // Stretching only ever grows a text; a text that needs less room keeps its
                // designed height.
                if (object.stretch && needed > item.rect.height()) {
                    item.growth = needed - object.bounds.height();
                    item.rect.setHeight(needed);
                }
                // The 0.01 mm allowance keeps rounding from clipping a text that fits exactly.
                item.clip = tooWide || needed > item.rect.height() + 0.01;
                break;
            }
            case ObjectType::Line: item.kind = RecordKind::Line; break;
            case ObjectType::Rectangle: item.kind = RecordKind::Rectangle; break;
            case ObjectType::Picture:
                item.kind = RecordKind::Picture;
                // Each picture is decoded and added to out_ once per pass, then shared by every
                // record that shows it.
                if (objectState->picture < 0) objectState->picture = out_.AddPicture(QImage::fromData(object.picture));
                item.picture = objectState->picture;
                break;
            }
            layout.items.push_back(std::move(item));
        }
        // The band grows by as much as its stretched texts push its lowest item down.
        layout.height = band.height + ShiftBelowStretched(layout.items);
        return layout;
    }

    // Objects below a text that grew move down with it (by the most that any
    // text above them grew, counting what moved that text); answers how much
    // the band grows.
    static double ShiftBelowStretched(std::vector<LaidItem>& items) {
        std::vector<size_t> order(items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return items[a].rect.top() < items[b].rect.top(); });
        std::vector<double> designBottom(items.size()), shift(items.size(), 0);
        for (size_t i = 0; i < items.size(); ++i) designBottom[i] = items[i].rect.bottom() - items[i].growth;
        double growth = 0;
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t j = order[k];
            for (size_t m = 0; m < k; ++m) {
                const size_t i = order[m];
                if (items[i].growth > 0 && designBottom[i] <= items[j].rect.top() + kEpsilon)
                    shift[j] = std::max(shift[j], shift[i] + items[i].growth);
            }
            growth = std::max(growth, shift[j] + items[j].growth);
        }
        for (size_t i = 0; i < items.size(); ++i) items[i].rect.translate(0, shift[i]);
        return growth;
    }

    // Cuts a band taller than what is left of the page at `available`: the
    // texts that cross the cut keep the lines that fit, the rest goes on.
    std::pair<BandLayout, BandLayout> Split(const BandLayout& layout, double available) {
        // Items wholly above the cut stay on this page, and items wholly below move up into the
        // rest. Items that cross the cut are split.
        BandLayout first, rest;
        first.height = available;
        rest.height = layout.height - available;
        for (const LaidItem& item : layout.items) {
            if (item.rect.bottom() <= available + kEpsilon) {
                first.items.push_back(item);
                continue;
            }
            if (item.rect.top() >= available - kEpsilon) {
                LaidItem moved = item;
                moved.rect.translate(0, -available);
                rest.items.push_back(std::move(moved));
                continue;
            }
            LaidItem head = item, tail = item;
            head.rect.setBottom(available);
            tail.rect = QRectF(item.rect.left(), 0, item.rect.width(), item.rect.bottom() - available);
            if (item.kind == RecordKind::Text && !item.lines.isEmpty()) {
                const double room = available - item.rect.top() - kTextPaddingY;
                // Every line after the first also takes a leading. Example: 10 mm of room, 4 mm
                // lines and 1 mm leading give floor(11/5) = 2 lines, which use 9 mm.
                int fit = static_cast<int>(std::floor((room + item.leading + kEpsilon) / (item.lineHeight + item.leading)));
                fit = std::clamp(fit, 0, static_cast<int>(item.lines.size()));
                // A line taller than a whole page is cut rather than carried
                // from page to page for ever.
                if (fit == 0 && PageBodyEmpty() && item.rect.top() <= kEpsilon) fit = 1;
                head.lines = item.lines.mid(0, fit);
                tail.lines = item.lines.mid(fit);
                // A stretching text's tail shrinks to its remaining lines; a fixed text keeps the
                // rest of its rectangle.
                if (item.stretch)
                    tail.rect.setHeight(TextHeight(static_cast<int>(tail.lines.size()), item.lineHeight, item.leading));
                // An empty head or tail is dropped, so no empty text box is drawn.
                if (fit > 0) first.items.push_back(std::move(head));
                if (!tail.lines.isEmpty()) rest.items.push_back(std::move(tail));
                continue;
            }
            first.items.push_back(std::move(head));
            // A picture is drawn only in its head part on the first page; other shapes continue
            // below the cut.
            if (item.kind != RecordKind::Picture) rest.items.push_back(std::move(tail));
        }
        // The rest is at least the band's remaining height, and taller if a text tail now reaches
        // further.
        for (const LaidItem& item : rest.items) rest.height = std::max(rest.height, item.rect.bottom());
        return {std::move(first), std::move(rest)};
    }

    void Emit(const BandLayout& layout, double y) {
        // The counting pass places nothing; it only moves curY_ and counts pages.
        if (!final_) return;
        PreparedPage& page = out_.pages.back();
        const PageSettings& settings = model_.page;
        for (const LaidItem& item : layout.items) {
            DrawRecord record;
            // Positions become page coordinates: the margins plus the band's place on the page
            // plus the item's place in the band.
            record.left = static_cast<float>(settings.leftMargin + item.rect.left());
            record.top = static_cast<float>(settings.topMargin + y + item.rect.top());
            record.width = static_cast<float>(item.rect.width());
            record.height = static_cast<float>(item.rect.height());
            record.kind = item.kind;
            record.style = item.style;
            record.picture = item.picture;
            record.totalPagesMark = item.totalPagesMark;
            record.clip = item.clip;
            if (item.kind == RecordKind::Text) record.text = item.lines.join('\n');
            page.records.push_back(std::move(record));
        }
    }

    // ------------------------------------------------------------- pages

    void StartPage() {
        // Pages are counted in both passes but only made in the final one.
        ++page_;
        if (final_) {
            out_.pages.emplace_back();
            out_.pages.back().width = model_.page.width;
            out_.pages.back().height = model_.page.height;
        }
        curY_ = 0;
        bodyTop_ = 0;
        if (pageFooter_) {
            // Page totals shown in the page footer start again on each page.
            for (int index : pageFooter_->shown) aggregates_[static_cast<size_t>(index)].Reset();
        }
        // Only a visible page footer reserves room, and it reserves its designed height.
        bottom_ = model_.page.PrintableHeight() - (pageFooter_ && pageFooter_->band->visible ? pageFooter_->band->height : 0);
        // Page headers skip the first page unless they are marked to print on it. Column headers
        // print on every page.
        for (BandState* header : pageHeaders_)
            if (page_ > 1 || header->band->printOnFirstPage) PlaceBand(*header);
        for (BandState* header : columnHeaders_) PlaceBand(*header);
        // Space below this point is the page body; PageBodyEmpty measures from here.
        bodyTop_ = curY_;
    }

    void EndPage() {
        if (pageFooter_) {
            // The footer is laid out at its own laid-out height and placed so that it ends exactly
            // at the bottom of the printable area.
            if (auto layout = Layout(*pageFooter_)) Emit(*layout, model_.page.PrintableHeight() - layout->height);
        }
        // Reports progress after each page and says whether the pass is only counting. A false
        // answer aborts the run through Stopped.
        if (progress_ && !progress_(page_, !final_)) throw Stopped{};
    }

    void NewPage() {
        EndPage();
        StartPage();
    }

    // Page and column headers: where they fall, without page breaks.
    void PlaceBand(BandState& state) {
        // Headers have no page-break checks. A hidden band is skipped, but its children are still
        // placed.
        for (BandState* band = &state; band; band = band->child) {
            auto layout = Layout(*band);
            if (!layout) continue;
            Emit(*layout, curY_);
            curY_ += layout->height;
        }
    }

    bool PageBodyEmpty() const { return curY_ <= bodyTop_ + kEpsilon; }

    // Prints a band (and its children) where the page has got to. keepWith:
    // the room the next band needs on the same page (a group header's first
    // record).
    bool PrintBand(BandState& state, double keepWith = 0) {
        std::optional<BandLayout> layout = Layout(state);
        if (!layout) {
            // A hidden band's child still follows it: chains of optional
            // sections hide each band on its own.
            if (state.child) PrintBand(*state.child);
            return false;
        }
        if (state.band->startNewPage && !PageBodyEmpty()) NewPage();
        if (curY_ + layout->height + keepWith > bottom_ + kEpsilon && !PageBodyEmpty()) NewPage();
        while (curY_ + layout->height > bottom_ + kEpsilon) {
            const double available = bottom_ - curY_;
            // With less than 1 mm of room below the headers, no split could make progress.
            if (available < 1)
                throw Error(Format("A banda %s não cabe na página: os cabeçalhos e o rodapé ocupam a página inteira.",
                                   S(state.band->name)));
            auto [first, rest] = Split(*layout, available);
            Emit(first, curY_);
            NewPage();
            *layout = std::move(rest);
        }
        Emit(*layout, curY_);
        curY_ += layout->height;
        // The child follows without keepWith and may land on the next page.
        if (state.child) PrintBand(*state.child);
        return true;
    }

    void Accumulate(BandState& band) {
        // Runs after each printed record, so every argument is evaluated on that record.
        for (int index : band.accumulates) {
            Aggregate& aggregate = aggregates_[static_cast<size_t>(index)];
            ++aggregate.count;
            if (aggregate.function == QLatin1String("COUNT")) continue;
            QVariant value = Evaluate(aggregate.argument, band.band->name);
            if (aggregate.function == QLatin1String("SUM")) {
                bool ok = false;
                double number = value.toDouble(&ok);
                // A text such as "2,5" becomes "2.5" and adds 2.5. A value that still is not a
                // number is skipped, though it was counted.
                if (!ok) number = VariantText(value).replace(',', '.').toDouble(&ok);
                if (ok) aggregate.sum += number;
            } else if (aggregate.function == QLatin1String("MIN")) {
                if (!aggregate.minimum.isValid() || CompareValues(value, aggregate.minimum) < 0) aggregate.minimum = value;
            } else if (!aggregate.maximum.isValid() || CompareValues(value, aggregate.maximum) > 0) {
                aggregate.maximum = value;
            }
        }
    }

    void ResetShown(BandState* band) {
        if (!band) return;
        for (int index : band->shown) aggregates_[static_cast<size_t>(index)].Reset();
    }

    BandState* FooterOf(const Section& section, size_t header) const {
        // Example: with 3 headers, header 0 (the outermost) pairs with footers[2], if there is
        // one.
        const size_t fromInside = section.headers.size() - 1 - header;
        return fromInside < section.footers.size() ? section.footers[fromInside] : nullptr;
    }

    void OpenGroups(Section& section, size_t from) {
        // Each header is kept on the page with room for one master record after it.
        const double keepWith = section.master->band->height;
        for (size_t k = from; k < section.headers.size(); ++k) {
            // A group's totals start again as it opens, for the header and for its footer.
            ResetShown(section.headers[k]);
            ResetShown(FooterOf(section, k));
            PrintBand(*section.headers[k], keepWith);
        }
    }

    void CloseGroups(Section& section, size_t to) {
        // Closes from the innermost group out to level `to`.
        for (size_t k = section.headers.size(); k-- > to;)
            if (BandState* footer = FooterOf(section, k)) PrintBand(*footer);
    }

    std::vector<int> Records(BandState& master) {
        ReportDataSet* dataSet = master.dataSet;
        // A master band without a data set prints rowCount records, with negative counts taken as
        // zero.
        const int count = dataSet ? dataSet->RecordCount() : std::max(0, master.band->rowCount);
        std::vector<int> records;
        records.reserve(static_cast<size_t>(count));
        for (int r = 0; r < count; ++r) {
            if (master.filter) {
                // The filter reads the record it is judging, so the data set is moved to that
                // record first.
                if (dataSet) dataSet->SetRecord(r);
                if (!Truthy(Evaluate(*master.filter, master.band->name))) continue;
            }
            records.push_back(r);
        }
        if (!master.sort.empty()) {
            // Sort keys are evaluated once per kept record and indexed by record number.
            // stable_sort keeps records with equal keys in their data set order.
            std::vector<std::vector<QVariant>> keys(static_cast<size_t>(count));
            for (int r : records) {
                if (dataSet) dataSet->SetRecord(r);
                for (const Compiled& key : master.sort) keys[static_cast<size_t>(r)].push_back(Evaluate(key, master.band->name));
            }
            std::stable_sort(records.begin(), records.end(), [&](int a, int b) {
                const auto& x = keys[static_cast<size_t>(a)];
                const auto& y = keys[static_cast<size_t>(b)];
                for (size_t i = 0; i < x.size(); ++i)
                    if (const int c = CompareValues(x[i], y[i]); c != 0) return c < 0;
                return false;
            });
        }
        return records;
    }

    void RunSection(Section& section) {
        BandState& master = *section.master;
        ReportDataSet* dataSet = master.dataSet;
        const std::vector<int> records = Records(master);
        line_ = 0;
        const size_t groups = section.headers.size();
        std::vector<QVariant> previous(groups), values(groups);
        for (size_t i = 0; i < records.size(); ++i) {
            if (dataSet) dataSet->SetRecord(records[i]);
            for (size_t k = 0; k < groups; ++k) {
                const BandState& header = *section.headers[k];
                // A header without a condition compares as an invalid variant every time, so it
                // never changes.
                values[k] = header.condition ? Evaluate(*header.condition, header.band->name) : QVariant();
            }
            // changed is the outermost level whose value changed, and equal to groups when none
            // did. The first record opens every level. Example: with conditions A and B, going
            // from (1,x) to (1,y) closes and reopens level 1 only, and going to (2,y) closes and
            // reopens both.
            size_t changed = i == 0 ? 0 : groups;
            for (size_t k = 0; i > 0 && k < groups; ++k) {
                if (values[k] != previous[k]) {
                    changed = k;
                    break;
                }
            }
            if (i > 0 && changed < groups) {
                // The footers belong to the records they close.
                if (dataSet) dataSet->SetRecord(records[i - 1]);
                CloseGroups(section, changed);
                if (dataSet) dataSet->SetRecord(records[i]);
            }
            if (changed < groups) OpenGroups(section, changed);
            previous = values;
            // Record numbers in the section start at 1.
            ++line_;
            // Hidden records are not added to any aggregate.
            if (PrintBand(master)) Accumulate(master);
        }
        // An empty section prints no group or trailing footers.
        if (records.empty()) return;
        CloseGroups(section, 0);
        // Footers beyond the headers' count close the section once, after all records.
        for (size_t f = groups; f < section.footers.size(); ++f) PrintBand(*section.footers[f]);
    }

    // Copies the designed bands and objects over the run's own, in place:
    // the states keep pointing at them.
    void RestoreModel() {
        // The states hold pointers into model_. Swapping keeps the objects' buffer, and
        // element-wise copying then restores the design at the same addresses.
        for (size_t i = 0; i < model_.bands.size(); ++i) {
            Band& band = model_.bands[i];
            const Band& original = source_.bands[i];
            Band settings = original;
            settings.objects.clear();
            settings.objects.swap(band.objects);  // the same buffer, so the same addresses
            band = std::move(settings);
            for (size_t j = 0; j < band.objects.size(); ++j) band.objects[j] = original.objects[j];
        }
    }

    void RunPass(bool final) {
        // Both passes run the same code. final_ decides whether items are laid out in full and
        // emitted.
        final_ = final;
        page_ = 0;
        line_ = 0;
        if (final) {
            // Clear wipes the name, so it is kept and restored.
            const QString name = out_.name;
            out_.Clear();
            out_.name = name;
            // What the script changed while counting the pages starts again
            // as designed.
            RestoreModel();
            // out_ was cleared, so the style and picture indices from the first pass no longer
            // exist.
            for (auto& state : bands_)
                for (auto& objectState : state->objects) {
                    // The report's styles start again: so do the objects' looks.
                    objectState->styleDirty = true;
                    objectState->looks.clear();
                    objectState->picture = -1;
                }
        }
        // Totals from the first pass or an earlier section must not carry over.
        for (Aggregate& aggregate : aggregates_) aggregate.Reset();
        StartPage();
        for (BandState* title : titles_) PrintBand(*title);
        for (Section& section : sections_) RunSection(section);
        for (BandState* summary : summaries_) PrintBand(*summary);
        EndPage();
    }

    // The design as given, used by RestoreModel to undo the script's changes before the final
    // pass.
    const ReportTemplate& source_;
    ReportTemplate model_;  // the run's own copy, which the script may change
    const ReportEnvironment& environment_;
    PreparedReport& out_;
    const PageProgress& progress_;
    // A 1×1 image kept only for its resolution, so text is measured at kMeasureDpi.
    QImage measureDevice_;
    QDateTime now_;
    QJSEngine js_;
    std::unique_ptr<ScriptBridge> bridge_;
    // The wrappers are owned here and outlive every script call.
    std::vector<std::unique_ptr<ScriptObject>> wrappers_;

    std::vector<std::unique_ptr<BandState>> bands_;
    std::vector<BandState*> titles_, pageHeaders_, columnHeaders_, summaries_;
    BandState* pageFooter_ = nullptr;
    std::vector<Section> sections_;
    std::vector<Aggregate> aggregates_;

    // Set by DecideTotalPages when a first, counting pass is needed.
    bool twoPasses_ = false;
    bool final_ = true;
    // The current page number, which is 1 on the first page after StartPage.
    int page_ = 0;
    int totalPages_ = 0;
    // The number of the record in the current section, which the script reads as Line.
    int line_ = 0;
    double curY_ = 0;     // from the top of the printable area
    double bodyTop_ = 0;  // below the page's headers
    double bottom_ = 0;   // above the page footer
};

}  // namespace

// Answers false when the progress callback stops the run. Errors in the template or its script are
// thrown as Error.
bool PrepareReport(const ReportTemplate& report, const ReportEnvironment& environment, PreparedReport& out,
                   const PageProgress& progress) {
    Run run(report, environment, out, progress);
    return run.Prepare();
}

}  // namespace orvel::reports
