/*
 * Shows a chart of accounts from a store data set in a Qt table view. ChartGridModel links itself
 * to a DataSource and hears its events: activation, new data and insert-state changes reset the
 * model, scrolling moves the cursor, and record changes repaint the current row. It reads a row's
 * look (text, colour, indent, icon, ancestor shading) by positioning the data set on that record,
 * and caches one row at a time. ChartGridDelegate paints each cell with DrawGridCell and lays the
 * icon from imlPlano over it. ChartGrid follows the model's cursorMoved signal to keep the current
 * cell, the selection and the scroll in step, and when the person moves the current cell it moves
 * the data set's cursor, going back to the cursor's row if that move fails.
 */
#include "browse/chart_grid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <algorithm>
#include <cstdint>
#include <exception>

#include "browse/error_boundary.h"
#include "store/account_structure_field.h"

namespace orvel::browse {

// ---------------------------------------------------------------- colours

QColor ChartColours::RowFont(int tipoValue, int status) const {
    // A hidden account (status 1) takes its own colour whatever its type; otherwise the type
    // indexes the tipo table, and a type outside it falls back to the first entry, so type 7 with
    // three entries uses tipo[0].
    if (status == 1) return kHiddenAccountColour;
    if (tipoValue < 0 || tipoValue >= static_cast<int>(tipo.size())) return tipo[0];
    return tipo[static_cast<size_t>(tipoValue)];
}

// ---------------------------------------------------------------- painting

void DrawGridCell(QPainter& painter, const QPalette& palette, const QRect& rect, const QString& text,
                  Qt::Alignment alignment, int margin, const QColor& font, const QColor& background,
                  GridCellState state) {
    // An invalid background means none was set, so the palette's base colour fills the cell; a
    // selected cell that shows its selection takes the highlight colours instead of both.
    QColor brush = background.isValid() ? background : palette.color(QPalette::Base);
    QColor pen = font;
    if (state.selected && state.showsSelection) {
        brush = palette.color(QPalette::Highlight);
        pen = palette.color(QPalette::HighlightedText);
    }
    painter.save();
    // The clip keeps text wider than the cell from spilling into its neighbours; the focus frame
    // is drawn after restore, outside this clip.
    painter.setClipRect(rect);
    painter.fillRect(rect, brush);
    if (!text.isEmpty()) {
        const QFontMetrics metrics(painter.font());
        int x = rect.left() + margin;
        // The text's width matters only when it is not left-aligned.
        if (alignment & Qt::AlignRight) {
            // Example: a cell from x 0 to 99, text 40 wide, margin 2: x = max(2, 100 - 40 - 2) =
            // 58. Text too wide for the cell still starts at the margin and is cut on the right.
            x = std::max(rect.left() + margin, rect.right() + 1 - metrics.horizontalAdvance(text) - margin);
        } else if (alignment & Qt::AlignHCenter) {
            // Example: a 100-wide cell and 40-wide text: x = 0 + max(2, 50 - 20) = 30.
            x = rect.left() + std::max(margin, rect.width() / 2 - metrics.horizontalAdvance(text) / 2);
        }
        painter.setPen(pen);
        // The baseline sits 2 pixels plus the font's ascent below the top; vertical alignment
        // flags are not used.
        painter.drawText(QPoint(x, rect.top() + 2 + metrics.ascent()), text);
    }
    painter.restore();
    if (state.focused) {
        QStyleOptionFocusRect option;
        option.rect = rect;
        option.palette = palette;
        option.backgroundColor = brush;
        option.state = QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange;
        QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter);
    }
}

// ---------------------------------------------------------------- icons

