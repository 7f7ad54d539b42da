#include "browse/data_controls.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QRadioButton>
#include <QTextDocument>
#include <algorithm>

#include "browse/error_boundary.h"

namespace orvel::browse {

// ---------------------------------------------------------------- link

FieldDataLink::FieldDataLink(std::function<void(store::Field*)> load, std::function<void(store::Field&)> save)
    : load_(std::move(load)), save_(std::move(save)) {}

FieldDataLink::~FieldDataLink() {
    if (source_) source_->RemoveLink(this);
}

void FieldDataLink::SetDataSource(store::DataSource* source) {
    if (source_ == source) return;
    if (source_) source_->RemoveLink(this);
    source_ = source;
    if (source_) source_->AddLink(this);
    Reset();
}

void FieldDataLink::SetFieldName(const std::string& name) {
    fieldName_ = name;
    Reset();
}

store::Field* FieldDataLink::field() const {
    store::DataSet* ds = dataSet();
    if (!ds || !ds->Active() || fieldName_.empty()) return nullptr;
    return ds->FindField(fieldName_);
}

bool FieldDataLink::Editing() const {
    store::DataSet* ds = dataSet();
    return ds && ds->Active() && ds->Editing();
}

bool FieldDataLink::CanModify() const {
    store::Field* f = field();
    return f && !f->ReadOnly() && !f->Calculated() && dataSet()->CanModify();
}

bool FieldDataLink::Edit() {
    if (!CanModify()) return false;
    if (!Editing()) {
        if (OnAutoEdit) {
            OnAutoEdit(*dataSet());
        } else {
            dataSet()->Edit();
        }
    }
    return Editing();
}

void FieldDataLink::UpdateRecord() {
    if (!modified_ || saving_) return;
    store::Field* f = field();
    if (!f || !Editing()) {
        Reset();
        return;
    }
    saving_ = true;
    try {
        save_(*f);
    } catch (...) {
        saving_ = false;
        throw;
    }
    saving_ = false;
    modified_ = false;
    load_(f);
}

void FieldDataLink::Reset() {
    if (saving_) return;
    modified_ = false;
    load_(field());
}

void FieldDataLink::RecordChanged(store::Field* changed) {
    if (saving_) return;
    if (changed == nullptr || changed == field()) Reset();
}

void FieldDataLink::StateChanged() {
    if (!Editing() && modified_) Reset();
}

// ---------------------------------------------------------------- masks

namespace {

struct MaskPosition {
    QChar qtChar;      // the Qt mask character (escaped when literal)
    bool literal;
    QChar literalChar;
};

// The positions of a mask of the program's form, without the part after ";".
std::vector<MaskPosition> MaskPositions(const std::string& editMask) {
    const QString mask = QString::fromStdString(editMask.substr(0, editMask.find(';')));
    std::vector<MaskPosition> positions;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        auto editable = [&](char qt) { positions.push_back({QChar(qt), false, {}}); };
        switch (c.toLatin1()) {
        case '9': editable('0'); break;  // optional digit
        case '0': editable('9'); break;  // required digit
        case '#': editable('#'); break;
        case 'L': editable('A'); break;
        case 'l': editable('a'); break;
        case 'A': editable('N'); break;
        case 'a': editable('n'); break;
        case 'C': editable('X'); break;
        case 'c': editable('x'); break;
        case '<':
        case '>': positions.push_back({c, false, QChar(0)}); break;  // case switches: no position
        case '!': break;
        case '\\':
            if (i + 1 < mask.size()) positions.push_back({mask[++i], true, mask[i]});
            break;
        default: positions.push_back({c, true, c == '_' ? QChar(' ') : c}); break;
        }
    }
    return positions;
}

bool IsCaseSwitch(const MaskPosition& p) { return !p.literal && p.literalChar == QChar(0) && (p.qtChar == '<' || p.qtChar == '>'); }

}  // namespace

QString QtInputMask(const std::string& editMask) {
    if (editMask.empty()) return {};
    static const QString qtMeta = QStringLiteral("AaNnXx90DdHhBb#<>![]{}\\");
    QString result;
    for (const MaskPosition& p : MaskPositions(editMask)) {
        if (p.literal) {
            if (qtMeta.contains(p.literalChar)) result += QLatin1Char('\\');
            result += p.literalChar;
        } else {
            result += p.qtChar;
        }
    }
    return result + QStringLiteral(";_");
}

