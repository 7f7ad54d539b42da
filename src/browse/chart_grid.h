#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "accounts/account_structure.h"
#include "store/account_structure_field.h"
#include "store/dataset.h"

class QPainter;

namespace orvel::browse {

// --- Colours -----------------------------------------------------------------

// The display colours the chart's painting needs, read once at start-up from
// the settings by the application (section Cores); the defaults are the
// settings' own defaults.
struct ChartColours {
    // Font colour by Tipo 0..5 (Normal, ANS, ANS_Ampliado, UnBR, Dozazezez,
    // Sugestao).
    std::array<QColor, 6> tipo{QColor(128, 0, 0), QColor(0, 0, 0), QColor(0, 128, 0),
                               QColor(128, 0, 128), QColor(0, 0, 255), QColor(255, 0, 0)};
    // Tabs whose comment is filled (GuiaComComentarioFundo / ...Fonte); an
    // invalid colour stands for the system's button face.
    QColor markedTabBackground;
    QColor markedTabFont{255, 0, 0};

    // The font colour of a row: grey for a hidden account, else by Tipo (an
    // unknown Tipo takes the colour of normal accounts).
    QColor RowFont(int tipo, int status) const;
};

inline const QColor kHiddenAccountColour{128, 128, 128};
inline const QColor kAncestorBackground{240, 240, 240};

// --- Cell painting -------------------------------------------------------------

struct GridCellState {
    bool selected = false;
    bool focused = false;
    // The grid has the focus or always shows its selection: selected cells
    // keep the highlight colours.
    bool showsSelection = true;
};

// Paints one grid cell: the brush and font colours (or the highlight colours
// of a selected cell), a focus rectangle or a filled rectangle, then the text
// clipped to the cell at y = top + 2 and x by the alignment with the margin.
// An invalid background means the column's colour (the palette's base).
void DrawGridCell(QPainter& painter, const QPalette& palette, const QRect& rect, const QString& text,
                  Qt::Alignment alignment, int margin, const QColor& font, const QColor& background,
                  GridCellState state);

// --- Row icons -------------------------------------------------------------------

// The 16 x 16 pictures of imlPlano, by index.
enum ChartIcon { kIconSynthetic = 0, kIconAnalytic = 1, kIconInstructions = 2, kIconComments = 3, kIconAnnotation = 4 };
const std::vector<QImage>& imlPlano();

// --- The grid's model ------------------------------------------------------------

// Roles of the chart grid's model besides Qt's display, foreground (font
// colour F), background (B: the ancestor shading; none for the column's
// colour) and alignment roles.
enum ChartGridRole {
    IndentRole = Qt::UserRole + 1,  // pixels of indentation of the cell's text
    IconRole,                       // imlPlano index drawn in the cell, -1 none
    AncestorRole,                   // the row is a strict ancestor of the current account
};

// The chart cursor seen as a table of four columns (Classificacao, Analitica,
// PossuiComentarios, Nome). Rows are read in place with DataSet::RowScope, so
// painting never moves the cursor; while a record is being inserted its new
// row shows at the cursor's place. The model follows the cursor through its
// data source.
class ChartGridModel : public QAbstractTableModel, private store::DataLink {
    Q_OBJECT
public:
    enum Column { kColClassificacao = 0, kColAnalitica = 1, kColPossuiComentarios = 2, kColNome = 3, kColumnCount };

    explicit ChartGridModel(QObject* parent = nullptr);
    ~ChartGridModel() override;

    void SetDataSource(store::DataSource* source);
    store::DataSource* dataSource() const { return source_; }
    store::DataSet* dataSet() const;

    void SetColours(const ChartColours& colours);
    const ChartColours& colours() const { return colours_; }
    // The classification of the selected account (kept by the after-scroll
    // sequence): its ancestors are shaded. None: no shading.
    void SetCurrentClassification(const TLXAccountStructure* current) {
        current_ = current;
        Changed();
    }

    // The field shown in a column, by name.
    static const char* ColumnField(int column);
    store::Field* FieldOf(int column) const;

