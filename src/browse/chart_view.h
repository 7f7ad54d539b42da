#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "accounts/account_structure.h"
#include "store/company_store.h"
#include "store/schemas.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPlainTextEdit;

namespace orvel::browse {

class ChartGrid;

// The orders of the chart grid, by the tag of their menu items, labels and
// column fields.
enum ChartOrder { kOrderClassificacao = 1, kOrderNome = 2, kOrderUltimoNivel = 3 };

// The chart's filter expression (store/schemas.h), as the view builds it.
using store::ChartFilterExpression;

// Height of the synthetics panel for a count of lines (13 pixels a line and
// 10 for the frame).
int SyntheticsPanelHeight(int lines);

// What the main window shows of the chart beyond the grid's own painting:
// the row-change sequence, the orders, the level, branch and hidden-account
// filters that keep the selected account, and the synthetics panel. It works
// on the window's components, given as parts (any may be missing in a test).
class ChartView : public QObject {
    Q_OBJECT
public:
    struct Parts {
        ChartGrid* grdPlano = nullptr;
        QPlainTextEdit* mmoSinteticas = nullptr;
        // The selected account's classification and the branch of the
        // classification filter, kept by the window with the company's mask.
        TLXAccountStructure* currentClassification = nullptr;
        TLXAccountStructure* branch = nullptr;
        // The window's deepest level (MaxLevel).
        const int* maxLevel = nullptr;

        QAction* actFiltrarNivelSelecionado = nullptr;
        QAction* actFiltrarClassificacao = nullptr;  // checkable
        QAction* actExibirOcultas = nullptr;         // checkable
        QAction* actExibirPainelSinteticas = nullptr;  // checkable

        // The order items by tag - 1, in the main menu and in popOrdenar.
        std::array<QAction*, 3> orderItems{};
        std::array<QAction*, 3> popOrderItems{};
        QMenu* mnuFiltrarNivel = nullptr;
        QMenu* popFiltrarNivel = nullptr;
        QMenu* mnuSinteticas = nullptr;
        QAction* mnuSinteticas0 = nullptr;  // "<Auto>"

        QLabel* LabelClassificacao = nullptr;
        QLabel* LabelNome = nullptr;
    };

    // Takes over the chart cursor's after-scroll event (a handler already
    // there runs first) and follows the cursor's other changes of row.
    ChartView(store::CompanyStore& store, const Parts& parts, QObject* parent = nullptr);
    ~ChartView() override;
    // Gives the after-scroll event and the grid's title clicks back and stops
    // following the cursor. Call it while the store and the grid still exist:
    // the destructor touches neither, since the window's members may be gone
    // by then.
    void Detach();

    const Parts& parts() const { return parts_; }
    int MaxLevel() const;

    // --- the row change: runs as tblPlano's after-scroll event, and also
    // whenever the cursor reports that its rows changed (a post, a cancel, a
    // filter lifted or restored, a new order, the end of work done with the
    // controls held), which moves it or changes its record without a scroll
    // event: the view always shows the row the cursor stands on.
    void tblPlanoAfterScroll();
    // Steps of the sequence that belong to other pieces: the editors'
    // protection, the annotation's position, the repaint of the tabs.
    std::function<void()> RefreshEditProtection;
    std::function<void()> PositionAnnotation;
    std::function<void()> RepaintTabs;

    // actGrade: the grid becomes the window's active control.
    void actGradeExecute();

    // --- orders
    // Applies order k (1 classification, 2 name, 3 last level); other values
    // are ignored and answer false.
    bool SetOrder(int k);
    int Order() const { return order_; }

    // --- level filter and menus
    // Builds the level menus and the synthetics-count menu for MaxLevel.
    void BuildLevelMenus();
    int LevelFilter() const { return levelFilter_; }
    // FiltrarNivel1Click: the level filter becomes n, the items n are ticked
    // and the filters applied.
    void SetLevelFilter(int n);
    void actFiltrarNivelSelecionadoExecute();
    void actLimparFiltroNivelExecute();
    // The disable filters of the two level commands.
    bool FiltrarNivelSelecionadoDisabled() const;
    bool LimparFiltroNivelDisabled() const;

    // --- branch and hidden accounts (after the action toggled its tick)
    void actFiltrarClassificacaoExecute();
    void actExibirOcultasExecute();

    // The expression for the filters in force.
    std::string FilterExpression() const;
    // Sets the expression on the chart and returns to the account that was
    // selected, or to the nearest one in classification order.
    void ApplyFilters();
    // The start-of-session state: level filter at MaxLevel (applying the
    // filters), no branch.
    void ResetFilters();

    // --- synthetics panel
    int SyntheticsCount() const { return syntheticsCount_; }
    // mnuSinteticas0Click: every count item, "<Auto>" (0) included.
    void SetSyntheticsCount(int count);
    void actExibirPainelSinteticasExecute();
    void RefreshSyntheticsPanel();
    QStringList SyntheticsLines() const;

signals:
    // The order changed (the labels of the record pages follow it).
    void orderChanged(int order);

private:
    class RowLink;

    bool Checked(const QAction* action, bool otherwise) const;
    void TickLevelItems(int n);
    QAction* AddLevelItem(QMenu* menu, QActionGroup* group, int n);
    void ClearMenu(QMenu* menu, QAction* keep);

    store::CompanyStore& store_;
    Parts parts_;
    int order_ = kOrderClassificacao;
    int levelFilter_ = 0;
    int syntheticsCount_ = 3;
    QActionGroup* levelGroup_ = nullptr;
    QActionGroup* popLevelGroup_ = nullptr;
    QActionGroup* syntheticsGroup_ = nullptr;
    QActionGroup* orderGroup_ = nullptr;
    QActionGroup* popOrderGroup_ = nullptr;
    store::DataSet::Event previousAfterScroll_;
    std::unique_ptr<RowLink> rowLink_;
};

}  // namespace orvel::browse