namespace {

// A 16 x 16 transparent picture painted by `draw`.
template <class Draw>
QImage PaintIcon(Draw draw) {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    // Unpainted pixels stay transparent, so the cell painted beneath shows through when the icon
    // is drawn over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

// A closed folder: a group of accounts.
QImage SyntheticIcon() {
    return PaintIcon([](QPainter& p) {
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        QPainterPath tab;
        tab.moveTo(1.5, 4.5);
        tab.lineTo(6.5, 4.5);
        tab.lineTo(8, 2.5);
        tab.lineTo(1.5, 2.5);
        tab.closeSubpath();
        p.drawPath(tab);
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
        p.setPen(QColor(255, 235, 160));
        p.drawLine(QPointF(2.5, 6), QPointF(13.5, 6));
    });
}

// A ruled sheet: an account that takes postings.
QImage AnalyticIcon() {
    return PaintIcon([](QPainter& p) {
        // Antialiasing is off here so the one-pixel rules fall on whole pixels.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QColor(90, 90, 110));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 10, 14);
        p.setPen(QColor(60, 110, 200));
        // Five rules, at y 4, 6, 8, 10 and 12.
        for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
    });
}

// A blue "i": instructions.
QImage InstructionsIcon() {
    return PaintIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 200));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6.8, 3.2, 2.4, 2.4));
        p.drawRect(QRectF(6.9, 6.5, 2.2, 6));
    });
}

// A speech balloon: comments.
QImage CommentsIcon() {
    return PaintIcon([](QPainter& p) {
        p.setPen(QColor(160, 120, 0));
        p.setBrush(QColor(255, 225, 90));
        QPainterPath balloon;
        balloon.addRoundedRect(QRectF(0.5, 1.5, 15, 10), 3, 3);
        QPainterPath tail;
        tail.moveTo(3.5, 11);
        tail.lineTo(3.5, 15);
        tail.lineTo(8, 11);
        tail.closeSubpath();
        // The union is outlined as one shape, so no line is drawn where the tail joins the
        // balloon.
        p.drawPath(balloon.united(tail));
        p.setPen(QColor(120, 90, 0));
        p.drawLine(QPointF(4, 5), QPointF(12, 5));
        p.drawLine(QPointF(4, 8), QPointF(10, 8));
    });
}

// A note with a pencil: a personal annotation.
QImage AnnotationIcon() {
    return PaintIcon([](QPainter& p) {
        p.setPen(QColor(60, 130, 60));
        p.setBrush(QColor(200, 245, 190));
        p.drawRect(QRectF(1.5, 1.5, 10, 13));
        p.drawLine(QPointF(3.5, 5), QPointF(9.5, 5));
        p.drawLine(QPointF(3.5, 8), QPointF(8.5, 8));
        p.setPen(QPen(QColor(220, 120, 20), 2.5, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(8, 14), QPointF(14.5, 6));
        p.setPen(QPen(QColor(60, 60, 60), 1.5));
        p.drawLine(QPointF(7, 15), QPointF(8, 13.8));
    });
}

}  // namespace

// The icons are painted once, on the first call; cells name their icon by its position in this
// list, so the order must not change.
const std::vector<QImage>& imlPlano() {
    static const std::vector<QImage> icons{SyntheticIcon(), AnalyticIcon(), InstructionsIcon(), CommentsIcon(),
                                           AnnotationIcon()};
    return icons;
}

// ---------------------------------------------------------------- model

namespace {
// The grid's columns in order: a column number indexes this list for ColumnField, ResolveFields
// and the header.
const char* const kColumnFields[] = {"Classificacao", "Analitica", "PossuiComentarios", "Nome"};

// The row indicator: a small black triangle pointing at the current row.
const QImage& IndicatorImage() {
    // Painted once and kept for every header repaint.
    static const QImage image = PaintIcon([](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(QPolygonF({QPointF(2, 4.5), QPointF(7.5, 8), QPointF(2, 11.5)}));
    });
    return image;
}
}  // namespace

ChartGridModel::ChartGridModel(QObject* parent) : QAbstractTableModel(parent) {}

ChartGridModel::~ChartGridModel() {
    // Unlinks so the data source never calls back into a destroyed model.
    if (source_) source_->RemoveLink(this);
}