    // Title styles, changed by the order selection.
    bool TitleBold(int column) const { return titleBold_[static_cast<size_t>(column)]; }
    void SetTitleBold(int column, bool bold);
    bool TitleUnderlined(int column) const { return titleUnderlined_[static_cast<size_t>(column)]; }

    // The row the chart cursor stands on; -1 when the chart is closed or empty.
    int CurrentRow() const;
    // Moves the cursor to a row of the grid (nothing while inserting).
    void MoveToRow(int row);

    // Everything the painting of one cell needs, read in one pass over the row.
    struct CellLook {
        QString text;
        QColor font;
        QColor background;  // invalid: the column's colour
        int indent = 0;
        int icon = -1;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool ancestor = false;
    };
    CellLook Cell(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The cursor moved (or the rows changed): the view follows.
    void cursorMoved(int row);

private:
    // DataLink
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void RecordChanged(store::Field* field) override;
    void StateChanged() override;

    // The four cells of a row, read together: painting asks for them one by
    // one, so the last row read is kept until anything changes.
    struct RowLook {
        std::array<CellLook, kColumnCount> cells;
    };
    void Reset();
    void Changed() { ++generation_; }
    void ResolveFields();
    bool Inserting() const;
    int InsertRow() const;
    RowLook ReadRow() const;
    const RowLook* Row(int row) const;

    store::DataSource* source_ = nullptr;
    ChartColours colours_;
    const TLXAccountStructure* current_ = nullptr;
    std::array<bool, kColumnCount> titleBold_{true, false, false, false};
    std::array<bool, kColumnCount> titleUnderlined_{true, false, false, true};
    int rows_ = 0;
    int insertRow_ = -1;

    // The fields the painting reads, found when the data set opens.
    std::array<store::Field*, kColumnCount> columnFields_{};
    store::TLXAccountStructureField* classificacao_ = nullptr;
    store::Field* tipo_ = nullptr;
    store::Field* status_ = nullptr;
    store::Field* nivel_ = nullptr;
    store::Field* possuiInstrucoes_ = nullptr;
    store::Field* possuiAnotacao_ = nullptr;

    uint64_t generation_ = 0;
    mutable RowLook cached_;
    mutable int cachedRow_ = -1;
    mutable uint64_t cachedGeneration_ = 0;
    mutable std::string cachedCurrent_;
};

// Paints the grid's cells (grdPlanoDrawColumnCell).
class ChartGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The chart grid grdPlano: read-only, whole-row selection while it does not
// have the focus (only the current cell while it has), clickable titles that
// order by the column's field tag, every cell painted by ChartGridDelegate.
class ChartGrid : public QTableView {
    Q_OBJECT
public:
    explicit ChartGrid(QWidget* parent = nullptr);

    ChartGridModel* chartModel() const { return model_; }
    void SetDataSource(store::DataSource* source) { model_->SetDataSource(source); }

    // The column widths at start: 179, 16, 16, 253.
    static constexpr std::array<int, 4> kInitialWidths{179, 16, 16, 253};

    // Whole-row selection, as the grid's option (switched by focus).
    bool RowSelect() const { return selectionBehavior() == QAbstractItemView::SelectRows; }
    // The grid's selected column.
    int SelectedColumn() const;
    void SetSelectedColumn(int column);

    // A click on a column title asks to order by the tag of its field
    // (Classificacao 1, Nome 2, others 0).
    std::function<void(int tag)> OnTitleClick;
    // The grid lost the focus (the incremental search ends there).
    std::function<void()> OnExit;

protected:
    // Escape cancels the edit of the record (the search's characters are
    // taken before the grid sees them).
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    bool RowInSight(int row) const;
    void ShowRow(int row, int previousRow);
    void grdPlanoEnter();
    void grdPlanoExit();
    void grdPlanoTitleClick(int column);
    void FollowCursor(int row);
    void SelectCurrent();

    ChartGridModel* model_;
    bool following_ = false;
    // Kept apart from the current index, which a reset of the rows clears.
    int selectedColumn_ = 0;
    // The cursor's row the grid last followed; -1 after new rows.
    int shownRow_ = -1;
};

}  // namespace orvel::browse