std::string UnmaskedText(const std::string& editMask, const QString& displayText) {
    QString digits;
    qsizetype at = 0;
    for (const MaskPosition& p : MaskPositions(editMask)) {
        if (IsCaseSwitch(p)) continue;
        if (at >= displayText.size()) break;
        const QChar c = displayText[at++];
        if (p.literal) continue;
        digits += c == QLatin1Char('_') ? QLatin1Char(' ') : c;
    }
    while (!digits.isEmpty() && digits.back() == QLatin1Char(' ')) digits.chop(1);
    return digits.toStdString();
}

namespace {

// Keys that change an editor's text.
bool ChangesText(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo) ||
        event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteStartOfWord) ||
        event->matches(QKeySequence::DeleteEndOfLine) || event->matches(QKeySequence::DeleteCompleteLine))
        return true;
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString text = event->text();
    return !text.isEmpty() && (text[0].isPrint() || text[0] == QLatin1Char('\r') || text[0] == QLatin1Char('\t'));
}

// The automatic edit of a text editor: a browsing data set goes into edit
// before the text changes; false when the text may not change.
bool BeginTextChange(FieldDataLink& link, bool readOnly) {
    if (readOnly) return false;
    if (link.Editing()) return link.CanModify();
    return link.Edit();
}

// The text changed by a way that bypasses the keys (the context menu): the
// change edits the record too, or the editor shows the field again.
void TextChangedByUser(FieldDataLink& link, bool readOnly) {
    try {
        if (BeginTextChange(link, readOnly)) {
            link.SetModified();
            return;
        }
    } catch (...) {
    }
    link.Reset();
}

// Escape with nothing typed (or a second one) cancels the record's edit, as
// the validation messages promise. Answers whether it did.
bool CancelledByEscape(FieldDataLink& link, QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !link.Editing()) return false;
    link.dataSet()->Cancel();
    event->accept();
    return true;
}

// Escape drops a pending text first; a key that would change the text of an
// editor that may not change is refused. Answers whether the key was dealt
// with.
bool HandledBeforeTyping(FieldDataLink& link, bool readOnly, QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && link.Modified()) {
        link.Reset();
        event->accept();
        return true;
    }
    if (CancelledByEscape(link, event)) return true;
    if (ChangesText(event) && !BeginTextChange(link, readOnly)) {
        if (!readOnly) QApplication::beep();
        event->ignore();
        return true;
    }
    return false;
}

// The key handling of a data-aware editor before the editor sees the key:
// answers whether the key may reach it. A key the automatic edit refused
// with an error types nothing; the error goes to the error handler.
bool KeyMayType(QWidget* editor, FieldDataLink& link, bool readOnly, QKeyEvent* event) {
    bool handled = true;
    Guarded(editor, [&] { handled = HandledBeforeTyping(link, readOnly, event); });
    return !handled;
}

// The same for text arriving by an input method or a drop.
bool TextMayArrive(QWidget* editor, FieldDataLink& link, bool readOnly) {
    bool may = false;
    Guarded(editor, [&] { may = BeginTextChange(link, readOnly); });
    return may;
}

}  // namespace

void UnbindDataControls(QWidget* root) {
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (auto* control = dynamic_cast<DataAwareControl*>(widget)) control->SetDataSource(nullptr);
}

// ---------------------------------------------------------------- edit

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent),
      DataAwareControl([this](store::Field* f) { Load(f); }, [this](store::Field& f) { Save(f); }) {
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!loading_) TextChangedByUser(link_, isReadOnly());
    });
}

void DBEdit::Load(store::Field* field) {
    loading_ = true;
    // The edit mask is laid over the editor while the user can type into it;
    // otherwise the editor shows the field's display text.
    const bool typing = field && hasFocus() && !isReadOnly() && link_.CanModify();
    const std::string mask = typing ? field->EditMask() : std::string();
    if (mask != editMask_) {
        editMask_ = mask;
        setInputMask(QtInputMask(mask));
    }
    // A text field takes no more than its size: the rest would be cut by the
    // post without a word. (A mask sets its own length.)
    if (editMask_.empty()) {
        const bool sized = field && field->DataType() == store::FieldType::String && field->Size() > 0;
        const int limit = sized ? field->Size() : kUnlimitedLength;
        if (maxLength() != limit) setMaxLength(limit);
    }
    QString shown;
    if (field) shown = QString::fromStdString(typing ? field->Text() : field->DisplayText());
    // The same text again keeps the caret and the selection (the automatic
    // edit reloads the field just before the typed key lands).
    const bool same = editMask_.empty() ? text() == shown
                                        : QString::fromStdString(UnmaskedText(editMask_, displayText())) == shown;
    if (!same) setText(shown);
    setModified(false);
    loading_ = false;
}

void DBEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    Guarded(this, [this] {
        if (!link_.Modified()) link_.Reset();
    });
}

void DBEdit::Save(store::Field& field) {
    field.SetAsString(editMask_.empty() ? text().toStdString() : UnmaskedText(editMask_, displayText()));
}

void DBEdit::keyPressEvent(QKeyEvent* event) {
    if (KeyMayType(this, link_, isReadOnly(), event)) QLineEdit::keyPressEvent(event);
}

void DBEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !TextMayArrive(this, link_, isReadOnly())) return;
    QLineEdit::inputMethodEvent(event);
}

namespace {
// The focus left for another window (an error box, a menu): the control
// keeps its pending value until the focus moves on inside the window.
bool OnlyTheWindowLostFocus(const QFocusEvent* event) {
    return event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason;
}
}  // namespace

void DBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (OnlyTheWindowLostFocus(event)) return;
    Guarded(this, [this] {
        try {
            link_.UpdateRecord();
        } catch (...) {
            // A refused value keeps the editor in front of the user.
            setFocus();
            selectAll();
            throw;
        }
        if (!link_.Modified()) link_.Reset();
    });
}

// ---------------------------------------------------------------- memo

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent),
      DataAwareControl([this](store::Field* f) { Load(f); },
            [this](store::Field& f) { f.SetAsString(toPlainText().toStdString()); }) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!loading_) TextChangedByUser(link_, isReadOnly());
    });
}

void DBMemo::Load(store::Field* field) {
    loading_ = true;
    // The memo's own text, whatever display text the field gives elsewhere;
    // an empty memo is told by its null flag without reading it, and the
    // same text is not laid out again.
    if (!field || field->IsNull()) {
        if (!document()->isEmpty()) setPlainText(QString());
    } else {
        const QString text = QString::fromStdString(field->AsString());
        if (text != toPlainText()) setPlainText(text);
    }
    loading_ = false;
}

void DBMemo::keyPressEvent(QKeyEvent* event) {
    if (KeyMayType(this, link_, isReadOnly(), event)) QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !TextMayArrive(this, link_, isReadOnly())) return;
    QPlainTextEdit::inputMethodEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData* source) {
    if (!TextMayArrive(this, link_, isReadOnly())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void DBMemo::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    if (OnlyTheWindowLostFocus(event)) return;
    Guarded(this, [this] {
        try {
            link_.UpdateRecord();
        } catch (...) {
            setFocus();
            throw;
        }
    });
}

// ---------------------------------------------------------------- check box

namespace {
bool MatchesValue(const QString& values, const QString& text) {
    for (const QString& value : values.split(QLatin1Char(';')))
        if (value.compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}
}  // namespace

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent),
      DataAwareControl([this](store::Field* f) { Load(f); }, [this](store::Field& f) { Save(f); }) {}

void DBCheckBox::Load(store::Field* field) {
    const bool blocked = blockSignals(true);
    if (!field || field->IsNull()) {
        setCheckState(Qt::Unchecked);
    } else if (field->DataType() == store::FieldType::Boolean) {
        setCheckState(field->AsBoolean() ? Qt::Checked : Qt::Unchecked);
    } else {
        const QString text = QString::fromStdString(field->Text());
        setCheckState(MatchesValue(valueChecked_, text) ? Qt::Checked : Qt::Unchecked);
    }
    blockSignals(blocked);
}

void DBCheckBox::Save(store::Field& field) {
    if (field.DataType() == store::FieldType::Boolean) {
        field.SetAsBoolean(isChecked());
        return;
    }
    const QString values = isChecked() ? valueChecked_ : valueUnchecked_;
    field.SetAsString(values.section(QLatin1Char(';'), 0, 0).toStdString());
}

void DBCheckBox::nextCheckState() {
    Guarded(this, [this] {
        if (readOnly_ || !link_.Edit()) {
            QApplication::beep();
            return;
        }
        QCheckBox::nextCheckState();
        link_.SetModified();
        link_.UpdateRecord();
    });
}

void DBCheckBox::keyPressEvent(QKeyEvent* event) {
    bool cancelled = false;
    Guarded(this, [&] { cancelled = CancelledByEscape(link_, event); });
    if (!cancelled) QCheckBox::keyPressEvent(event);
}

void DBCheckBox::focusOutEvent(QFocusEvent* event) {
    QCheckBox::focusOutEvent(event);
    Guarded(this, [this] { link_.UpdateRecord(); });
}

// ---------------------------------------------------------------- radio group

DBRadioGroup::DBRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent),
      DataAwareControl([this](store::Field* f) { Load(f); }, [this](store::Field& f) { Save(f); }) {
    setLayout(new QHBoxLayout);
    layout()->setContentsMargins(8, 2, 8, 2);
}

