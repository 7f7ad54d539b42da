#pragma once
#include <QAbstractItemView>
#include <QDialog>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvel::store {
class DataSet;
class Field;
}  // namespace orvel::store

namespace orvel::browse {

// Where a search value may sit in a field's text (the order of EditTipo).
enum class MatchKind { WholeField = 0, StartOfField = 1, AnyPart = 2 };

// Upper-cases the letters a to z only: accented letters keep their case, so
// "ação" becomes "AçãO".
std::string UpperCaseAToZ(std::string_view text);
// Whether a text (already upper-cased when case is ignored) holds the value
// as the kind asks.
bool TextMatches(MatchKind kind, std::string_view text, std::string_view value);

// Where the field search dialog goes: beside the focused control's screen
// rectangle, right of it and below it when there is room, else left and
// above, else against the screen's right and bottom edges (the bottom keeps
// 50 pixels free).
QPoint DialogPlacement(const QRect& control, const QSize& dialog, const QRect& screen);

// The field search: any visible field of a table, its whole text, its start
// or any part of it, with or without case, first, next, previous or last
// match. While open it searches the whole table: a filter in force is lifted
// and put back when the dialog closes.
class TDlgLocalizar : public QDialog {
    Q_OBJECT
public:
    // focusedControl: the control that had the focus (placement, and a grid
    // shows whole rows while the dialog is open); focusedField: that
    // control's field, preselected (nullptr: none).
    TDlgLocalizar(store::DataSet& table, QWidget* focusedControl, const store::Field* focusedField,
                  QWidget* parent = nullptr);
    ~TDlgLocalizar() override;

    // Runs one of the four searches (tag 0 first, 1 next, 2 previous, 3
    // last); raises the dialog's error when no field is chosen.
    void Search(int tag);

    // The names of the fields offered, parallel to the items of EditCampo.
    const std::vector<std::string>& FieldNames() const { return fieldNames_; }
    bool ScanMode() const { return scanMode_; }

    QComboBox* EditCampo;
    QLineEdit* EditValor;
    QButtonGroup* EditTipo;
    QCheckBox* EditCase;
    QPushButton* BotPrimeiro;
    QPushButton* BotProximo;
    QPushButton* BotAnterior;
    QPushButton* BotUltimo;
    QPushButton* BotFechar;

    void done(int result) override;

private:
    void FillFields(const store::Field* focusedField);
    void LiftFilter();
    void ShowWholeRowsInGrid();
    void Restore();
    void PrepareCriteria();
    store::Field* ChosenField() const;
    // The matcher: the field's text (a memo's value, else its display
    // text) against the prepared value.
    bool Accepts(const store::Field& field) const;
    bool AcceptsText(std::string_view text) const;
    bool Scan(int tag);
    void ShowOutcome(int tag, bool found);

    store::DataSet& table_;
    std::vector<std::string> fieldNames_;
    std::string searchValue_;
    bool criteriaChanged_ = true;
    bool scanMode_ = false;
    MatchKind kind_ = MatchKind::StartOfField;
    bool caseSensitive_ = false;
    store::Field* field_ = nullptr;

    // What the dialog changed, to put back when it closes.
    bool restored_ = false;
    bool wasFiltered_ = false;
    std::string savedFilter_;
    std::function<void(store::DataSet&, bool&)> savedFilterRecord_;
    QPointer<QAbstractItemView> grid_;
    QAbstractItemView::SelectionBehavior savedSelectionBehavior_ = QAbstractItemView::SelectItems;
    int savedColumn_ = -1;
};

// actLocalizarEspecialExecute: the field search on a table, beside the
// control that has the focus.
void RunFieldSearch(store::DataSet& table, QWidget* focusedControl, const store::Field* focusedField,
                    QWidget* parent);

}  // namespace orvel::browse
