/*
 * Tests ChartGrid and its ChartGridModel over a BrowseCompany chart of accounts. GridHarness
 * attaches the grid to the company's data source and gives the model the current classification.
 * The table's after-scroll hook updates that classification, so moving the dataset cursor changes
 * what the model reports, and moving the grid's current index moves the cursor. The tests cover
 * columns and headers, the model's roles (display, ancestor shading, indent, icons, colours),
 * pixels grabbed from the rendered viewport, inserts and cancels, focus-dependent row selection,
 * and scrolling that keeps the current row in sight.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <map>

#include "browse/chart_grid.h"
#include "common/browse_fixture.h"

using namespace orvel;
using namespace orvel::browse;
using orvel::testing::BrowseCompany;

namespace {

// Owns the company and the grid. The grid is declared second, so it is destroyed before the data
// source it points at.
struct GridHarness {
    BrowseCompany company;
    ChartGrid grid;
    explicit GridHarness(const std::vector<orvel::testing::ChartAccount>& accounts = orvel::testing::SampleChart())
        : company(accounts) {
        grid.resize(600, 400);
        grid.SetDataSource(&company.dtsPlano);
        grid.chartModel()->SetCurrentClassification(&company.current);
        // The after-scroll sequence keeps the current classification.
        company.store.tblPlano.AfterScroll = [this](store::DataSet&) {
            company.current.SetValue(company.store.tblPlanoClassificacao->PlainValue());
        };
    }
    ChartGridModel& model() { return *grid.chartModel(); }
    // Scans column 0 for a masked classification such as "3.1.1.2.05". It returns -1 when the
    // classification is absent, which index() turns into an invalid index whose data() is an
    // invalid QVariant.
    int RowOf(const QString& masked) {
        for (int row = 0; row < model().rowCount(); ++row)
            if (model().index(row, 0).data().toString() == masked) return row;
        return -1;
    }
    QVariant Data(const QString& masked, int column, int role) { return model().index(RowOf(masked), column).data(role); }
    // True only when the whole first cell lies within the viewport, so a partly visible row counts
    // as out of sight.
    bool InSight(int row) {
        return grid.viewport()->rect().contains(grid.visualRect(model().index(row, 0)));
    }
};

// 1, 11 to 19 and 111 to 199: 91 accounts over three levels.
std::vector<orvel::testing::ChartAccount> TallChart() {
    // Codigo runs from 1 to 91. Each group, such as "18", is followed by its nine accounts "181"
    // to "189", in classification order.
    std::vector<orvel::testing::ChartAccount> accounts{{1, "1", "Ativo", 1}};
    int codigo = 2;
    for (int group = 1; group <= 9; ++group) {
        const std::string synthetic = "1" + std::to_string(group);
        accounts.push_back({codigo++, synthetic, "Grupo " + synthetic, 2});
        for (int account = 1; account <= 9; ++account)
            accounts.push_back({codigo++, synthetic + std::to_string(account), "Conta", 3, true});
    }
    return accounts;
}

}  // namespace

// Fatal mode aborts on any model inconsistency during the select and filter that follow. The
// filter leaves 9 of the 11 rows.
TEST(ChartGrid, ModelPassesTheItemModelTester) {
    GridHarness h;
    QAbstractItemModelTester tester(&h.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    h.company.Select("321");
    h.company.store.tblPlano.SetFilter("Status<>1");
    h.company.store.tblPlano.SetFiltered(true);
    EXPECT_EQ(h.model().rowCount(), 9);
}

// Widths are in pixels. The classification title is bold and underlined, and the name title is
// underlined only.
TEST(ChartGrid, FourColumnsWithTitlesWidthsAndTitleStyles) {
    GridHarness h;
    const QStringList titles{"Classificação", "An", "Co", "Nome"};
    const int widths[] = {179, 16, 16, 253};
    const bool bold[] = {true, false, false, false};
    const bool underlined[] = {true, false, false, true};
    ASSERT_EQ(h.model().columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(h.model().headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(h.grid.columnWidth(c), widths[c]);
        const QFont font = h.model().headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.bold(), bold[c]);
        EXPECT_EQ(font.underline(), underlined[c]);
    }
}

// The sample chart has 11 rows. Column 1 shows "S" for analytic and "N" for synthetic; column 2
// has no text.
TEST(ChartGrid, CellsShowTheMaskedClassificationTheAnalyticFlagAndTheName) {
    GridHarness h;
    EXPECT_EQ(h.model().rowCount(), 11);
    const int row = h.RowOf("3.1.1.2.05");
    ASSERT_GE(row, 0);
    EXPECT_EQ(h.model().index(row, 1).data().toString(), "S");
    EXPECT_EQ(h.model().index(row, 2).data().toString(), "");
    EXPECT_EQ(h.model().index(row, 3).data().toString(), "Empresariais");
    EXPECT_EQ(h.Data("3", 1, Qt::DisplayRole).toString(), "N");
    // The comment memos show their whole text wherever a display text is
    // asked for; the comment flags show none.
    h.company.Select("312");
    EXPECT_EQ(h.company.store.tblPlanoFuncao->DisplayText(), "Função da zeladoria");
    EXPECT_EQ(h.company.store.tblPlanoPossuiInstrucoes->DisplayText(), "");
    EXPECT_EQ(h.company.store.tblPlanoPossuiComentarios->DisplayText(), "");
}

// AncestorRole must agree across all four cells of a row, and each shaded row's background is
// 240,240,240. The selected account itself gets no background role.
TEST(ChartGrid, SelectingALevel5AccountShadesItsFourSyntheticsOnly) {
    GridHarness h;
    h.company.Select("311205");
    std::vector<QString> shaded;
    for (int row = 0; row < h.model().rowCount(); ++row) {
        for (int c = 0; c < 4; ++c) {
            const bool ancestor = h.model().index(row, c).data(AncestorRole).toBool();
            EXPECT_EQ(ancestor, h.model().index(row, 0).data(AncestorRole).toBool());
            if (c == 0 && ancestor) {
                shaded.push_back(h.model().index(row, 0).data().toString());
                EXPECT_EQ(h.model().index(row, c).data(Qt::BackgroundRole).value<QColor>(), QColor(240, 240, 240));
            }
        }
    }
    EXPECT_EQ(shaded, (std::vector<QString>{"3", "3.1", "3.1.1", "3.1.1.2"}));
    EXPECT_FALSE(h.Data("3.1.1.2.05", 0, Qt::BackgroundRole).isValid());

    // "4" is at the first level, so it has no synthetics above it and no row is shaded.
    h.company.Select("4");
    for (int row = 0; row < h.model().rowCount(); ++row) EXPECT_FALSE(h.model().index(row, 0).data(AncestorRole).toBool());
}

// The name column is indented by 8 × (level − 1): "3.1.1.2.05" is at level 5, so 8 × 4 = 32. The
// classification column is never indented.
TEST(ChartGrid, NamesAreIndentedEightPixelsPerLevelBelowTheFirst) {
    GridHarness h;
    const std::map<QString, int> indent{{"3", 0}, {"3.1", 8}, {"3.1.1", 16}, {"3.1.1.2.05", 32}};
    for (const auto& [masked, pixels] : indent) {
        SCOPED_TRACE(masked.toStdString());
        EXPECT_EQ(h.Data(masked, ChartGridModel::kColNome, IndentRole).toInt(), pixels);
        EXPECT_EQ(h.Data(masked, ChartGridModel::kColClassificacao, IndentRole).toInt(), 0);
    }
}

// The inserted row has no level yet, and gets 0 rather than a negative indent.
TEST(ChartGrid, ANewRowWithoutALevelIsNotIndented) {
    GridHarness h;
    h.company.Select("312");
    h.company.store.tblPlano.Insert();
    EXPECT_EQ(h.model().index(h.model().CurrentRow(), ChartGridModel::kColNome).data(IndentRole).toInt(), 0);
    h.company.store.tblPlano.Cancel();
}

// Every column of a row shares its Tipo colour. Hidden accounts are grey whatever their Tipo.
TEST(ChartGrid, FontColourByTipoAndGreyForHiddenAccounts) {
    GridHarness h;
    const std::map<QString, QColor> colours{
        {"3.1.1", QColor(128, 0, 0)},         // Tipo 0
        {"3", QColor(0, 0, 0)},               // Tipo 1
        {"3.1.1.2", QColor(0, 128, 0)},       // Tipo 2
        {"3.1.1.2.06", QColor(128, 128, 128)},  // Tipo 3, hidden
        {"3.1.2", QColor(0, 0, 255)},         // Tipo 4
        {"3.2", QColor(128, 128, 128)},       // Tipo 5, hidden
    };
    for (const auto& [masked, colour] : colours) {
        SCOPED_TRACE(masked.toStdString());
        for (int c = 0; c < 4; ++c) EXPECT_EQ(h.Data(masked, c, Qt::ForegroundRole).value<QColor>(), colour);
    }
    // SetColours replaces the colour table, and the Tipo 4 row picks up the new colour at once.
    ChartColours custom;
    custom.tipo[4] = QColor(1, 2, 3);
    h.model().SetColours(custom);
    EXPECT_EQ(h.Data("3.1.2", 3, Qt::ForegroundRole).value<QColor>(), QColor(1, 2, 3));
}

// Column 1 holds the analytic or synthetic icon. Column 2 holds the comment icon chosen by which
// fields are filled, or -1 when none is. Columns 0 and 3 have no icon.
TEST(ChartGrid, IconsForTheAnalyticFlagAndTheComments) {
    GridHarness h;
    struct Case {
        QString account;
        int analytic;
        int comments;
    };
    const Case cases[] = {
        {"3", kIconSynthetic, -1},              // nothing filled
        {"3.1.1.2.05", kIconAnalytic, -1},
        {"3.1.2", kIconSynthetic, kIconInstructions},  // Funcao only
        {"3.2", kIconSynthetic, kIconComments},        // Observacao only
        {"3.2.1", kIconAnalytic, kIconAnnotation},     // Funcao2 and an annotation
        {"4.1", kIconSynthetic, kIconInstructions},    // Funcao3 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.account.toStdString());
        EXPECT_EQ(h.Data(c.account, 1, IconRole).toInt(), c.analytic);
        EXPECT_EQ(h.Data(c.account, 2, IconRole).toInt(), c.comments);
        EXPECT_EQ(h.Data(c.account, 0, IconRole).toInt(), -1);
        EXPECT_EQ(h.Data(c.account, 3, IconRole).toInt(), -1);
    }
}

// Five 16×16 images, each different from every other.
TEST(ChartGrid, IconsAreSixteenPixelPicturesThatDiffer) {
    ASSERT_EQ(imlPlano().size(), 5u);
    for (size_t i = 0; i < imlPlano().size(); ++i) {
        EXPECT_EQ(imlPlano()[i].size(), QSize(16, 16));
        for (size_t j = 0; j < i; ++j) EXPECT_NE(imlPlano()[i], imlPlano()[j]);
    }
}

namespace {

// The pixel farthest from white in a rectangle: for text on a white
// background, the text's own colour.
QColor DarkestPixel(const QImage& image, const QRect& rect) {
    // Compares red + green + blue sums, so the darkest pixel wins. White is the start, so a
    // rectangle with no darker pixel returns white.
    QColor darkest = Qt::white;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() < darkest.red() + darkest.green() + darkest.blue()) darkest = c;
        }
    return darkest;
}

}  // namespace

// Checks the painted viewport after selecting "3.1.1.2.05" (Select "311205"): its ancestor is
// shaded, an unrelated row keeps the base colour, and the selected row is in the highlight colour,
// within 3 per channel.
TEST(ChartGrid, ARenderedRowShowsTheShadingTheTextColourAndTheIcons) {
    GridHarness h;
    h.grid.show();
    h.company.Select("311205");
    QApplication::processEvents();
    const QImage image = h.grid.viewport()->grab().toImage();
    auto cell = [&](const QString& masked, int column) { return h.grid.visualRect(h.model().index(h.RowOf(masked), column)); };
    // Samples 4 pixels inside the right edge of the classification cell, past the text, so only
    // the background is read.
    auto background = [&](const QString& masked) {
        const QRect r = cell(masked, 0);
        return image.pixelColor(r.right() - 4, r.center().y());
    };
    EXPECT_EQ(background("3.1.1"), QColor(240, 240, 240));
    EXPECT_EQ(background("3.1.2"), h.grid.palette().color(QPalette::Base));
    const QColor highlight = h.grid.palette().color(QPalette::Highlight);
    EXPECT_NEAR(background("3.1.1.2.05").blue(), highlight.blue(), 3);
    EXPECT_NEAR(background("3.1.1.2.05").red(), highlight.red(), 3);

    // Grey text for the hidden account, maroon for a normal one.
    const QColor hidden = DarkestPixel(image, cell("3.1.1.2.06", 3));
    // A tolerance of 24 allows for antialiased text edges.
    EXPECT_NEAR(hidden.red(), 128, 24);
    EXPECT_NEAR(hidden.green(), 128, 24);
    EXPECT_NEAR(hidden.blue(), 128, 24);
    const QColor normal = DarkestPixel(image, cell("3.1.2", 3));
    EXPECT_GT(normal.blue() - normal.green(), 100);  // Tipo 4: blue

    // The analytic icon in column 1, at the cell's top-left corner.
    const QRect icon = cell("3.1.2", 1);
    // Only fully opaque icon pixels are compared exactly, since partly transparent ones blend with
    // the background. More than 50 of them keeps the check from passing vacuously.
    const QImage& synthetic = imlPlano()[kIconSynthetic];
    int opaque = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (synthetic.pixelColor(x, y).alpha() < 255) continue;
            ++opaque;
            ASSERT_EQ(image.pixelColor(icon.left() + x, icon.top() + y), synthetic.pixelColor(x, y)) << x << "," << y;
        }
    EXPECT_GT(opaque, 50);
}

// With no accounts there is no current row (-1), and the top-left 60×40 pixels are a single
// colour, so nothing is drawn.
TEST(ChartGrid, AnEmptyChartHasNoRowsAndNoIcons) {
    BrowseCompany company(std::vector<orvel::testing::ChartAccount>{});
    ChartGrid grid;
    grid.SetDataSource(&company.dtsPlano);
    EXPECT_EQ(grid.chartModel()->rowCount(), 0);
    EXPECT_EQ(grid.chartModel()->CurrentRow(), -1);
    grid.resize(300, 200);
    grid.show();
    QApplication::processEvents();
    const QImage image = grid.viewport()->grab().toImage();
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) ASSERT_EQ(image.pixelColor(x, y), image.pixelColor(0, 0));
}

// The vertical header decorates the current row only. Setting the grid's current index moves the
// dataset cursor, and the after-scroll hook then updates the current classification.
TEST(ChartGrid, TheCurrentRowFollowsTheCursorAndTheCursorTheGrid) {
    GridHarness h;
    h.company.Select("32");
    EXPECT_EQ(h.grid.currentIndex().row(), h.RowOf("3.2"));
    EXPECT_EQ(h.model().headerData(h.RowOf("3.2"), Qt::Vertical, Qt::DecorationRole).isValid(), true);
    EXPECT_FALSE(h.model().headerData(0, Qt::Vertical, Qt::DecorationRole).isValid());

    h.grid.setCurrentIndex(h.model().index(h.RowOf("4.1"), 0));
    EXPECT_EQ(h.company.Selected(), "41");
    EXPECT_EQ(h.company.current.Value(), "41");
}

// Each header click reports its field's tag: 1 for the classification, 0 for the two flag columns,
// 2 for the name.
TEST(ChartGrid, TitleClicksAskForTheTagOfTheColumnsField) {
    GridHarness h;
    std::vector<int> tags;
    h.grid.OnTitleClick = [&](int tag) { tags.push_back(tag); };
    for (int c = 0; c < 4; ++c) emit h.grid.horizontalHeader()->sectionClicked(c);
    EXPECT_EQ(tags, (std::vector<int>{1, 0, 0, 2}));
}

// With the focus elsewhere, the current row's four cells are selected; with the focus on the grid,
// one cell is. OnExit fires once when the focus leaves.
TEST(ChartGrid, WholeRowSelectionOnlyWhileTheGridDoesNotHaveTheFocus) {
    GridHarness h;
    QWidget window;
    auto* other = new QLineEdit(&window);
    h.grid.setParent(&window);
    other->move(0, 420);
    window.resize(600, 460);
    window.show();
    QApplication::setActiveWindow(&window);
    h.company.Select("311");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(h.grid.RowSelect());
    EXPECT_EQ(h.grid.selectionModel()->selectedIndexes().size(), 4);

    h.grid.setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(h.grid.RowSelect());
    EXPECT_EQ(h.grid.selectionModel()->selectedIndexes().size(), 1);

    int exits = 0;
    h.grid.OnExit = [&] { ++exits; };
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(h.grid.RowSelect());
    EXPECT_EQ(exits, 1);
    // `window` is destroyed before `h`, so the grid is detached first to keep the window from
    // deleting it.
    h.grid.setParent(nullptr);
}

TEST(ChartGrid, ARecordBeingInsertedShowsAsANewRowAtTheCursor) {
    GridHarness h;
    h.company.Select("312");
    const int row = h.RowOf("3.1.2");
    h.company.store.tblPlano.Insert();
    EXPECT_EQ(h.model().rowCount(), 12);
    EXPECT_EQ(h.model().CurrentRow(), row);
    EXPECT_EQ(h.model().index(row, 0).data().toString(), "");
    EXPECT_EQ(h.model().index(row + 1, 0).data().toString(), "3.1.2");
    h.company.store.tblPlano.Cancel();
    EXPECT_EQ(h.model().rowCount(), 11);
    EXPECT_EQ(h.model().index(row, 0).data().toString(), "3.1.2");
}

// In a 90-pixel grid, nine Down presses move from "3" (row 0) to "4" (row 9), scrolling so that
// row stays in view. Ctrl+Home returns to the first account.
TEST(ChartGrid, KeyboardScrollingKeepsTheCurrentRowInSight) {
    GridHarness h;
    h.grid.resize(500, 90);
    h.grid.show();
    h.grid.setFocus();
    for (int i = 0; i < 9; ++i) QTest::keyClick(&h.grid, Qt::Key_Down);
    EXPECT_EQ(h.company.Selected(), "4");
    const QRect row = h.grid.visualRect(h.grid.currentIndex());
    EXPECT_TRUE(h.grid.viewport()->rect().contains(row.center()));
    QTest::keyClick(&h.grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(h.company.Selected(), "3");
}

// A jump (a search, new rows after a filter) shows the row with the accounts
// above it, its shaded synthetics among them; a step scrolls no more than it
// must; a grid at its smallest still shows the row.
TEST(ChartGrid, TheCurrentRowStaysInSightWithTheAccountsAboveIt) {
    // 91 rows in a 300-pixel grid. "185" sits far below the first page, so selecting it is a jump.
    GridHarness h(TallChart());
    h.grid.resize(500, 300);
    h.grid.show();
    h.company.Select("185");
    const int row = h.model().CurrentRow();
    EXPECT_TRUE(h.InSight(row));
    EXPECT_TRUE(h.InSight(row - 3));

    // The filter rebuilds the rows, yet the current row keeps its index and stays in sight with
    // the accounts above it.
    h.company.store.tblPlano.SetFilter("Status<>1");
    h.company.store.tblPlano.SetFiltered(true);
    EXPECT_EQ(h.model().CurrentRow(), row);
    EXPECT_TRUE(h.InSight(row));
    EXPECT_TRUE(h.InSight(row - 3));

    h.grid.setFocus();
    // Steps down until the next row would leave the view, then once more. The grid should scroll
    // by exactly one row.
    const int top = h.grid.rowAt(0);
    while (h.InSight(h.model().CurrentRow() + 1)) QTest::keyClick(&h.grid, Qt::Key_Down);
    QTest::keyClick(&h.grid, Qt::Key_Down);
    EXPECT_TRUE(h.InSight(h.model().CurrentRow()));
    EXPECT_EQ(h.grid.rowAt(0), top + 1);

    // Even at 50 pixels, the current row stays in sight, both after the resize and after a jump
    // back to "121".
    h.grid.resize(500, 50);
    EXPECT_TRUE(h.InSight(h.model().CurrentRow()));
    h.company.Select("121");
    EXPECT_TRUE(h.InSight(h.model().CurrentRow()));
}
