#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

#include "reports/report_template.h"

class QJSEngine;

// What a report's JavaScript reaches of the engine: the bridge that reads
// fields, variables and aggregates and calls the program's functions, and
// the bands and objects the script may change while the report runs. Used
// by the engine only.

namespace orvel::reports {

class ScriptBridge : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<QVariant(int dataSet, int field)> field;
        std::function<QVariant(int variable)> variable;
        std::function<QVariant(const QString& name)> value;
        std::function<QVariant(const QString& name, const QVariantList& arguments)> call;
        std::function<QVariant(int aggregate)> aggregate;
    };
    ScriptBridge(QJSEngine& engine, Hooks hooks);

    // An error raised inside becomes a script error with its message: C++
    // errors never pass through the script engine's frames.
    Q_INVOKABLE QVariant field(int dataSet, int field);
    Q_INVOKABLE QVariant variable(int variable);
    Q_INVOKABLE QVariant value(const QString& name);
    Q_INVOKABLE QVariant call(const QString& name, const QVariantList& arguments);
    Q_INVOKABLE QVariant aggregate(int aggregate);

private:
    template <class Body>
    QVariant Guard(Body&& body);

    QJSEngine& engine_;
    Hooks hooks_;
};

// A band or an object as the script sees it, by its name: Visible, Left,
// Top, Width, Height (mm), Text, Color (the fill, "#rrggbb" or ""),
// FontColor, FontBold, FontSize. Changes last for the rest of the run.
class ScriptObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name CONSTANT)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(double Left READ Left WRITE SetLeft)
    Q_PROPERTY(double Top READ Top WRITE SetTop)
    Q_PROPERTY(double Width READ Width WRITE SetWidth)
    Q_PROPERTY(double Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Color READ Color WRITE SetColor)
    Q_PROPERTY(QString FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(bool FontBold READ FontBold WRITE SetFontBold)
    Q_PROPERTY(double FontSize READ FontSize WRITE SetFontSize)
public:
    // For a band, object is null. styleChanged runs after a change of the
    // object's look.
    ScriptObject(Band* band, ReportObject* object, std::function<void()> styleChanged);

    QString Name() const;
    bool Visible() const;
    void SetVisible(bool visible);
    double Left() const;
    void SetLeft(double value);
    double Top() const;
    void SetTop(double value);
    double Width() const;
    void SetWidth(double value);
    double Height() const;
    void SetHeight(double value);
    QString Text() const;
    void SetText(const QString& text);
    QString Color() const;
    void SetColor(const QString& color);
    QString FontColor() const;
    void SetFontColor(const QString& color);
    bool FontBold() const;
    void SetFontBold(bool bold);
    double FontSize() const;
    void SetFontSize(double size);

private:
    Band* band_;
    ReportObject* object_;
    std::function<void()> styleChanged_;
};

}  // namespace orvel::reports
