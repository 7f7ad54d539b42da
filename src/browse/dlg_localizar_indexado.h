#pragma once
#include <QDialog>
#include <QString>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvel::store {
class DataSet;
class Field;
}  // namespace orvel::store

namespace orvel::browse {

// The indexed search: the nearest record of the table's current index for a
// typed text. Created for one use, shown modally, released when closed.
class TDlgLocalizarIndexado : public QDialog {
    Q_OBJECT
public:
    // editMask: the edit mask of Texto, in the program's notation ("" none).
    TDlgLocalizarIndexado(store::DataSet& table, const std::string& editMask, QWidget* parent = nullptr);

    // Shows the label of the table's index and, for a date index without a
    // mask, the date mask; called when the dialog opens.
    void Prepare();
    // Moves the table to the nearest record for the text; raises the
    // dialog's errors, after which the dialog stays usable.
    void BotProcurarClick();

    const std::string& EditMask() const { return editMask_; }
    // The text as the masked edit hands it on: without the mask's literals
    // unless the mask keeps them, and empty while no position is filled.
    std::string SearchText() const;

    // Shown when the table has no index name (or the primary one).
    QString DefaultDescription = QStringLiteral("Código");

    QLabel* Etiqueta;
    QLineEdit* Texto;
    QPushButton* BotProcurar;
    QPushButton* BotFechar;

private:
    void SetEditMask(const std::string& editMask);
    void SelectText();

    store::DataSet& table_;
    std::string editMask_;
};

// actLocalizarExecute: the indexed search on the chart table, with the
// classification mask on the text when the table is in a classification
// order.
void RunIndexedSearch(store::DataSet& table, const std::string& classificationEditMask, QWidget* parent);

// actLocalizarSinteticaExecute: moves the table to the record whose
// classification is exactly the current record's synthetic classification
// (the field `sintetica`), when one is visible; otherwise the table stays.
// The table's order is the same afterwards.
void JumpToSynthetic(store::DataSet& table, const store::Field& sintetica);

}  // namespace orvel::browse