void ChartGridModel::SetDataSource(store::DataSource* source) {
    // The same source again is a no-op, sparing a reset; otherwise the link moves to the new
    // source and the rows are rebuilt.
    if (source_ == source) return;
    if (source_) source_->RemoveLink(this);
    source_ = source;
    if (source_) source_->AddLink(this);
    Reset();
}

store::DataSet* ChartGridModel::dataSet() const { return source_ ? source_->dataSet() : nullptr; }

void ChartGridModel::SetColours(const ChartColours& colours) {
    colours_ = colours;
    Changed();
    // Every row's colour may change, so all cells are repainted.
    if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, kColumnCount - 1));
}

const char* ChartGridModel::ColumnField(int column) {
    return column >= 0 && column < kColumnCount ? kColumnFields[column] : "";
}

store::Field* ChartGridModel::FieldOf(int column) const {
    return column >= 0 && column < kColumnCount ? columnFields_[static_cast<size_t>(column)] : nullptr;
}

void ChartGridModel::SetTitleBold(int column, bool bold) {
    // A column out of range or a title already in that state emits nothing.
    if (column < 0 || column >= kColumnCount || titleBold_[static_cast<size_t>(column)] == bold) return;
    titleBold_[static_cast<size_t>(column)] = bold;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool ChartGridModel::Inserting() const {
    store::DataSet* ds = dataSet();
    return ds && ds->State() == store::DataSetState::Insert;
}

int ChartGridModel::InsertRow() const {
    store::DataSet* ds = dataSet();
    // The inserted row stands where the data set's cursor is; a negative position is clamped to 0.
    return std::max(0, ds ? ds->Position() : 0);
}

int ChartGridModel::CurrentRow() const {
    // While inserting, the current row is the inserted one, which the data set's own position does
    // not count.
    if (insertRow_ >= 0) return insertRow_;
    store::DataSet* ds = dataSet();
    if (!ds || !ds->Active()) return -1;
    return ds->Position();
}

void ChartGridModel::MoveToRow(int row) {
    store::DataSet* ds = dataSet();
    // No moves while a row is being inserted, or to a row the model doesn't hold.
    if (!ds || !ds->Active() || insertRow_ >= 0 || row < 0 || row >= rows_) return;
    ds->MoveTo(row);
}

void ChartGridModel::Reset() {
    beginResetModel();
    Changed();
    ResolveFields();
    store::DataSet* ds = dataSet();
    // Example: 10 records with an insert at position 3 give rows_ = 11 and insertRow_ = 3; model
    // rows 4 to 10 then show records 3 to 9 (see Row).
    rows_ = ds && ds->Active() ? ds->RecordCount() : 0;
    insertRow_ = -1;
    if (Inserting()) {
        insertRow_ = InsertRow();
        ++rows_;
    }
    endResetModel();
    // Emitted after endResetModel so the view already holds the new rows when it follows the
    // cursor.
    emit cursorMoved(CurrentRow());
}

void ChartGridModel::ActiveChanged() { Reset(); }
void ChartGridModel::DataSetChanged() { Reset(); }
void ChartGridModel::StateChanged() {
    Changed();
    // Only entering or leaving insert changes the rows (the extra inserted row); other state
    // changes keep them.
    if (Inserting() != (insertRow_ >= 0)) Reset();
}

void ChartGridModel::DataSetScrolled() {
    Changed();
    // Scrolling never changes the rows; a count that differs means the rows
    // changed while the controls were held.
    store::DataSet* ds = dataSet();
    int count = ds && ds->Active() ? ds->RecordCount() : 0;
    if (count + (insertRow_ >= 0 ? 1 : 0) != rows_) {
        Reset();
        return;
    }
    emit cursorMoved(CurrentRow());
}

void ChartGridModel::RecordChanged(store::Field*) {
    Changed();
    int row = CurrentRow();
    // A record change concerns the record under the cursor, so only that row's cells are
    // refreshed.
    if (row >= 0 && row < rows_) emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void ChartGridModel::ResolveFields() {
    store::DataSet* ds = dataSet();
    // Without an active data set, and for any field not found, the pointer is null and the parts
    // that use it are skipped.
    auto find = [ds](const char* name) { return ds && ds->Active() ? ds->FindField(name) : nullptr; };
    for (int c = 0; c < kColumnCount; ++c) columnFields_[static_cast<size_t>(c)] = find(kColumnFields[c]);
    // The cast yields null when the field is not an account-structure field, and then no row is
    // shaded as an ancestor.
    classificacao_ = dynamic_cast<store::TLXAccountStructureField*>(find("Classificacao"));
    tipo_ = find("Tipo");
    status_ = find("Status");
    nivel_ = find("Nivel");
    possuiInstrucoes_ = find("PossuiInstrucoes");
    possuiAnotacao_ = find("PossuiAnotacao");
}

ChartGridModel::RowLook ChartGridModel::ReadRow() const {
    RowLook row;
    // A missing Tipo or Status field reads as 0.
    const QColor font = colours_.RowFont(tipo_ ? static_cast<int>(tipo_->AsInteger()) : 0,
                                         status_ ? static_cast<int>(status_->AsInteger()) : 0);
    bool ancestor = false;
    if (current_ && classificacao_) {
        const int n = classificacao_->LevelCount();
        // A row is an ancestor of the current account when it has fewer levels and its value
        // equals the current account's value cut to that many levels: a two-level row matching the
        // first two levels of a three-level account is shaded.
        ancestor = n < current_->LevelCount() && classificacao_->PlainValue() == current_->ValueUpToLevel(n);
    }
    for (int c = 0; c < kColumnCount; ++c) {
        CellLook& look = row.cells[static_cast<size_t>(c)];
        store::Field* field = columnFields_[static_cast<size_t>(c)];
        // A column whose field is missing keeps the default look.
        if (!field) continue;
        look.font = font;
        look.ancestor = ancestor;
        if (ancestor) look.background = kAncestorBackground;
        look.text = QString::fromStdString(field->DisplayText());
    }
    // An 8-bit quantity, as the design has it; a level not set yet (a new
    // row) indents by nothing.
    if (nivel_ && nivel_->AsInteger() > 0) row.cells[kColNome].indent = static_cast<uint8_t>((nivel_->AsInteger() - 1) * 8);
    if (store::Field* analitica = columnFields_[kColAnalitica])
        row.cells[kColAnalitica].icon = analitica->AsBoolean() ? kIconAnalytic : kIconSynthetic;
    if (store::Field* comentarios = columnFields_[kColPossuiComentarios]) {
        int& icon = row.cells[kColPossuiComentarios].icon;
        // One cell holds one icon, so the annotation wins over comments, and comments over
        // instructions.
        if (possuiAnotacao_ && possuiAnotacao_->AsBoolean()) {
            icon = kIconAnnotation;
        } else if (comentarios->AsBoolean()) {
            icon = kIconComments;
        } else if (possuiInstrucoes_ && possuiInstrucoes_->AsBoolean()) {
            icon = kIconInstructions;
        }
    }
    return row;
}

const ChartGridModel::RowLook* ChartGridModel::Row(int row) const {
    store::DataSet* ds = dataSet();
    if (!ds || !ds->Active() || row < 0 || row >= rows_) return nullptr;
    // The cache key holds the current account's value because ancestor shading depends on it.
    const std::string current = current_ ? current_->Value() : std::string();
    // data() asks once per role and column, so the last row read is reused while its row,
    // generation and current account all match.
    if (row == cachedRow_ && cachedGeneration_ == generation_ && cachedCurrent_ == current) return &cached_;
    try {
        // The row being inserted, and the row being edited, show the values
        // being typed.
        if (row == insertRow_ || (ds->Editing() && insertRow_ < 0 && row == ds->Position())) {
            // Read straight from the cursor's record, whose fields hold the values being typed.
            cached_ = ReadRow();
        } else {
            // Rows after the inserted one stand one below their record: with an insert at 3, row 5
            // reads record 4; the scope positions the data set there for the read.
            const int position = insertRow_ >= 0 && row > insertRow_ ? row - 1 : row;
            store::DataSet::RowScope scope(*ds, position);
            cached_ = ReadRow();
        }
    } catch (const std::exception&) {
        // A value the mask cannot show must not stop the grid from painting.
        cached_ = RowLook{};
    }
    // A failed read is cached too, as an empty look, so the same row is not read again on every
    // paint.
    cachedRow_ = row;
    cachedGeneration_ = generation_;
    cachedCurrent_ = current;
    return &cached_;
}

ChartGridModel::CellLook ChartGridModel::Cell(int row, int column) const {
    if (column < 0 || column >= kColumnCount) return {};
    const RowLook* look = Row(row);
    return look ? look->cells[static_cast<size_t>(column)] : CellLook{};
}

// A flat table: only the invisible root has rows and columns.
int ChartGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }
int ChartGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant ChartGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole: return Cell(index.row(), index.column()).text;
    case Qt::ForegroundRole: return Cell(index.row(), index.column()).font;
    case Qt::BackgroundRole: {
        QColor background = Cell(index.row(), index.column()).background;
        // No background gives an empty value, so the view uses its own.
        return background.isValid() ? QVariant(background) : QVariant();
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(Cell(index.row(), index.column()).alignment);
    case IndentRole: return Cell(index.row(), index.column()).indent;
    case IconRole: return Cell(index.row(), index.column()).icon;
    case AncestorRole: return Cell(index.row(), index.column()).ancestor;
    default: return {};
    }
}

