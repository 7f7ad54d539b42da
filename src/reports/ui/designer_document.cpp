/*
 * Wraps a report template, held by reference and edited in place, with a current selection and a
 * Qt undo stack. Each edit copies the whole model, lets a Change callback alter the copy and the
 * selection, normalizes the selection, and pushes a Command holding full before and after
 * snapshots; pushing runs the command's redo, which is what actually writes the new model and
 * emits the signals. Drags use a live edit instead: BeginLive saves the start, each Live call
 * rebuilds from that start, and EndLive turns the result into one undo step or CancelLive restores
 * the start. Commands given the same merge key collapse into one step while the selection carries
 * over between them.
 */
#include "reports/ui/designer_document.h"

#include <QRegularExpression>
#include <QUndoCommand>
#include <algorithm>
#include <cmath>

#include "reports/template_xml.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::reports {

namespace {

// For each band type: the caption shown for it, the prefix of the names generated for new bands,
// and the height a newly inserted band gets.
struct BandKind {
    BandType type;
    const char* caption;
    const char* baseName;
    double height;
};

const BandKind kBandKinds[] = {
    {BandType::ReportTitle, "Título do relatório", "Titulo", 10},
    {BandType::PageHeader, "Cabeçalho da página", "Cabecalho", 10},
    {BandType::ColumnHeader, "Cabeçalho de colunas", "Colunas", 6},
    {BandType::MasterData, "Dados mestre", "Dados", 5},
    {BandType::GroupHeader, "Cabeçalho de grupo", "Grupo", 6},
    {BandType::GroupFooter, "Rodapé de grupo", "RodapeGrupo", 6},
    {BandType::PageFooter, "Rodapé da página", "Rodape", 8},
    {BandType::ReportSummary, "Resumo do relatório", "Resumo", 10},
    {BandType::Child, "Banda filha", "Filha", 5},
};

// Linear search; a type missing from the table falls back to entry 3, the MasterData entry.
const BandKind& KindOf(BandType type) {
    for (const BandKind& kind : kBandKinds)
        if (kind.type == type) return kind;
    return kBandKinds[3];
}

QString ObjectBaseName(ObjectType type) {
    switch (type) {
    case ObjectType::Text: return QStringLiteral("Texto");
    case ObjectType::Line: return QStringLiteral("Linha");
    case ObjectType::Rectangle: return QStringLiteral("Retangulo");
    case ObjectType::Picture: return QStringLiteral("Imagem");
    }
    // Reached only for a value outside the enumerators handled by the switch.
    return QStringLiteral("Objeto");
}

// Bands and objects share one set of names, so a name used by either blocks both.
bool NameTaken(const ReportTemplate& model, const QString& name) {
    return model.FindBand(name) || model.FindObject(name);
}

// No range check: the reference must point at an existing object, which a normalized selection
// guarantees.
ReportObject& ObjectAt(ReportTemplate& model, ObjectRef ref) {
    return model.bands[static_cast<size_t>(ref.band)].objects[static_cast<size_t>(ref.object)];
}

// Objects leave their band from the last to the first, so the places of the
// others stay right.
void EraseObjects(ReportTemplate& model, std::vector<ObjectRef> refs) {
    // Erasing from the highest index down means no erase shifts an index still waiting to be
    // erased, e.g. {0,1} and {0,3}: 3 goes first, then 1.
    std::sort(refs.begin(), refs.end());
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
        auto& objects = model.bands[static_cast<size_t>(it->band)].objects;
        objects.erase(objects.begin() + it->object);
    }
}

}  // namespace

QString BandCaption(BandType type) { return QString::fromUtf8(KindOf(type).caption); }

// ------------------------------------------------------------------ command

// One step: the model and the selection before and after it.
class DesignerDocument::Command : public QUndoCommand {
public:
    // Every command keeps two complete copies of the model, which is why the constructor caps the
    // stack's undo limit.
    Command(DesignerDocument& document, const QString& text, ReportTemplate before, DesignSelection selectionBefore,
            ReportTemplate after, DesignSelection selectionAfter, QString mergeKey)
        : QUndoCommand(text),
          document_(document),
          before_(std::move(before)),
          after_(std::move(after)),
          selectionBefore_(std::move(selectionBefore)),
          selectionAfter_(std::move(selectionAfter)),
          mergeKey_(std::move(mergeKey)) {}

