#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <vector>

#include "reports/report_template.h"

// The report being designed: the template model itself (the report
// component's), every change to it made through a command on an undo stack,
// and what is selected. The designer's windows show it and call these
// commands; nothing else changes the model while the designer is open.

namespace orvel::reports {

// An object of the report by its place.
struct ObjectRef {
    int band = -1;
    int object = -1;
    auto operator<=>(const ObjectRef&) const = default;
};

// Objects (the first is the one the others align to), or a band alone, or
// nothing (the report itself).
struct DesignSelection {
    std::vector<ObjectRef> objects;
    int band = -1;  // the band selected alone; with objects, the band of the first
    bool operator==(const DesignSelection&) const = default;
    bool Empty() const { return objects.empty() && band < 0; }
};

enum class AlignMode { Lefts, Rights, Tops, Bottoms, HorizontalCentres, VerticalCentres, SameWidth, SameHeight };

// Which edges a resize moves (a handle of the selection frame).
struct ResizeEdges {
    bool left = false, top = false, right = false, bottom = false;
};

class DesignerDocument : public QObject {
    Q_OBJECT
public:
    // Edits `model` in place. New master data bands print `defaultDataSet`;
    // new texts get `defaultFont`.
    DesignerDocument(ReportTemplate& model, QString defaultDataSet, ReportFont defaultFont, QObject* parent = nullptr);
    ~DesignerDocument() override;

    const ReportTemplate& Template() const { return model_; }
    const DesignSelection& Selection() const { return selection_; }
    QUndoStack& UndoStack() { return stack_; }
    // Changed since it was opened or last saved.
    bool Modified() const { return !stack_.isClean(); }
    void MarkSaved() { stack_.setClean(); }
    // The model was replaced from outside (opened, new): no history, nothing
    // selected, not modified.
    void Reset();

    // Selection (not a change of the report).
    void Select(DesignSelection selection);
    void SelectBand(int band);
    void SelectObjects(std::vector<ObjectRef> objects);
    void SelectAll();  // every object of the current band
    // Tab: the next object of the report in order (or the previous one),
    // going round.
    void SelectNext(bool backwards);
    // The band new objects and pastes go to: the selected band, the band of
    // the first selected object, else the first band (-1 when there is none).
    int CurrentBand() const;
    const Band* SelectedBand() const;
    // The first selected object; nullptr when none.
    const ReportObject* PrimaryObject() const;
    std::vector<const ReportObject*> SelectedObjects() const;

    // ---------------------------------------------------------- commands
    // Every change goes through Edit: `change` works on the model and the
    // selection; the whole step is one command (undone and redone at once)
    // named `text`. Successive edits with the same non-empty mergeKey on the
    // same selection become one step (typing, arrow keys). An edit that
    // changes nothing leaves no step. An error raised by `change` leaves the
    // model untouched.
    using Change = std::function<void(ReportTemplate& model, DesignSelection& selection)>;
    void Edit(const QString& text, const Change& change, const QString& mergeKey = {});

    // A change that follows the mouse: each Live() starts again from the
    // state at Begin, so the model shows the change under way; End makes it
    // one step, Cancel puts the model back.
    void BeginLive();
    void Live(const Change& change);
    void EndLive(const QString& text);
    void CancelLive();
    bool InLive() const { return live_.has_value(); }

    // Bands: inserted after the current band (at the end when there is
    // none) and selected, with a new name; a child band becomes the child of
    // the current band when that has none. Removing a band also removes the
    // references to it as a child. Moving exchanges it with its neighbour.
    int InsertBand(BandType type);
    void RemoveBand(int band);
    void MoveBand(int band, int delta);
    // Renames a band or an object; references to a band as a child follow.
    // Raises orvel::Error for a name that is empty, not a script identifier,
    // or taken.
    void RenameBand(int band, const QString& name);
    void RenameObject(ObjectRef object, const QString& name);
    void ChangeBand(int band, const QString& text, const std::function<void(Band&)>& change, const QString& mergeKey = {});

    // Objects: a new object with a new name, selected. A field (or any
    // expression) dropped on a band makes a text object showing it.
    ObjectRef InsertObject(int band, ObjectType type, const QRectF& bounds, const QString& text = {});
    ObjectRef DropExpression(int band, const QString& expression, const QPointF& at);
    // The selected objects changed alike (a property set for all).
    void ChangeObjects(const QString& text, const std::function<void(ReportObject&)>& change,
                       const QString& mergeKey = {});
    // Arrow keys: the selection moved (or resized, its right and bottom
    // edges) by dx, dy millimetres.
    void Nudge(double dx, double dy, bool resize);
    void Align(AlignMode mode);
    void DeleteSelection();

    // The clipboard form of the selection: a template holding its objects.
    QByteArray CopySelection() const;
    // Objects of the clipboard form pasted into the current band, renamed
    // where their names are taken, placed a grid step lower and to the right
    // when an object is already in their place; selected.
    void Paste(const QByteArray& data);
    static const char* ClipboardFormat() { return "application/x-orvel-report-objects"; }

    void SetOptions(const ReportOptions& options, const QString& mergeKey = {});
    void SetPage(const PageSettings& page, const QString& mergeKey = {});
    void SetScript(const QString& script);

    // Unchanged model pieces, for the mouse: the selection moved by delta
    // (into targetBand when it is another band; every object keeps its place
    // on the page), and resized by delta on the given edges (never below
    // zero).
    static void MoveSelection(ReportTemplate& model, DesignSelection& selection, QPointF delta, int targetBand,
                              double targetOffset);
    static void ResizeSelection(ReportTemplate& model, const DesignSelection& selection, QPointF delta,
                                ResizeEdges edges);

    // A name not yet used by a band or an object: base followed by a number.
    QString UniqueName(const QString& base) const;
    static bool ValidName(const QString& name);

    // A grid step (millimetres), used where new things are placed.
    double gridStep = 1;

signals:
    // After every change of the model (also undo and redo).
    void changed();
    void selectionChanged();

private:
    class Command;
    void Apply(const ReportTemplate& model, const DesignSelection& selection);
    static QString UniqueNameIn(const ReportTemplate& model, const QString& base);
    static void Normalize(const ReportTemplate& model, DesignSelection& selection);

    ReportTemplate& model_;
    QString defaultDataSet_;
    ReportFont defaultFont_;
    DesignSelection selection_;
    QUndoStack stack_;
    struct LiveState {
        ReportTemplate model;
        DesignSelection selection;
    };
    std::optional<LiveState> live_;
};

// The name a person reads for a kind of band ("Dados mestre").
QString BandCaption(BandType type);

}  // namespace orvel::reports
