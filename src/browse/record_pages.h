#pragma once
#include <QColor>
#include <QLabel>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <vector>

#include "browse/chart_grid.h"
#include "store/company_store.h"

class QTabBar;
class QTabWidget;
class QToolBar;

namespace orvel::browse {

class DBCheckBox;
class DBEdit;
class DBMemo;
class DBRadioGroup;

// A label of the record pages that orders the grid by its tag when clicked
// and opens the search when double-clicked (hand cursor).
class OrderLabel : public QLabel {
    Q_OBJECT
public:
    OrderLabel(const QString& text, int tag, QWidget* parent);
    int Tag() const { return tag_; }

signals:
    void clicked(int tag);
    void doubleClicked(int tag);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int tag_;
};

// The colours of one tab in its two states.
struct TabColours {
    QColor activeFont, activeBrush, inactiveFont, inactiveBrush;
};

// Paints the tabs of a page control ourselves: each tab's rectangle filled
// with the brush of its state and its caption written at x = left + 7 when
// active, left + 5 when inactive, y = top + 3. The colours are asked per tab
// each time the tabs are painted.
class OwnerDrawTabs : public QObject {
    Q_OBJECT
public:
    using ColoursOf = std::function<TabColours(int tab)>;
    OwnerDrawTabs(QTabWidget* pages, ColoursOf colours);
    // The colours the tab is painted with now (also for tests).
    TabColours ColoursFor(int tab) const { return colours_(tab); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PaintTabs(QTabBar* bar) const;
    QTabWidget* pages_;
    ColoursOf colours_;
};

// The record pages under the grid: the Cadastro page's editors and labels,
// the three comment pages with their inner page controls and nine memos,
// the annotations page; the owner-drawn tabs with their marks, and the focus
// colours and hints of the editors. The pages themselves belong to the
// window; this fills them.
class RecordPages : public QObject {
    Q_OBJECT
public:
    struct Pages {
        QTabWidget* pgcBottom = nullptr;
        QWidget* tabCadastro = nullptr;
        QWidget* tabANS = nullptr;
        QWidget* tabUnBR = nullptr;
        QWidget* tabDozazezez = nullptr;
        QWidget* tabAnotacao = nullptr;
    };

    RecordPages(store::CompanyStore& store, store::DataSource& dtsPlano, store::DataSource& dtsAuxiliar,
                const Pages& pages, QObject* parent = nullptr);
    ~RecordPages() override;

    void SetColours(const ChartColours& colours) { colours_ = colours; }

    // --- the Cadastro page
    DBEdit* edtClassificacao;
    DBCheckBox* ckbAnalitica;
    DBRadioGroup* rdgNatureza;
    DBEdit* edtNome;
    DBEdit* edtSintetica;
    DBEdit* edtClassAnterior;
    OrderLabel* LabelClassificacao;
    OrderLabel* LabelNome;
    OrderLabel* Label1;
    OrderLabel* lblClassAnterior;

    // --- the comment pages: PageControl1 (ANS), 2 (Dodoza Brasil), 3
    // (Vurarezev), each with three memos, in the chart's column order.
    std::array<QTabWidget*, 3> PageControls{};
    std::array<DBMemo*, 9> CommentMemos{};
    // The memos of one inner page control (0 ANS, 1 Dodoza Brasil, 2 Vurarezev).
    std::array<DBMemo*, 3> MemosOf(int pageControl) const;

    // --- the annotations page
    QToolBar* ToolBar2;
    DBMemo* mmoAnotacao;

    // The run-time state of start-up: editable Vurarezev memos, owner-drawn
    // tabs on the four page controls.
    void PrepareAtStartUp();
    bool OwnerDrawn() const { return !tabPainters_.empty(); }
    // Repaints the four page controls' tabs (their marks follow the row).
    void RepaintTabs();
    // Whether a tab of pgcBottom is marked (its page holds a filled comment).
    bool PageMarked(int tab) const;
    // The colours of a tab of pgcBottom (page control 0) or of an inner page
    // control (1 to 3).
    TabColours TabColoursOf(int pageControl, int tab) const;

    // The order labels follow the grid's order: the label of the order bold.
    // (The ordering itself is done by the chart view.)
    // A click on a label asks to order by its tag, a double click for the
    // search; the editors' hints go to the bottom status bar.
    std::function<void(int tag)> OnOrderRequested;
    std::function<void(int tag)> OnSearchRequested;
    std::function<void(const QString& hint)> ShowHint;
    // The shared focus-colour routine: (control, mode 0 entering / 1 leaving,
    // colour, read-only).
    std::function<void(QWidget* control, int mode, const QColor& colour, bool readOnly)> SetFocusColour;

    // The name editor follows the window's width.
    void WindowResized(int windowWidth);

    // Every editor and memo with the shared enter/exit handling.
    const std::vector<QWidget*>& Editors() const { return editors_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateCadastro(QWidget* page);
    QTabWidget* CreateCommentPage(QWidget* page, const char* name, int first, const std::array<const char*, 3>& captions,
                                  const std::array<QColor, 3>& colours);
    void CreateAnotacao(QWidget* page);
    void AddEditor(QWidget* editor, const QString& hint);
    void EditCodigoEnter(QWidget* editor);
    void EditCodigoExit(QWidget* editor);
    bool ReadOnlyEditor(QWidget* editor) const;
    QColor ButtonFace() const;
    QColor ButtonText() const;

    store::CompanyStore& store_;
    store::DataSource& dtsPlano_;
    store::DataSource& dtsAuxiliar_;
    Pages pages_;
    ChartColours colours_;
    std::vector<QWidget*> editors_;
    // The comment memos' own colours, which they keep when they lose the
    // focus.
    std::map<const QWidget*, QColor> pageColours_;
    std::vector<OwnerDrawTabs*> tabPainters_;
};

// Light cyan: the colour of the record editor that has the focus.
inline const QColor kEditorFocusColour{136, 255, 255};

}  // namespace orvel::browse