    // Undo and redo replace the whole model and selection rather than reversing individual
    // changes.
    void undo() override { document_.Apply(before_, selectionBefore_); }
    void redo() override { document_.Apply(after_, selectionAfter_); }
    // Every merge-keyed command shares id 1, so QUndoStack offers merges between any of them;
    // mergeWith then tells the keys apart. Id -1 never merges.
    int id() const override { return mergeKey_.isEmpty() ? -1 : 1; }
    bool mergeWith(const QUndoCommand* other) override {
        auto next = static_cast<const Command*>(other);
        // Merging also needs the new step to start from the selection this one ended with: two
        // arrow nudges of the same objects merge, but a nudge after selecting something else
        // starts a new step.
        if (next->mergeKey_ != mergeKey_ || next->selectionBefore_ != selectionAfter_) return false;
        after_ = next->after_;
        selectionAfter_ = next->selectionAfter_;
        // If the merged steps cancel out (right arrow then left arrow), the command becomes
        // obsolete and QUndoStack drops it.
        setObsolete(after_ == before_);
        return true;
    }

private:
    DesignerDocument& document_;
    ReportTemplate before_, after_;
    DesignSelection selectionBefore_, selectionAfter_;
    QString mergeKey_;
};

// ------------------------------------------------------------------ document

DesignerDocument::DesignerDocument(ReportTemplate& model, QString defaultDataSet, ReportFont defaultFont,
                                   QObject* parent)
    : QObject(parent), model_(model), defaultDataSet_(std::move(defaultDataSet)), defaultFont_(std::move(defaultFont)) {
    // The copies of a long session stay bounded.
    stack_.setUndoLimit(500);
}

DesignerDocument::~DesignerDocument() = default;

// The model itself is kept; only history, any live edit and the selection are discarded, and both
// signals fire so views refresh.
void DesignerDocument::Reset() {
    live_.reset();
    stack_.clear();
    selection_ = {};
    emit changed();
    emit selectionChanged();
}

// Does not normalize; callers pass a selection already checked against this model. changed always
// fires, selectionChanged only if the selection differs.
void DesignerDocument::Apply(const ReportTemplate& model, const DesignSelection& selection) {
    model_ = model;
    const bool selectionMoved = selection != selection_;
    selection_ = selection;
    emit changed();
    if (selectionMoved) emit selectionChanged();
}

// Drops references outside the model, removes duplicates in order, and takes the band from the
// first object. Example: with three bands, objects {(2,0),(5,1)} become {(2,0)} and band 2. With
// no objects, only a band past the end is reset to -1.
void DesignerDocument::Normalize(const ReportTemplate& model, DesignSelection& selection) {
    const auto invalid = [&](const ObjectRef& ref) {
        return ref.band < 0 || ref.band >= static_cast<int>(model.bands.size()) || ref.object < 0 ||
               ref.object >= static_cast<int>(model.bands[static_cast<size_t>(ref.band)].objects.size());
    };
    std::erase_if(selection.objects, invalid);
    // No object twice, the first one staying first.
    std::vector<ObjectRef> unique;
    for (const ObjectRef& ref : selection.objects)
        if (std::find(unique.begin(), unique.end(), ref) == unique.end()) unique.push_back(ref);
    selection.objects = std::move(unique);
    if (!selection.objects.empty()) {
        selection.band = selection.objects.front().band;
    } else if (selection.band >= static_cast<int>(model.bands.size())) {
        selection.band = -1;
    }
}

// Selection changes alone never reach the undo stack.
void DesignerDocument::Select(DesignSelection selection) {
    Normalize(model_, selection);
    if (selection == selection_) return;
    selection_ = std::move(selection);
    emit selectionChanged();
}

void DesignerDocument::SelectBand(int band) { Select(DesignSelection{{}, band}); }

