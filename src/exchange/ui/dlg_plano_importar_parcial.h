#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QDialog>
#include <QStyledItemDelegate>
#include <string>

#include "exchange/company_import.h"
#include "store/dataset.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvel::exchange {

// What the import dialog needs of the program: the open company (its chart
// tblPlano, borrowed), where the companies are, and the grid's font colours.
struct CompanyImportContext {
    store::CompanyStore* store = nullptr;
    std::string baseFolder;
    // The open company's code, named by the refusal of an old source.
    std::string companyCode;
    // [Cores] ContaAnalítica and ContaTítulo.
    QColor analyticFont{0, 0, 255};
    QColor syntheticFont;
    // Orvel.ini, where the dialog keeps its last source and check box.
    std::string iniFile;
};

// The source chart as the grid shows it: the classification (under the open
// company's mask) and the name of every account, analytic accounts in one
// font colour, the others in another. The model follows the source through
// its data set's notifications.
class SourceGridModel : public QAbstractTableModel, private store::DataLink {
    Q_OBJECT
public:
    enum Column { kColClassificacao = 0, kColNome = 1, kColumnCount };

    SourceGridModel(store::DataSet& source, std::string editMask, QColor analyticFont, QColor syntheticFont,
                    QObject* parent = nullptr);
    ~SourceGridModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The source's current record moved to this row.
    void cursorMoved(int row);

private:
    // DataLink
    void ActiveChanged() override { Reset(); }
    void DataSetChanged() override { Reset(); }
    void DataSetScrolled() override;
    void Reset();

    store::DataSet& source_;
    std::string editMask_;
    QColor analyticFont_;
    QColor syntheticFont_;
    int rows_ = 0;
};

// Paints the source grid's cells with the program's grid-cell routine: the
// row's font colour, the column's colour, the selection colours on the
// selected row.
class SourceGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// "Importar contas de outra empresa": the person picks a company, finds the
// account that heads the branch in its chart, chooses whether accounts the
// open chart already has are rewritten, and imports the branch, all or
// nothing. A failed import is shown and the dialog stays open for another
// choice; a successful one says what it did and closes with the positive
// result. Enter moves to the next control (and presses a focused button).
class TDlgPlanoImportarParcial : public QDialog {
    Q_OBJECT
public:
    // currentClassification: the stored classification of the chart's
    // current account; the grid starts on the source's account with that
    // classification when there is one.
    TDlgPlanoImportarParcial(const CompanyImportContext& context, const std::string& currentClassification,
                             QWidget* parent = nullptr);
    // Writes the dialog's settings, whatever the outcome.
    ~TDlgPlanoImportarParcial() override;

    // Opens the company chosen in the list as the source (refusing an old
    // chart, which leaves the source closed and the grid empty), on the
    // account with the chart's current classification when it has one.
    void ComboBoxOrigemChange();
    // Moves the grid to the nearest account at or after the typed
    // classification (dots and other separators left out).
    void EditLocalizarChange();
    // "&Importar": asks, then imports the branch headed by the account
    // selected in the grid.
    void BotProcessarClick();

    CompanySource& source() { return source_; }
    // What the last import did.
    const CompanyImportResult& importResult() const { return result_; }

    QComboBox* ComboBoxOrigem;
    QCheckBox* ckbAtualizar;
    QLineEdit* EditLocalizar;
    QTableView* GridOrigem;
    QPushButton* BotProcessar;
    QPushButton* BotCancelar;

    // Esc or the window's close button: not while an import runs (the
    // progress window lets pending events through).
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowSource(int row);
    void FollowGrid();
    void LayOutColumns();

    CompanyImportContext context_;
    const std::string currentClassification_;
    CompanySource source_;
    SourceGridModel* model_;
    CompanyImportResult result_;
    bool following_ = false;
    bool importing_ = false;
};

// Shows the import dialog modally for the open company and answers whether
// it closed with the positive result (an import done).
bool ShowCompanyImportDialog(const CompanyImportContext& context, const std::string& currentClassification,
                             QWidget* parent = nullptr);

}  // namespace orvel::exchange
