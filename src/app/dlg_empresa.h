#pragma once
#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;

namespace orvel::store {
class DataSet;
}

namespace orvel::app {

class CompanyListModel;

// The company chooser: the company list in a read-only grid (code and trade
// name) with "Selecionar" and "Cancelar". The grid works on the list itself,
// so the list stays on the company the person moved to, whatever the answer.
// Typing in the grid searches the codes incrementally (Backspace takes back a
// character, Esc ends the search before it closes the dialog); a double
// click or Enter selects.
class TDlgEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit TDlgEmpresa(store::DataSet& companies, QWidget* parent = nullptr);
    ~TDlgEmpresa() override;

    bool Searching() const { return searching_; }
    const QString& SearchText() const { return searchText_; }

    QTableView* grdEmpresa;
    QPushButton* BotOk;
    QPushButton* BotCancelar;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void StartSearching();
    void StopSearching();
    void SearchNearest();
    void ShowCurrentCompany();
    void FollowGrid();

    store::DataSet& companies_;
    CompanyListModel* model_;
    bool searching_ = false;
    QString searchText_;
    bool following_ = false;
};

}  // namespace orvel::app