// The band -1 passed here is replaced by Normalize with the first object's band; an empty list
// leaves no band selected.
void DesignerDocument::SelectObjects(std::vector<ObjectRef> objects) { Select(DesignSelection{std::move(objects), -1}); }

// Uses CurrentBand, so with no band selected it selects every object of band 0.
void DesignerDocument::SelectAll() {
    const int band = CurrentBand();
    if (band < 0) return;
    std::vector<ObjectRef> all;
    for (int i = 0; i < static_cast<int>(model_.bands[static_cast<size_t>(band)].objects.size()); ++i)
        all.push_back({band, i});
    if (all.empty()) return;
    SelectObjects(std::move(all));
}

// Walks all objects in band order, then object order, wrapping at both ends.
void DesignerDocument::SelectNext(bool backwards) {
    std::vector<ObjectRef> all;
    for (int b = 0; b < static_cast<int>(model_.bands.size()); ++b)
        for (int o = 0; o < static_cast<int>(model_.bands[static_cast<size_t>(b)].objects.size()); ++o)
            all.push_back({b, o});
    if (all.empty()) return;
    const int count = static_cast<int>(all.size());
    int index = backwards ? count - 1 : 0;
    if (!selection_.objects.empty()) {
        const int at = static_cast<int>(std::find(all.begin(), all.end(), selection_.objects.front()) - all.begin());
        // The double modulo keeps the index non-negative: with three objects, backwards from index
        // 0 gives ((0-1)%3+3)%3 = 2.
        index = ((at + (backwards ? -1 : 1)) % count + count) % count;
    } else if (selection_.band >= 0) {
        // From a band alone: its first object onwards, or the last one before it.
        const auto after = std::find_if(all.begin(), all.end(), [&](const ObjectRef& ref) { return ref.band >= selection_.band; });
        const int first = static_cast<int>(after - all.begin());
        // Example: objects in bands 0 and 2, band 1 selected: forward picks the first object of
        // band 2, backward the last of band 0; with nothing at or after the band, forward wraps to
        // the first object.
        index = backwards ? (first > 0 ? first - 1 : count - 1) : (first < count ? first : 0);
    }
    SelectObjects({all[static_cast<size_t>(index)]});
}

// Falls back to band 0 so inserting and pasting work before anything is selected.
int DesignerDocument::CurrentBand() const {
    if (selection_.band >= 0) return selection_.band;
    return model_.bands.empty() ? -1 : 0;
}

const Band* DesignerDocument::SelectedBand() const {
    if (selection_.band < 0 || selection_.band >= static_cast<int>(model_.bands.size())) return nullptr;
    return &model_.bands[static_cast<size_t>(selection_.band)];
}

// The primary object is the first one selected; alignment and the surface's drags measure from it.
const ReportObject* DesignerDocument::PrimaryObject() const {
    if (selection_.objects.empty()) return nullptr;
    return &ObjectAt(model_, selection_.objects.front());
}

std::vector<const ReportObject*> DesignerDocument::SelectedObjects() const {
    std::vector<const ReportObject*> objects;
    for (const ObjectRef& ref : selection_.objects) objects.push_back(&ObjectAt(model_, ref));
    return objects;
}

// ------------------------------------------------------------------ edits

void DesignerDocument::Edit(const QString& text, const Change& change, const QString& mergeKey) {
    // The change runs on a copy, so an exception thrown inside it leaves the model and stack
    // untouched.
    ReportTemplate after = model_;
    DesignSelection selection = selection_;
    change(after, selection);
    Normalize(after, selection);
    if (after == model_ && selection == selection_) return;
    // A change that moves only the selection updates it without creating an undo step.
    if (after == model_) {  // only the selection moved: not a change of the report
        Select(selection);
        return;
    }
    // Snapshots of model_ and selection_ are taken here; QUndoStack::push then calls redo, which
    // applies the new model through Apply.
    stack_.push(new Command(*this, text, model_, selection_, std::move(after), std::move(selection), mergeKey));
}

// Saves the state that every later Live call starts from and that CancelLive restores.
void DesignerDocument::BeginLive() { live_ = LiveState{model_, selection_}; }

