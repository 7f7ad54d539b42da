/*
 * Connects a report's JavaScript to the engine. ScriptBridge forwards each invokable call to the
 * hook function given at construction. Guard turns any C++ exception into an error raised on the
 * script engine. ScriptObject wraps either a band or one of its objects by pointer and reads and
 * writes them directly in the template model. It runs styleChanged after a real change of fill,
 * font colour, boldness or font size. Neither class deletes what it points to, so the engine, band
 * and object must outlive them.
 */
#include "reports/report_script.h"

#include <QJSEngine>
#include <exception>

namespace orvel::reports {

ScriptBridge::ScriptBridge(QJSEngine& engine, Hooks hooks) : engine_(engine), hooks_(std::move(hooks)) {}

template <class Body>
QVariant ScriptBridge::Guard(Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        engine_.throwError(QString::fromStdString(error.what()));
    } catch (...) {
        engine_.throwError(QStringLiteral("erro desconhecido"));
    }
    return {};
}

QVariant ScriptBridge::field(int dataSet, int field) {
    // The field, variable and aggregate hooks are called without a check. If one is unset,
    // std::bad_function_call is thrown, and Guard reports it as a script error.
    return Guard([&] { return hooks_.field(dataSet, field); });
}

QVariant ScriptBridge::variable(int variable) {
    return Guard([&] { return hooks_.variable(variable); });
}

QVariant ScriptBridge::value(const QString& name) {
    // An unset value or call hook gives an empty variant instead of an error.
    return Guard([&] { return hooks_.value ? hooks_.value(name) : QVariant(); });
}

QVariant ScriptBridge::call(const QString& name, const QVariantList& arguments) {
    return Guard([&] { return hooks_.call ? hooks_.call(name, arguments) : QVariant(); });
}

QVariant ScriptBridge::aggregate(int aggregate) {
    return Guard([&] { return hooks_.aggregate(aggregate); });
}

// ------------------------------------------------------------------ objects

ScriptObject::ScriptObject(Band* band, ReportObject* object, std::function<void()> styleChanged)
    : band_(band), object_(object), styleChanged_(std::move(styleChanged)) {}

// object_ chooses the target in every accessor. When it is null, band_ must be set.
QString ScriptObject::Name() const { return object_ ? object_->name : band_->name; }

bool ScriptObject::Visible() const { return object_ ? object_->visible : band_->visible; }
void ScriptObject::SetVisible(bool visible) { (object_ ? object_->visible : band_->visible) = visible; }

// A band has no position or width: these read 0 and their setters do nothing for a band.
double ScriptObject::Left() const { return object_ ? object_->bounds.left() : 0; }
void ScriptObject::SetLeft(double value) {
    // moveLeft and moveTop keep the size and shift the rectangle.
    if (object_) object_->bounds.moveLeft(value);
}
double ScriptObject::Top() const { return object_ ? object_->bounds.top() : 0; }
void ScriptObject::SetTop(double value) {
    if (object_) object_->bounds.moveTop(value);
}
double ScriptObject::Width() const { return object_ ? object_->bounds.width() : 0; }
void ScriptObject::SetWidth(double value) {
    // Negative widths are clamped to zero.
    if (object_) object_->bounds.setWidth(std::max(0.0, value));
}
double ScriptObject::Height() const { return object_ ? object_->bounds.height() : band_->height; }
void ScriptObject::SetHeight(double value) {
    // The clamp also applies to band heights.
    value = std::max(0.0, value);
    if (object_) {
        object_->bounds.setHeight(value);
    } else {
        band_->height = value;
    }
}

QString ScriptObject::Text() const { return object_ ? object_->text : QString(); }
void ScriptObject::SetText(const QString& text) {
    if (object_) object_->text = text;
}

QString ScriptObject::Color() const {
    return object_ && object_->fill.isValid() ? object_->fill.name() : QString();
}
void ScriptObject::SetColor(const QString& color) {
    if (!object_) return;
    // An empty string clears the fill. An unparsable name also yields an invalid colour, so "xyz"
    // clears the fill as well.
    const QColor fill = color.isEmpty() ? QColor() : QColor::fromString(color);
    // Setting the same value does not run styleChanged.
    if (fill == object_->fill) return;
    object_->fill = fill;
    styleChanged_();
}

QString ScriptObject::FontColor() const { return object_ ? object_->font.color.name() : QString(); }
void ScriptObject::SetFontColor(const QString& color) {
    if (!object_) return;
    // Unlike SetColor, an unparsable name here is ignored and the colour stays.
    const QColor value = QColor::fromString(color);
    if (!value.isValid() || value == object_->font.color) return;
    object_->font.color = value;
    styleChanged_();
}

bool ScriptObject::FontBold() const { return object_ && object_->font.bold; }
void ScriptObject::SetFontBold(bool bold) {
    if (!object_ || object_->font.bold == bold) return;
    object_->font.bold = bold;
    styleChanged_();
}

double ScriptObject::FontSize() const { return object_ ? object_->font.size : 0; }
void ScriptObject::SetFontSize(double size) {
    // Sizes of zero or below are ignored.
    if (!object_ || size <= 0 || size == object_->font.size) return;
    object_->font.size = size;
    styleChanged_();
}

}  // namespace orvel::reports