QVariant ChartGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // The triangle shows only in the current row's section; FollowCursor repaints this header
        // when the row changes.
        if (role == Qt::DecorationRole && section == CurrentRow()) return IndicatorImage();
        return {};
    }
    if (section < 0 || section >= kColumnCount) return {};
    switch (role) {
    case Qt::DisplayRole: {
        if (section == kColClassificacao) {
            store::Field* field = FieldOf(section);
            // The classification title comes from its field's label, with a fixed title when the
            // field is missing.
            return field ? QString::fromStdString(field->DisplayLabel()) : QStringLiteral("Classificação");
        }
        static const char* const titles[] = {"", "An", "Co", "Nome"};
        return QString::fromUtf8(titles[section]);
    }
    case Qt::FontRole: {
        QFont font = QApplication::font();
        font.setBold(titleBold_[static_cast<size_t>(section)]);
        font.setUnderline(titleUnderlined_[static_cast<size_t>(section)]);
        return font;
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

Qt::ItemFlags ChartGridModel::flags(const QModelIndex& index) const {
    // Every cell can be selected but none edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------- delegate

void ChartGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = qobject_cast<const ChartGridModel*>(index.model());
    // Any other model gets the default painting.
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ChartGridModel::CellLook look = model->Cell(index.row(), index.column());
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    GridCellState state;
    state.selected = option.state & QStyle::State_Selected;
    // The focus frame is drawn only when the view itself holds focus.
    state.focused = (option.state & QStyle::State_HasFocus) && view && view->hasFocus();
    state.showsSelection = true;  // the grid always shows its selection
    // The 2 adds a margin to the indent: a level-3 name starts 18 pixels in.
    DrawGridCell(*painter, option.palette, option.rect, look.text, look.alignment, look.indent + 2, look.font,
                 look.background, state);
    // The icon is drawn over the painted cell at its top-left corner; an icon number outside the
    // list draws nothing.
    if (look.icon >= 0 && look.icon < static_cast<int>(imlPlano().size()))
        painter->drawImage(option.rect.topLeft(), imlPlano()[static_cast<size_t>(look.icon)]);
}

// ---------------------------------------------------------------- view

namespace {
// The row indicator column: its width is fixed, so its size never needs the
// measure of every row's section (which a reset of many rows would ask).
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    QSize sizeHint() const override { return {12, defaultSectionSize()}; }
};

// The column titles, written 2 pixels from the left edge so that the titles
// of the 16-pixel columns ("An", "Co") fit.
class TitleHeader : public QHeaderView {
public:
    explicit TitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (!rect.isValid()) return;
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // The font role carries the bold and underline set through SetTitleBold and the model's
        // underline flags.
        const QVariant fontData = model()->headerData(logicalIndex, Qt::Horizontal, Qt::FontRole);
        const QString title = model()->headerData(logicalIndex, Qt::Horizontal).toString();
        QFont font = fontData.isValid() ? fontData.value<QFont>() : painter->font();
        // A title wider than its narrow column is written a little smaller.
        while (font.pointSize() > 6 && QFontMetrics(font).horizontalAdvance(title) > rect.width() - 3)
            font.setPointSize(font.pointSize() - 1);
        painter->save();
        painter->setFont(font);
        // The clip leaves out the section's last pixel column so the title never covers its right
        // edge.
        painter->setClipRect(rect.adjusted(0, 0, -1, 0));
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        painter->restore();
    }
};
}  // namespace