// Each call rebuilds from the saved start rather than the last live result, so the change must
// describe the total effect since BeginLive, such as the offset from the mouse press. Nothing is
// pushed until EndLive.
void DesignerDocument::Live(const Change& change) {
    if (!live_) return;
    ReportTemplate model = live_->model;
    DesignSelection selection = live_->selection;
    change(model, selection);
    Normalize(model, selection);
    Apply(model, selection);
}

void DesignerDocument::EndLive(const QString& text) {
    if (!live_) return;
    LiveState start = std::move(*live_);
    live_.reset();
    // A drag that ended where it began leaves no undo step.
    if (start.model == model_) return;
    // The model already shows the change; the command's first redo sets it again.
    stack_.push(new Command(*this, text, std::move(start.model), std::move(start.selection), model_, selection_, {}));
}

void DesignerDocument::CancelLive() {
    if (!live_) return;
    LiveState start = std::move(*live_);
    live_.reset();
    Apply(start.model, start.selection);
}

// Returns the first free base followed by 1, 2, …: with Texto1 taken, Texto2. Static so Change
// callbacks can check against the copy they are editing.
QString DesignerDocument::UniqueNameIn(const ReportTemplate& model, const QString& base) {
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!NameTaken(model, name)) return name;
    }
}

QString DesignerDocument::UniqueName(const QString& base) const { return UniqueNameIn(model_, base); }