void DBRadioGroup::SetItems(const QStringList& captions, const QStringList& values) {
    for (QRadioButton* button : buttons_) delete button;
    buttons_.clear();
    values_ = values;
    for (qsizetype i = 0; i < captions.size(); ++i) {
        auto* button = new QRadioButton(captions[i], this);
        button->setAutoExclusive(false);
        button->installEventFilter(this);
        layout()->addWidget(button);
        const int item = static_cast<int>(i);
        connect(button, &QRadioButton::clicked, this, GuardedSlot(this, [this, item] { Choose(item); }));
        buttons_.push_back(button);
    }
    link_.Reset();
}

QString DBRadioGroup::ValueOf(int item) const {
    if (item < values_.size() && !values_[item].isEmpty()) return values_[item];
    return buttons_.at(static_cast<size_t>(item))->text();
}

int DBRadioGroup::ItemIndex() const { return chosen_; }

void DBRadioGroup::Load(store::Field* field) {
    chosen_ = -1;
    const QString text = field ? QString::fromStdString(field->Text()) : QString();
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (field && ValueOf(static_cast<int>(i)) == text) chosen_ = static_cast<int>(i);
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const bool blocked = buttons_[i]->blockSignals(true);
        buttons_[i]->setChecked(static_cast<int>(i) == chosen_);
        buttons_[i]->blockSignals(blocked);
    }
    SetTabStop();
}

// The group is one stop of Tab and Enter: the chosen item's button (the first
// when none is chosen); the arrows move among the items.
void DBRadioGroup::SetTabStop() {
    const int stop = std::max(chosen_, 0);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFocusPolicy(static_cast<int>(i) == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

// An arrow moves to the neighbouring item and chooses it, as a click would.
bool DBRadioGroup::MoveByArrow(QRadioButton* from, int key) {
    int step = 0;
    if (key == Qt::Key_Left || key == Qt::Key_Up) step = -1;
    if (key == Qt::Key_Right || key == Qt::Key_Down) step = 1;
    const auto at = std::find(buttons_.begin(), buttons_.end(), from);
    if (step == 0 || at == buttons_.end()) return false;
    const int count = static_cast<int>(buttons_.size());
    const int item = (static_cast<int>(at - buttons_.begin()) + step + count) % count;
    buttons_[static_cast<size_t>(item)]->setFocus(Qt::TabFocusReason);
    if (readOnly_) return true;
    Guarded(this, [&] {
        if (!link_.Edit()) {
            QApplication::beep();
            return;
        }
        Choose(item);
    });
    return true;
}

void DBRadioGroup::Save(store::Field& field) {
    if (chosen_ >= 0) field.SetAsString(ValueOf(chosen_).toStdString());
}

void DBRadioGroup::Choose(int item) {
    if (item == chosen_) {
        Load(link_.field());  // a click on the chosen item keeps it chosen
        return;
    }
    chosen_ = item;
    link_.SetModified();
    try {
        link_.UpdateRecord();
    } catch (...) {
        link_.Reset();
        throw;
    }
}

bool DBRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    // Choosing an item puts the data set into edit first; a group that cannot
    // change swallows the click or key.
    const bool choosing =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
        (event->type() == QEvent::KeyPress &&
         (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Select));
    if (event->type() == QEvent::KeyPress && qobject_cast<QRadioButton*>(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool cancelled = false;
        Guarded(this, [&] { cancelled = CancelledByEscape(link_, key); });
        if (cancelled) return true;
        if (key->modifiers() == Qt::NoModifier && MoveByArrow(static_cast<QRadioButton*>(watched), key->key())) return true;
    }
    if (choosing && qobject_cast<QRadioButton*>(watched)) {
        if (readOnly_) return true;
        if (event->type() != QEvent::MouseButtonRelease) {
            bool editing = false;
            // An edit refused with an error swallows the click or key too.
            if (!Guarded(this, [&] { editing = link_.Edit(); })) return true;
            if (!editing) {
                QApplication::beep();
                return true;
            }
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

// ---------------------------------------------------------------- text

DBText::DBText(QWidget* parent)
    : QLabel(parent),
      DataAwareControl([this](store::Field* f) { setText(f ? QString::fromStdString(f->DisplayText()) : QString()); },
            [](store::Field&) {}) {}

}  // namespace orvel::browse