// The grid is the model's parent and owns it.
ChartGrid::ChartGrid(QWidget* parent) : QTableView(parent), model_(new ChartGridModel(this)) {
    setObjectName("grdPlano");
    setModel(model_);
    setItemDelegate(new ChartGridDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The grid scrolls to the cursor's row itself (FollowCursor), once.
    setAutoScroll(false);

    setHorizontalHeader(new TitleHeader(this));
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setMinimumSectionSize(8);
    // As many columns get an initial width as kInitialWidths holds.
    for (int c = 0; c < static_cast<int>(kInitialWidths.size()); ++c) setColumnWidth(c, kInitialWidths[static_cast<size_t>(c)]);

    // The row indicator: a narrow column of fixed rows, the current one marked.
    setVerticalHeader(new IndicatorHeader(this));
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are at least 18 pixels and the font's height plus 4, and fixed, so the indicator header
    // never measures them.
    rows->setDefaultSectionSize(std::max(18, fontMetrics().height() + 4));
    rows->setMinimumSectionSize(8);
    rows->setFixedWidth(12);
    rows->setHighlightSections(false);
    rows->setSectionsClickable(false);

    connect(titles, &QHeaderView::sectionClicked, this, GuardedSlot(this, [this](int column) { grdPlanoTitleClick(column); }));
    // The data set's cursor drives the view: each move from the model lands in FollowCursor.
    connect(model_, &ChartGridModel::cursorMoved, this, [this](int row) { FollowCursor(row); });
    // New rows: whatever the cursor does next is a jump.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { shownRow_ = -1; });
}

int ChartGrid::SelectedColumn() const { return selectedColumn_; }

void ChartGrid::SetSelectedColumn(int column) {
    // Columns out of range are ignored; following_ stops currentChanged from moving the data set.
    if (column < 0 || column >= model_->columnCount()) return;
    selectedColumn_ = column;
    int row = model_->CurrentRow();
    if (row < 0) return;
    following_ = true;
    setCurrentIndex(model_->index(row, column));
    following_ = false;
    SelectCurrent();
}

void ChartGrid::grdPlanoEnter() {
    // With focus the grid selects the single cell; on leaving, the whole row.
    setSelectionBehavior(QAbstractItemView::SelectItems);
    SelectCurrent();
}

void ChartGrid::grdPlanoExit() {
    // OnExit runs before the grid goes back to row selection.
    if (OnExit) OnExit();
    setSelectionBehavior(QAbstractItemView::SelectRows);
    SelectCurrent();
}

void ChartGrid::grdPlanoTitleClick(int column) {
    store::Field* field = model_->FieldOf(column);
    // Passes the column's field tag, or 0 when the column has no field.
    if (OnTitleClick) OnTitleClick(field ? field->Tag() : 0);
}

void ChartGrid::keyPressEvent(QKeyEvent* event) {
    store::DataSet* chart = model_->dataSet();
    // Esc without modifiers cancels the data set's edit or insert instead of reaching the table;
    // every other key gets the default handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && chart && chart->Active() &&
        chart->Editing()) {
        Guarded(this, [chart] { chart->Cancel(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ChartGrid::focusInEvent(QFocusEvent* event) {
    grdPlanoEnter();
    QTableView::focusInEvent(event);
}

void ChartGrid::focusOutEvent(QFocusEvent* event) {
    Guarded(this, [this] { grdPlanoExit(); });
    QTableView::focusOutEvent(event);
}

void ChartGrid::SelectCurrent() {
    if (!selectionModel()) return;
    QModelIndex current = currentIndex();
    // With no current cell the grid shows no selection.
    if (!current.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (RowSelect()) flags |= QItemSelectionModel::Rows;
    selectionModel()->select(current, flags);
}

bool ChartGrid::RowInSight(int row) const {
    if (row < 0 || row >= model_->rowCount()) return false;
    const QRect rect = visualRect(model_->index(row, 0));
    // Only a row fully inside the viewport counts; a partly shown one does not.
    return rect.top() >= 0 && rect.bottom() < viewport()->height();
}

// Keeps the cursor's row in sight. A step from a row in sight scrolls no more
// than it must; a jump (a search, a filter, new rows) puts the row a third of
// the way down, so that the accounts above it, its shaded synthetics among
// them, stay in sight too.
void ChartGrid::ShowRow(int row, int previousRow) {
    if (row < 0 || RowInSight(row)) return;
    const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
    // Example: a 360-pixel viewport with 18-pixel rows holds 20 rows; a jump to row 100 puts row
    // 94 at the top, so row 100 stands seventh.
    const int rowsInSight = std::max(viewport()->height() / rowHeight, 1);
    if (RowInSight(previousRow) && std::abs(row - previousRow) <= rowsInSight) {
        scrollTo(model_->index(row, selectedColumn_));
        return;
    }
    scrollTo(model_->index(std::max(row - rowsInSight / 3, 0), selectedColumn_), QAbstractItemView::PositionAtTop);
    // If the row is still not fully in sight after placing the top, the smallest scroll that shows
    // it follows.
    if (!RowInSight(row)) scrollTo(model_->index(row, selectedColumn_));
}

void ChartGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    const int row = model_->CurrentRow();
    // Passing the row as its own previous row makes a resize that hides it a jump, not a step.
    ShowRow(row, row);
}

void ChartGrid::FollowCursor(int row) {
    // following_ keeps currentChanged from sending this move back to the data set.
    following_ = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else {
        QModelIndex target = model_->index(row, selectedColumn_);
        if (currentIndex() != target) {
            setCurrentIndex(target);
        }
        // After a reset shownRow_ is -1, so the next move counts as a jump.
        ShowRow(row, shownRow_);
    }
    shownRow_ = row;
    following_ = false;
    SelectCurrent();
    // Repaints the indicator column so the triangle moves with the row.
    verticalHeader()->viewport()->update();
}

void ChartGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // The column the person moves to is kept, so FollowCursor stays in that column.
    if (current.isValid()) selectedColumn_ = current.column();
    // Moves made while following, to no cell, or within the cursor's own row leave the data set
    // alone.
    if (following_ || !current.isValid() || current.row() == model_->CurrentRow()) return;
    const bool moved = Guarded(this, [&] {
        try {
            model_->MoveToRow(current.row());
        } catch (...) {
            // The cursor refused to move (a record that cannot be posted):
            // the grid goes back to where the cursor stands while the error
            // is shown.
            FollowCursor(model_->CurrentRow());
            // Rethrown so the error still reaches Guarded once the grid has gone back.
            throw;
        }
    });
    if (!moved) {
        // The click or key that moved the grid goes on selecting its row once
        // this returns: the grid shows the cursor's row again after that.
        QMetaObject::invokeMethod(this, [this] { FollowCursor(model_->CurrentRow()); }, Qt::QueuedConnection);
        return;
    }
    // The data set may settle on another row than the one asked for; the grid then shows where it
    // stands.
    if (model_->CurrentRow() != current.row()) FollowCursor(model_->CurrentRow());
}

}  // namespace orvel::browse