// An identifier of ASCII letters, digits and underscores not starting with a digit; an empty name
// fails.
bool DesignerDocument::ValidName(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

int DesignerDocument::InsertBand(BandType type) {
    const int current = selection_.band;
    // The new band goes right after the selected band, or at the end when none is selected.
    const int index = current < 0 ? static_cast<int>(model_.bands.size()) : current + 1;
    // The callback captures by reference; this is sound because Edit runs it before returning.
    Edit(QString::fromUtf8("Inserir banda"), [&](ReportTemplate& model, DesignSelection& selection) {
        Band band;
        band.type = type;
        band.name = UniqueNameIn(model, QString::fromUtf8(KindOf(type).baseName));
        band.height = KindOf(type).height;
        if (type == BandType::MasterData) band.dataSet = defaultDataSet_;
        // A child band inserted after a band with no child becomes that band's child.
        if (type == BandType::Child && current >= 0 && model.bands[static_cast<size_t>(current)].child.isEmpty())
            model.bands[static_cast<size_t>(current)].child = band.name;
        model.bands.insert(model.bands.begin() + index, std::move(band));
        selection = DesignSelection{{}, index};
    });
    return index;
}

// The selection is cleared because object references in later bands would shift after the erase.
void DesignerDocument::RemoveBand(int index) {
    if (index < 0 || index >= static_cast<int>(model_.bands.size())) return;
    Edit(QString::fromUtf8("Excluir banda"), [&](ReportTemplate& model, DesignSelection& selection) {
        const QString name = model.bands[static_cast<size_t>(index)].name;
        model.bands.erase(model.bands.begin() + index);
        for (Band& band : model.bands)
            if (!name.isEmpty() && band.child.compare(name, Qt::CaseInsensitive) == 0) band.child.clear();
        selection = {};
    });
}

void DesignerDocument::MoveBand(int index, int delta) {
    const int target = index + delta;
    const int count = static_cast<int>(model_.bands.size());
    if (index < 0 || index >= count || target < 0 || target >= count || delta == 0) return;
    Edit(QString::fromUtf8("Mover banda"), [&](ReportTemplate& model, DesignSelection& selection) {
        // Erase then insert at the target works in both directions: index 1, delta +1 on bands
        // A,B,C,D erases B and inserts at 2, giving A,C,B,D.
        Band band = std::move(model.bands[static_cast<size_t>(index)]);
        model.bands.erase(model.bands.begin() + index);
        model.bands.insert(model.bands.begin() + target, std::move(band));
        // The moved band stays selected; object references are dropped because indices change.
        selection = DesignSelection{{}, target};
    });
}

namespace {

void CheckNewName(const ReportTemplate& model, const QString& name, const QString& current) {
    // A name equal to the current one ignoring case passes unchecked, so a change of case alone is
    // allowed.
    if (name.compare(current, Qt::CaseInsensitive) == 0) return;
    // Throws before any Edit, so a rejected name leaves no undo step.
    if (!DesignerDocument::ValidName(name))
        throw Error(Format("O nome \"%s\" não serve: use letras sem acento, algarismos e _, começando por uma letra.",
                           name.toStdString()));
    if (NameTaken(model, name)) throw Error(Format("Já existe uma banda ou objeto chamado \"%s\".", name.toStdString()));
}

}  // namespace

void DesignerDocument::RenameBand(int index, const QString& name) {
    if (index < 0 || index >= static_cast<int>(model_.bands.size())) return;
    const QString old = model_.bands[static_cast<size_t>(index)].name;
    if (name == old) return;
    CheckNewName(model_, name, old);
    Edit(QString::fromUtf8("Renomear banda"), [&](ReportTemplate& model, DesignSelection&) {
        // Child links follow the rename, matched without regard to case.
        for (Band& band : model.bands)
            if (!old.isEmpty() && band.child.compare(old, Qt::CaseInsensitive) == 0) band.child = name;
        model.bands[static_cast<size_t>(index)].name = name;
    });
}

// The reference must be valid; ObjectAt does not check it.
void DesignerDocument::RenameObject(ObjectRef ref, const QString& name) {
    const QString old = ObjectAt(model_, ref).name;
    if (name == old) return;
    CheckNewName(model_, name, old);
    Edit(QString::fromUtf8("Renomear objeto"),
         [&](ReportTemplate& model, DesignSelection&) { ObjectAt(model, ref).name = name; });
}

// Passing the same merge key for repeated property edits makes them one undo step.
void DesignerDocument::ChangeBand(int index, const QString& text, const std::function<void(Band&)>& change,
                                  const QString& mergeKey) {
    if (index < 0 || index >= static_cast<int>(model_.bands.size())) return;
    Edit(text, [&](ReportTemplate& model, DesignSelection&) { change(model.bands[static_cast<size_t>(index)]); },
         mergeKey);
}

ObjectRef DesignerDocument::InsertObject(int band, ObjectType type, const QRectF& bounds, const QString& text) {
    if (band < 0 || band >= static_cast<int>(model_.bands.size())) return {};
    // The new object's index is the current end of the band, computed before the edit that appends
    // it.
    ObjectRef ref{band, static_cast<int>(model_.bands[static_cast<size_t>(band)].objects.size())};
    Edit(QString::fromUtf8("Inserir objeto"), [&](ReportTemplate& model, DesignSelection& selection) {
        ReportObject object;
        object.type = type;
        object.name = UniqueNameIn(model, ObjectBaseName(type));
        object.bounds = bounds;
        object.text = text;
        object.font = defaultFont_;
        model.bands[static_cast<size_t>(band)].objects.push_back(std::move(object));
        selection = DesignSelection{{ref}, band};
    });
    return ref;
}

ObjectRef DesignerDocument::DropExpression(int band, const QString& expression, const QPointF& at) {
    if (band < 0 || band >= static_cast<int>(model_.bands.size())) return {};
    // A text a field wide enough for most names, one line of the default
    // font high, on the grid and inside the band.
    const double bandHeight = model_.bands[static_cast<size_t>(band)].height;
    const double width = 40;
    // Example: a font size of 10 gives ceil(5) = 5; size 6 gives ceil(3) = 3, raised to the
    // minimum 4.
    double height = std::max(4.0, std::ceil(defaultFont_.size * 0.5));
    // Only bands at least 3 high cap the height; lower bands keep the text taller than the band.
    if (bandHeight >= 3) height = std::min(height, bandHeight);
    const double step = gridStep > 0 ? gridStep : 1;
    const double printable = model_.page.PrintableWidth();
    // Snaps to the nearest grid step: x 13.4 with step 5 becomes 15.
    double left = std::round(at.x() / step) * step;
    double top = std::round(at.y() / step) * step;
    // Keeps the text inside the printable width and band height: with printable 190 and width 40,
    // left is at most 150.
    left = std::clamp(left, 0.0, std::max(0.0, printable - width));
    top = std::clamp(top, 0.0, std::max(0.0, bandHeight - height));
    return InsertObject(band, ObjectType::Text, QRectF(left, top, std::min(width, printable), height),
                        QLatin1Char('[') + expression + QLatin1Char(']'));
}

// The callback runs once for each selected object, in selection order.
void DesignerDocument::ChangeObjects(const QString& text, const std::function<void(ReportObject&)>& change,
                                     const QString& mergeKey) {
    if (selection_.objects.empty()) return;
    Edit(text,
         [&](ReportTemplate& model, DesignSelection& selection) {
             for (const ObjectRef& ref : selection.objects) change(ObjectAt(model, ref));
         },
         mergeKey);
}

void DesignerDocument::MoveSelection(ReportTemplate& model, DesignSelection& selection, QPointF delta, int targetBand,
                                     double targetOffset) {
    // Starts true only for a non-empty selection, and stays true only while every object shares
    // the first object's band.
    bool oneBand = !selection.objects.empty();
    for (const ObjectRef& ref : selection.objects) oneBand = oneBand && ref.band == selection.objects.front().band;
    const int source = selection.objects.empty() ? -1 : selection.objects.front().band;
    // Objects spread over several bands, a missing target or the same band all just move by delta
    // within their bands.
    if (!oneBand || targetBand < 0 || targetBand >= static_cast<int>(model.bands.size()) || targetBand == source) {
        for (const ObjectRef& ref : selection.objects) ObjectAt(model, ref).bounds.translate(delta);
        return;
    }
    // Into another band: each object keeps its place on the page.
    std::vector<ReportObject> moved;
    for (const ObjectRef& ref : selection.objects) {
        ReportObject object = ObjectAt(model, ref);
        // targetOffset is added to each top along with delta.y, converting positions from the
        // source band to the target band.
        object.bounds.translate(delta.x(), delta.y() + targetOffset);
        moved.push_back(std::move(object));
    }
    EraseObjects(model, selection.objects);
    auto& objects = model.bands[static_cast<size_t>(targetBand)].objects;
    selection = DesignSelection{{}, targetBand};
    for (ReportObject& object : moved) {
        // Moved objects go to the end of the target band in selection order, and the selection is
        // rebuilt to their new indices.
        selection.objects.push_back({targetBand, static_cast<int>(objects.size())});
        objects.push_back(std::move(object));
    }
}

// Each chosen edge moves by delta but never past the opposite edge, so sizes stop at zero: left
// 10, right 30, right edge moved by -25 ends at 10.
void DesignerDocument::ResizeSelection(ReportTemplate& model, const DesignSelection& selection, QPointF delta,
                                       ResizeEdges edges) {
    for (const ObjectRef& ref : selection.objects) {
        QRectF& r = ObjectAt(model, ref).bounds;
        double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
        if (edges.left) left = std::min(left + delta.x(), right);
        if (edges.right) right = std::max(right + delta.x(), left);
        if (edges.top) top = std::min(top + delta.y(), bottom);
        if (edges.bottom) bottom = std::max(bottom + delta.y(), top);
        r = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
}

void DesignerDocument::Nudge(double dx, double dy, bool resize) {
    if (selection_.objects.empty()) return;
    Edit(resize ? QString::fromUtf8("Redimensionar") : QString::fromUtf8("Mover"),
         [&](ReportTemplate& model, DesignSelection& selection) {
             if (resize) {
                 // Resizing from the keyboard always moves the right and bottom edges.
                 ResizeSelection(model, selection, QPointF(dx, dy), ResizeEdges{false, false, true, true});
             } else {
                 MoveSelection(model, selection, QPointF(dx, dy), -1, 0);
             }
         },
         resize ? QStringLiteral("nudge-size") : QStringLiteral("nudge"));
}

// Everything aligns to the first selected object, which itself does not move; fewer than two
// objects do nothing.
void DesignerDocument::Align(AlignMode mode) {
    if (selection_.objects.size() < 2) return;
    Edit(QString::fromUtf8("Alinhar"), [&](ReportTemplate& model, DesignSelection& selection) {
        const QRectF first = ObjectAt(model, selection.objects.front()).bounds;
        for (const ObjectRef& ref : selection.objects) {
            QRectF& r = ObjectAt(model, ref).bounds;
            switch (mode) {
            case AlignMode::Lefts: r.moveLeft(first.left()); break;
            case AlignMode::Rights: r.moveRight(first.right()); break;
            case AlignMode::Tops: r.moveTop(first.top()); break;
            case AlignMode::Bottoms: r.moveBottom(first.bottom()); break;
            case AlignMode::HorizontalCentres: r.moveLeft(first.center().x() - r.width() / 2); break;
            case AlignMode::VerticalCentres: r.moveTop(first.center().y() - r.height() / 2); break;
            case AlignMode::SameWidth: r.setWidth(first.width()); break;
            case AlignMode::SameHeight: r.setHeight(first.height()); break;
            }
        }
    });
}

void DesignerDocument::DeleteSelection() {
    if (selection_.objects.empty()) return;
    Edit(QString::fromUtf8("Excluir"), [&](ReportTemplate& model, DesignSelection& selection) {
        EraseObjects(model, selection.objects);
        // The band stays selected after its objects are removed.
        selection = DesignSelection{{}, selection.band};
    });
}

// Objects from any number of bands are gathered into one band of a fresh template and serialized
// with WriteTemplate.
QByteArray DesignerDocument::CopySelection() const {
    if (selection_.objects.empty()) return {};
    ReportTemplate clip;
    Band band;
    for (const ObjectRef& ref : selection_.objects) band.objects.push_back(ObjectAt(model_, ref));
    clip.bands.push_back(std::move(band));
    return WriteTemplate(clip);
}

// Pastes into the current band, so band 0 receives it when nothing is selected.
void DesignerDocument::Paste(const QByteArray& data) {
    const int target = CurrentBand();
    if (target < 0 || data.isEmpty()) return;
    const ReportTemplate clip = ReadTemplate(data, QString::fromUtf8("área de transferência"));
    std::vector<ReportObject> pasted;
    for (const Band& band : clip.bands)
        for (const ReportObject& object : band.objects) pasted.push_back(object);
    if (pasted.empty()) return;
    Edit(QString::fromUtf8("Colar"), [&](ReportTemplate& model, DesignSelection& selection) {
        auto& objects = model.bands[static_cast<size_t>(target)].objects;
        // Pasted where the copies are, they would hide them: one step aside.
        const bool covers = std::any_of(pasted.begin(), pasted.end(), [&](const ReportObject& p) {
            return std::any_of(objects.begin(), objects.end(), [&](const ReportObject& o) { return o.bounds == p.bounds; });
        });
        selection = DesignSelection{{}, target};
        for (ReportObject object : pasted) {
            // If any pasted object exactly covers an existing one, all pasted objects shift by one
            // grid step to stay visible.
            if (covers) object.bounds.translate(gridStep, gridStep);
            // Names are checked against the model including objects already pasted, so duplicates
            // within one paste get fresh names too.
            if (!ValidName(object.name) || NameTaken(model, object.name))
                object.name = UniqueNameIn(model, ObjectBaseName(object.type));
            selection.objects.push_back({target, static_cast<int>(objects.size())});
            objects.push_back(std::move(object));
        }
    });
}

void DesignerDocument::SetOptions(const ReportOptions& options, const QString& mergeKey) {
    // Replaces all options at once; the merge key lets a run of edits from one control collapse.
    Edit(QString::fromUtf8("Opções do relatório"),
         [&](ReportTemplate& model, DesignSelection&) { model.options = options; }, mergeKey);
}

void DesignerDocument::SetPage(const PageSettings& page, const QString& mergeKey) {
    Edit(QString::fromUtf8("Página"), [&](ReportTemplate& model, DesignSelection&) { model.page = page; }, mergeKey);
}

// The fixed key merges consecutive script edits into one undo step.
void DesignerDocument::SetScript(const QString& script) {
    Edit(QString::fromUtf8("Script"), [&](ReportTemplate& model, DesignSelection&) { model.script = script; },
         QStringLiteral("script"));
}

}  // namespace orvel::reports
