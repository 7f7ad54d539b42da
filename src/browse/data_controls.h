#pragma once
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "store/dataset.h"

class QRadioButton;

namespace orvel::browse {

// The link of one data-aware control to one field of a data source's data
// set. It tells the control when to show the field again and hands the
// control's pending value to the field before the data set posts, and on the
// platform's "automatic edit": a control the user starts typing into puts the
// browsing data set into edit first.
class FieldDataLink : public store::DataLink {
public:
    // load: show the field's current value (called with the field, or nullptr
    // when there is none); save: write the control's value into the field.
    FieldDataLink(std::function<void(store::Field*)> load, std::function<void(store::Field&)> save);
    ~FieldDataLink() override;
    FieldDataLink(const FieldDataLink&) = delete;
    FieldDataLink& operator=(const FieldDataLink&) = delete;

    void SetDataSource(store::DataSource* source);
    store::DataSource* dataSource() const { return source_; }
    void SetFieldName(const std::string& name);
    const std::string& fieldName() const { return fieldName_; }
    store::Field* field() const;
    store::DataSet* dataSet() const { return source_ ? source_->dataSet() : nullptr; }

    // The data set is being edited or inserted.
    bool Editing() const;
    // Whether typing may change the field: an open data set that can be
    // modified and a field that is not read-only.
    bool CanModify() const;
    // Puts a browsing data set into edit (the automatic edit on typing);
    // answers whether it is now being edited. A refusal raised by the data
    // set's events propagates.
    bool Edit();
    // Replaces the automatic edit's Edit() of the data set (the annotation
    // memo starts a new annotation rather than edit the placeholder).
    std::function<void(store::DataSet&)> OnAutoEdit;
    // The control holds a value the field does not have yet.
    void SetModified() { modified_ = true; }
    bool Modified() const { return modified_; }
    // Writes a pending value into the field (on leaving the control and
    // before a post).
    void UpdateRecord();
    // Shows the field's value again, dropping any pending one.
    void Reset();

private:
    void ActiveChanged() override { Reset(); }
    void DataSetChanged() override { Reset(); }
    void DataSetScrolled() override { Reset(); }
    void RecordChanged(store::Field* field) override;
    void StateChanged() override;
    void UpdateData() override { UpdateRecord(); }

    std::function<void(store::Field*)> load_;
    std::function<void(store::Field&)> save_;
    store::DataSource* source_ = nullptr;
    std::string fieldName_;
    bool modified_ = false;
    bool saving_ = false;
};

// The Qt input mask for an edit mask of the program's masks ("9.9.99;0"):
// "9" an optional digit, "0" a required one, other characters literal; the
// part after ";" is dropped. Blanks show as "_".
QString QtInputMask(const std::string& editMask);
// The digits typed into a masked text as the field receives them: the
// literals left out, a blank position inside as a space, blank positions at
// the end dropped.
std::string UnmaskedText(const std::string& editMask, const QString& displayText);

// What every data-aware control offers: its binding to a data source and a
// field name.
class DataAwareControl {
public:
    void SetDataSource(store::DataSource* source) { link_.SetDataSource(source); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    FieldDataLink& link() { return link_; }

protected:
    DataAwareControl(std::function<void(store::Field*)> load, std::function<void(store::Field&)> save)
        : link_(std::move(load), std::move(save)) {}
    ~DataAwareControl() = default;
    FieldDataLink link_;
};

// Lets every data-aware control inside root go of its data source (before
// the sources go away while the controls stay).
void UnbindDataControls(QWidget* root);

// Escape in a data-aware control drops the text typed into it; with nothing
// typed (or pressed again) it cancels the record's edit.

// A data-aware single-line editor (edt...). Shows the field's display text;
// while the user can type into it, its edit text laid into the field's edit
// mask. A classification field therefore shows 1.2.3.01 and receives the
// plain digits 12301. It takes no more characters than its text field holds.
class DBEdit : public QLineEdit, public DataAwareControl {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // QLineEdit's own default length.
    static constexpr int kUnlimitedLength = 32767;
    void Load(store::Field* field);
    void Save(store::Field& field);
    std::string editMask_;
    bool loading_ = false;
};

// A data-aware memo (mmo...) over a memo or text field.
class DBMemo : public QPlainTextEdit, public DataAwareControl {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void Load(store::Field* field);
    bool loading_ = false;
};

// A data-aware check box (ckb...). A boolean field is ticked by its value;
// any other field when its text equals the first of the checked values
// (ValueChecked, "True" by default; texts separated by ";" and compared
// without case) and unticked when it equals one of the unchecked values.
class DBCheckBox : public QCheckBox, public DataAwareControl {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& text = {}, QWidget* parent = nullptr);
    void SetValueChecked(const QString& values) { valueChecked_ = values; }
    void SetValueUnchecked(const QString& values) { valueUnchecked_ = values; }
    // Read-only: shows the field but ignores clicks and keys.
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsReadOnly() const { return readOnly_; }

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Load(store::Field* field);
    void Save(store::Field& field);
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
    bool readOnly_ = false;
};

// A data-aware radio group (rdg...): one button per item; the item whose
// value (or, without values, whose caption) equals the field's text is
// checked, and choosing an item writes its value. The group is one stop for
// Tab; the arrows move among its items and choose them.
class DBRadioGroup : public QGroupBox, public DataAwareControl {
    Q_OBJECT
public:
    explicit DBRadioGroup(const QString& title = {}, QWidget* parent = nullptr);
    void SetItems(const QStringList& captions, const QStringList& values = {});
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool IsReadOnly() const { return readOnly_; }
    // The checked item, -1 none.
    int ItemIndex() const;
    QRadioButton* Button(int item) const { return buttons_.at(static_cast<size_t>(item)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Load(store::Field* field);
    void Save(store::Field& field);
    void Choose(int item);
    void SetTabStop();
    bool MoveByArrow(QRadioButton* from, int key);
    QString ValueOf(int item) const;
    std::vector<QRadioButton*> buttons_;
    QStringList values_;
    int chosen_ = -1;
    bool readOnly_ = false;
};

// A read-only label showing a field's display text (lbl... bound to a field).
class DBText : public QLabel, public DataAwareControl {
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);
};

}  // namespace orvel::browse
