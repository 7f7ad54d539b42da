// The report designer as a person uses it: a report built through its
// commands, saved, read back and run; the mouse and the keyboard on the
// page; fields dropped from the list; the restrictions; a damaged template;
// unsaved changes on closing; the syntax check; where a person's reports are
// saved; every shipped report saved unchanged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "../reports/report_fixture.h"
#include "common/browse_fixture.h"
#include "common/modal_watcher.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "reports/dm_relatorio.h"
#include "reports/template_xml.h"
#include "reports/ui/design_surface.h"
#include "reports/ui/designer_palette.h"
#include "reports/ui/designer_properties.h"
#include "reports/ui/report_designer.h"
#include "util/errors.h"

namespace orvel {
namespace {

using namespace reports;

// A missing or unreadable file gives an empty array, so comparing it with a real file's bytes
// fails.
QByteArray FileBytes(const QString& file) {
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// Only name, bounds and text are set; every other property keeps ReportObject's defaults.
ReportObject TextObject(const QString& name, const QRectF& bounds, const QString& text = {}) {
    ReportObject object;
    object.name = name;
    object.bounds = bounds;
    object.text = text;
    return object;
}

// A report named `name` printing one text per record of dstPlano.
ReportTemplate SmallReport(const QString& name) {
    ReportTemplate report;
    report.options.name = name;
    // Band Dados is 20 mm high and holds A at 0 and B at 40 mm, each 30 by 5. The footer Rodape is
    // 10 mm high and empty.
    Band data = testing::MakeBand(BandType::MasterData, "Dados", 20,
                                  {TextObject("A", QRectF(0, 0, 30, 5), "[dstPlano.Nome]"),
                                   TextObject("B", QRectF(40, 0, 30, 5), "B")});
    data.dataSet = "dstPlano";
    report.bands.push_back(data);
    report.bands.push_back(testing::MakeBand(BandType::PageFooter, "Rodape", 10));
    return report;
}

class DesignerTest : public ::testing::Test {
protected:
    // Three accounts, so a prepared SmallReport has three data lines.
    DesignerTest()
        : rows_("dstPlano", {"Classificacao", "Nome", "Nivel"},
                {{QString("1"), QString("Ativo"), 1}, {QString("11"), QString("Circulante"), 2},
                 {QString("111"), QString("Caixa"), 3}}) {
        testing::HandlerErrors().clear();
        // rows_ is declared before component and so outlives it.
        component.AddDataSet(&rows_);
        // The open and save folders are the same, so a new report is proposed in Relatorios.
        designer.openFolder = designer.saveFolder = Folder("Relatorios");
        designer.templateFolder = Folder("Relatorios/Modelos");
    }

    QString Folder(const std::string& name) const { return QString::fromStdString((temp / name).string()); }

    QString Write(const std::string& file, const ReportTemplate& report) {
        std::filesystem::create_directories((temp / file).parent_path());
        SaveTemplateFile(report, Folder(file));
        return Folder(file);
    }

    std::unique_ptr<TReportDesigner> Open() {
        auto window = std::make_unique<TReportDesigner>(component, designer);
        // The proposed name is kept in suggested, and saveAs is returned, which stays empty unless
        // a test sets it.
        window->ChooseSaveFile = [this](const QString& proposed) {
            suggested = proposed;
            return saveAs;
        };
        // Each question about unsaved changes is recorded by the report name and answered with
        // answer, which is Cancel unless a test changes it.
        window->AskSaveChanges = [this](const QString& name) {
            asked << name;
            return answer;
        };
        // The designer's preview only records the report's stored name.
        window->ShowPreview = [this](ReportComponent& report, QWidget*) { previewed << report.StoredName(); };
        return window;
    }

    testing::ScriptedUserInterface ui;
    testing::TempFolder temp;
    testing::MemoryDataSet rows_;
    ReportComponent component;
    ReportDesigner designer;
    QString saveAs, suggested;
    QStringList asked, previewed;
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
};

TEST_F(DesignerTest, AReportBuiltThroughTheCommandsIsSavedReadBackAndRuns) {
    auto window = Open();
    window->show();
    DesignerDocument& doc = window->Document();

    // InsertBand returns the new band's index. The first master data band is named Dados1 and
    // given dstPlano, the only data set.
    const int data = doc.InsertBand(BandType::MasterData);
    EXPECT_EQ(doc.Template().bands[data].name, "Dados1");
    EXPECT_EQ(doc.Template().bands[data].dataSet, "dstPlano");
    // A field dropped on the band: a text with its expression, on the grid.
    doc.DropExpression(data, "dstPlano.Nome", QPointF(20.4, 0.4));
    const auto nome = [&]() -> const ReportObject& { return doc.Template().FindBand("Dados1")->objects[0]; };
    // The new text is named Texto1, the first free name of its kind.
    EXPECT_EQ(nome().name, "Texto1");
    EXPECT_EQ(nome().text, "[dstPlano.Nome]");
    EXPECT_EQ(nome().bounds.topLeft(), QPointF(20, 0));
    // A page header after the data band, moved above it, with a title.
    const int header = doc.InsertBand(BandType::PageHeader);
    // The header is appended after the data band, at index 1. MoveBand by -1 takes it to index 0,
    // which moves the data band to 1.
    EXPECT_EQ(header, 1);
    doc.MoveBand(header, -1);
    // The title goes into band 0, which is now the page header.
    doc.InsertObject(0, ObjectType::Text, QRectF(0, 0, 100, 6), "Lista de teste");
    EXPECT_EQ(doc.Template().bands[0].type, BandType::PageHeader);

    // Properties of the selected text, from the toolbar and the editor.
    doc.SelectObjects({{1, 0}});
    window->actBold->trigger();
    // Setting the width spin box changes the selected object at once, as an undo step of its own.
    window->properties->spnWidth->setValue(60);
    EXPECT_TRUE(nome().font.bold);
    EXPECT_EQ(nome().bounds.width(), 60);
    // Each change one step back and forth.
    doc.UndoStack().undo();
    // The first undo takes back only the width, returning it to the 40 the dropped text started
    // with; bold stays.
    EXPECT_EQ(nome().bounds.width(), 40);
    EXPECT_TRUE(nome().font.bold);
    doc.UndoStack().undo();
    EXPECT_FALSE(nome().font.bold);
    doc.UndoStack().redo();
    doc.UndoStack().redo();
    EXPECT_TRUE(nome().font.bold);
    EXPECT_EQ(nome().bounds.width(), 60);

    // The report's name, typed.
    doc.Select({});
    // Typing the name goes straight to the component and marks the window modified, shown by the
    // trailing asterisk.
    QTest::keyClicks(window->properties->edtReportName, "Lista de teste");
    EXPECT_EQ(component.StoredName(), "Lista de teste");
    EXPECT_TRUE(window->windowTitle().endsWith("*"));

    // A new report is saved as: the name proposed in the save folder, the
    // extension the catalogue lists added.
    saveAs = Folder("Relatorios/lista.FR3");
    ASSERT_TRUE(window->Save());
    // The proposal is the report's name plus .fr3, in the save folder.
    EXPECT_EQ(suggested, Folder("Relatorios/Lista de teste.fr3"));
    EXPECT_EQ(component.FileName(), Folder("Relatorios/lista.fr3"));
    // Saving clears the modified flag and the asterisk.
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(window->windowTitle().endsWith("*"));

    ReportComponent reloaded;
    reloaded.AddDataSet(&rows_);
    reloaded.LoadFromFile(component.FileName());
    // What was saved reads back equal to the template in memory.
    EXPECT_EQ(reloaded.Template(), component.Template());
    ASSERT_TRUE(reloaded.PrepareReport());
    // The header title prints first, then one line per account.
    EXPECT_EQ(testing::PageTexts(reloaded.Prepared(), 0),
              QStringList({"Lista de teste", "Ativo", "Circulante", "Caixa"}));
    EXPECT_TRUE(testing::HandlerErrors().empty());
}

TEST_F(DesignerTest, TheMouseAndTheKeyboardOnThePage) {
    component.Template() = SmallReport("Pequeno");
    auto window = Open();
    window->show();
    DesignSurface& surface = *window->surface;
    // At zoom 1, millimetres turn into pixels through PixelsPerMm alone, which the offsets below
    // rely on.
    surface.SetZoom(1);
    QWidget* view = surface.viewport();
    DesignerDocument& doc = window->Document();
    const double ppm = surface.PixelsPerMm();
    const auto bounds = [&](int band, int object) {
        return doc.Template().bands[static_cast<size_t>(band)].objects[static_cast<size_t>(object)].bounds;
    };
    const auto selected = [&] { return doc.Selection().objects; };
    // Each drag moves in two steps between press and release.
    const auto drag = [&](QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(view, Qt::LeftButton, modifiers, from);
        QTest::mouseMove(view, from + (to - from) / 2);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, modifiers, to);
    };

    // A click selects; a drag moves, the corner snapping to the grid.
    const QPoint a = surface.ObjectRect({0, 0}).center();
    QTest::mouseClick(view, Qt::LeftButton, {}, a);
    EXPECT_EQ(selected(), std::vector<ObjectRef>({{0, 0}}));
    // The drag moves A by 10.4 and 2.3 mm, so its top-left corner snaps from 0, 0 to 10, 2.
    drag(a, a + QPoint(qRound(10.4 * ppm), qRound(2.3 * ppm)));
    EXPECT_EQ(bounds(0, 0), QRectF(10, 2, 30, 5));
    // Alt moves freely.
    drag(surface.ObjectRect({0, 0}).center(), surface.ObjectRect({0, 0}).center() + QPoint(qRound(12.5 * ppm), 0),
         Qt::AltModifier);
    // Without snapping, A moves the full 12.5 mm, from 10 to 22.5, give or take pixel rounding.
    EXPECT_NEAR(bounds(0, 0).left(), 22.5, 0.15);
    doc.UndoStack().undo();
    EXPECT_EQ(bounds(0, 0), QRectF(10, 2, 30, 5));
    // Not carried off the printable width.
    drag(surface.ObjectRect({0, 0}).center(), surface.ObjectRect({0, 0}).center() + QPoint(qRound(300 * ppm), 0));
    // A 300 mm drag is stopped where A's right edge meets the printable width.
    EXPECT_NEAR(bounds(0, 0).right(), doc.Template().page.PrintableWidth(), 1e-9);
    doc.UndoStack().undo();

    // Arrows move by the grid (one step however often pressed), Ctrl by a
    // tenth, Shift resizes.
    surface.setFocus();
    // The undo stack's index before the keys, to count the steps they make.
    const int steps = doc.UndoStack().index();
    QTest::keyClick(&surface, Qt::Key_Right);
    QTest::keyClick(&surface, Qt::Key_Right);
    QTest::keyClick(&surface, Qt::Key_Down, Qt::ControlModifier);
    // Two Right presses and a Ctrl+Down make a single undo step.
    EXPECT_EQ(doc.UndoStack().index(), steps + 1);
    QTest::keyClick(&surface, Qt::Key_Left, Qt::ShiftModifier);
    // Right twice moves A by two 1 mm grid steps, from 10 to 12. Ctrl+Down moves it a tenth, from
    // 2 to 2.1, and Shift+Left narrows it from 30 to 29.
    EXPECT_NEAR(bounds(0, 0).left(), 12, 1e-9);
    EXPECT_NEAR(bounds(0, 0).top(), 2.1, 1e-9);
    EXPECT_NEAR(bounds(0, 0).width(), 29, 1e-9);

    // Tab goes through the objects of the report; Ctrl+click adds one.
    QTest::keyClick(&surface, Qt::Key_Tab);
    // Tab goes from A to B, the next object in the band.
    EXPECT_EQ(selected(), std::vector<ObjectRef>({{0, 1}}));
    QTest::keyClick(&surface, Qt::Key_Backtab);
    EXPECT_EQ(selected(), std::vector<ObjectRef>({{0, 0}}));
    QTest::mouseClick(view, Qt::LeftButton, Qt::ControlModifier, surface.ObjectRect({0, 1}).center());
    EXPECT_EQ(selected(), std::vector<ObjectRef>({{0, 0}, {0, 1}}));
    // Aligned to the first selected; sizes taken from it.
    doc.Align(AlignMode::Tops);
    doc.Align(AlignMode::SameWidth);
    EXPECT_NEAR(bounds(0, 1).top(), 2.1, 1e-9);
    EXPECT_NEAR(bounds(0, 1).width(), 29, 1e-9);

    // A frame drawn over the band's empty part selects what it touches.
    const QRect body = surface.BandBodyRect(0);
    doc.Select({});
    // The frame is drawn from the bottom right up to 3 mm below the band's top, crossing both
    // objects, whose tops are at 2.1 mm.
    drag(QPoint(body.right() - 5, body.bottom() - 5), QPoint(body.left() + 5, body.top() + qRound(3 * ppm)));
    EXPECT_EQ(selected(), std::vector<ObjectRef>({{0, 0}, {0, 1}}));

    // A handle resizes: the right edge of B onto the grid.
    doc.SelectObjects({{0, 1}});
    const QRect b = surface.ObjectRect({0, 1});
    // The right edge is dragged 5.3 mm and lands on a whole millimetre.
    drag(QPoint(b.right(), b.center().y()), QPoint(b.right() + qRound(5.3 * ppm), b.center().y()));
    EXPECT_NEAR(bounds(0, 1).right(), std::round(bounds(0, 1).right()), 1e-9);
    EXPECT_GT(bounds(0, 1).width(), 29);

    // The band's height by its bottom edge.
    drag(QPoint(body.center().x(), body.bottom()), QPoint(body.center().x(), body.bottom() + qRound(5 * ppm)));
    EXPECT_EQ(doc.Template().bands[0].height, 25);

    // Dragged into the footer, A changes band and keeps its place on the page.
    doc.SelectObjects({{0, 0}});
    const QRect before = surface.ObjectRect({0, 0});
    const QRect footer = surface.BandBodyRect(1);
    // The drop point is 2 mm into the footer's body.
    drag(before.center(), QPoint(before.center().x(), footer.top() + qRound(2 * ppm)));
    ASSERT_EQ(doc.Template().bands[1].objects.size(), 1u);
    EXPECT_EQ(doc.Template().bands[1].objects[0].name, "A");
    EXPECT_EQ(selected(), std::vector<ObjectRef>({{1, 0}}));
    // A keeps its place across the page to within a pixel.
    EXPECT_NEAR(surface.ObjectRect({1, 0}).left(), before.left(), 1);

    // A tool places its object where the band is clicked, or with Enter at
    // the band's start.
    window->actInsertRectangle->trigger();
    // The click at 60.2, 3.1 mm into the footer places the rectangle at 60, 3.
    QTest::mouseClick(view, Qt::LeftButton, {}, footer.topLeft() + QPoint(qRound(60.2 * ppm), qRound(3.1 * ppm)));
    ASSERT_EQ(doc.Template().bands[1].objects.size(), 2u);
    EXPECT_EQ(doc.Template().bands[1].objects[1].type, ObjectType::Rectangle);
    EXPECT_EQ(doc.Template().bands[1].objects[1].bounds.topLeft(), QPointF(60, 3));
    window->actInsertText->trigger();
    QTest::keyClick(&surface, Qt::Key_Return);
    ASSERT_EQ(doc.Template().bands[1].objects.size(), 3u);
    // With Enter, the text starts at the band's origin with a 40 by 5 mm size.
    EXPECT_EQ(doc.Template().bands[1].objects[2].bounds, QRectF(0, 0, 40, 5));
    // A, now object 0 of the footer, is selected again for deletion.
    doc.SelectObjects({{1, 0}});

    // Deleted and back.
    window->actDelete->trigger();
    EXPECT_EQ(doc.Template().bands[1].objects.size(), 2u);
    window->actUndo->trigger();
    // Undo puts A back at its former index.
    EXPECT_EQ(doc.Template().bands[1].objects[0].name, "A");
    EXPECT_TRUE(testing::HandlerErrors().empty());
}

TEST_F(DesignerTest, AFieldDraggedFromTheListBecomesATextWhereItIsDropped) {
    component.Template() = SmallReport("Pequeno");
    auto window = Open();
    window->show();
    DesignSurface& surface = *window->surface;
    surface.SetZoom(1);
    // Nivel is searched for anywhere in the field tree.
    QTreeWidgetItem* nivel = window->trvFields->findItems("Nivel", Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(nivel);
    // The field as a model index: row 2 under the first top-level entry, the data set.
    const QModelIndex index = window->trvFields->model()->index(2, 0, window->trvFields->model()->index(0, 0));
    ASSERT_EQ(index.data().toString(), "Nivel");
    // The mime data the view would drag for that index.
    std::unique_ptr<QMimeData> mime(window->trvFields->model()->mimeData({index}));
    ASSERT_TRUE(mime);

    const QRect footer = surface.BandBodyRect(1);
    // The drop point is 50 mm into the footer and 2 pixels below its top.
    const QPoint at = footer.topLeft() + QPoint(qRound(50 * surface.PixelsPerMm()), 2);
    // The enter event has to be accepted for a drop to follow.
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, mime.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(surface.viewport(), &drop);
    const Band& band = window->Document().Template().bands[1];
    ASSERT_EQ(band.objects.size(), 1u);
    EXPECT_EQ(band.objects[0].text, "[dstPlano.Nivel]");
    // The text is placed at 50 mm, which is already whole, so snapping leaves it there.
    EXPECT_EQ(band.objects[0].bounds.left(), 50);

    // The functions by category, each with its declaration and description.
    store::CompanyStore store;
    // A data module on an empty company store provides frRelatorio, whose functions the tree
    // lists.
    TDmRelatorio dm(store);
    std::unique_ptr<ExpressionTree> functions(MakeVariableTree(dm.frRelatorio, nullptr));
    QTreeWidgetItem* format = functions->findItems(QString::fromUtf8("Formatação"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_TRUE(format);
    QStringList names;
    for (int i = 0; i < format->childCount(); ++i) names << format->child(i)->text(0);
    EXPECT_EQ(names, QStringList({"FormatarRegistro", "ValorExtenso", "FormatarClassificacao"}));
    // A function's expression is its name followed by empty brackets.
    EXPECT_EQ(ExpressionTree::Expression(format->child(2)), "FormatarClassificacao()");
    // Help holds both the function's declaration and its description.
    EXPECT_TRUE(ExpressionTree::Help(format->child(2)).contains("function FormatarClassificacao(Classificacao: string): string"));
    EXPECT_TRUE(ExpressionTree::Help(format->child(2)).contains(QString::fromUtf8("formatado de acordo com a máscara")));
    for (const char* variable : {"ApplicationTitle", "Page", "TotalPages", "Date"})
        EXPECT_FALSE(functions->findItems(variable, Qt::MatchExactly | Qt::MatchRecursive).isEmpty()) << variable;
}

TEST_F(DesignerTest, TheRestrictionsAndTheChoiceOfANewItem) {
    Write("Relatorios/Modelos/modelo.fr3", SmallReport("Modelo"));
    // A file holding only "<Report" cannot be read as a template.
    testing::WriteTextFile(temp / "Relatorios/Modelos/quebrado.fr3", "<Report");
    {
        designer.forbidCreate = true;
        designer.forbidLoad = true;
        auto window = Open();
        int chooser = 0;
        window->ChooseNewItem = [&](const std::vector<NewReportItem>&) {
            ++chooser;
            return -1;
        };
        // Both actions are off, and New and Open refuse before the chooser is asked.
        EXPECT_FALSE(window->actNew->isEnabled());
        EXPECT_FALSE(window->actOpen->isEnabled());
        EXPECT_FALSE(window->New());
        EXPECT_FALSE(window->Open());
        EXPECT_EQ(chooser, 0);
    }
    designer.forbidCreate = designer.forbidLoad = false;

    // "Novo" opens the designer on the choice: a blank report or a
    // template (the damaged one left out); the chosen one has no file.
    QStringList offered;
    testing::ModalWatcher watcher([&](QWidget* modal) {
        // Only the new-item dialog is answered, found by its object name.
        if (modal->objectName() != "DlgNovoRelatorio") return;
        auto list = modal->findChild<QListWidget*>("lstItems");
        for (int i = 0; i < list->count(); ++i) offered << list->item(i)->text();
        // Row 1 is the first template after the blank report.
        list->setCurrentRow(1);
        static_cast<QDialog*>(modal)->accept();
        // Deferred because the designer window opens modally once the choice is accepted.
        // Rejecting it from its own event loop lets ShowReportDesigner return.
        QTimer::singleShot(0, [] {
            if (auto designerWindow = qobject_cast<TReportDesigner*>(QApplication::activeModalWidget()))
                designerWindow->reject();
        });
    });
    // A file name is set beforehand, so the check below shows that the chosen template leaves it
    // empty.
    component.SetFileName(Folder("Relatorios/antigo.fr3"));
    // With true, the designer starts on a new item, so the choice dialog comes first.
    ShowReportDesigner(component, designer, true);
    // The damaged quebrado.fr3 is not offered.
    EXPECT_EQ(offered, QStringList({QString::fromUtf8("Relatório vazio"), "Modelo"}));
    EXPECT_EQ(component.StoredName(), "Modelo");
    EXPECT_TRUE(component.FileName().isEmpty());
    // The component holds the template's two bands.
    EXPECT_EQ(component.Template().bands.size(), 2u);
}

TEST_F(DesignerTest, ADamagedTemplateIsRefusedWithItsProblemAndNothingChanges) {
    const QString good = Write("Relatorios/bom.fr3", SmallReport("Bom"));
    const QString damaged = Folder("Relatorios/quebrado.fr3");
    testing::WriteTextFile(temp / "Relatorios/quebrado.fr3", "<Report version=\"1\">\n<Band type=\"Nada\"/>\n</Report>");
    component.LoadFromFile(good);
    auto window = Open();
    // The open dialog is given the designer's open folder and answers with the damaged file.
    window->ChooseOpenFile = [&](const QString& folder) {
        EXPECT_EQ(folder, designer.openFolder);
        return damaged;
    };
    window->actOpen->trigger();
    ASSERT_EQ(testing::HandlerErrors().size(), 1u);
    // The message names the file, the problem and its line, 2, where the Band element is.
    EXPECT_EQ(testing::HandlerErrors()[0], "O modelo de relatório \"" + damaged.toStdString() +
                                               "\" não pôde ser lido: tipo de banda desconhecido: \"Nada\" (linha 2).");
    EXPECT_EQ(component.StoredName(), "Bom");
    EXPECT_EQ(component.FileName(), good);
    // Neither the component nor the document changes, and the damaged file is left as it was.
    EXPECT_EQ(window->Document().Template(), SmallReport("Bom"));
    EXPECT_EQ(FileBytes(damaged), "<Report version=\"1\">\n<Band type=\"Nada\"/>\n</Report>");
}

TEST_F(DesignerTest, UnsavedChangesAreAskedAboutOnClosing) {
    const QString file = Write("Relatorios/a.fr3", SmallReport("A"));
    // Each answer to the unsaved-changes question, whether the window then closes, and the report
    // name left in memory and in the file.
    const struct {
        QMessageBox::StandardButton answer;
        bool closed;
        const char* inMemory;
        const char* onDisk;
    } cases[] = {
        {QMessageBox::Cancel, false, "Alterado", "A"},
        {QMessageBox::No, true, "A", "A"},
        {QMessageBox::Yes, true, "Alterado", "Alterado"},
    };
    // Each case starts from a fresh load of a.fr3 and a new window.
    for (const auto& c : cases) {
        component.LoadFromFile(file);
        auto window = Open();
        window->show();
        // Closing without a change asks nothing.
        answer = c.answer;
        asked.clear();
        ReportOptions options = component.Template().options;
        options.name = "Alterado";
        // SetOptions changes the report's name in the document, which marks it modified.
        window->Document().SetOptions(options);
        // reject is the path closing takes, and it asks before giving up the change.
        window->reject();
        EXPECT_EQ(asked, QStringList({"Alterado"}));
        EXPECT_EQ(window->isVisible(), !c.closed) << c.inMemory;
        // Cancel keeps the change in memory and the window open. No puts the component back to the
        // file's A, and Yes writes Alterado to the file.
        EXPECT_EQ(component.StoredName(), QString::fromUtf8(c.inMemory));
        EXPECT_EQ(LoadTemplateFile(file).options.name, QString::fromUtf8(c.onDisk));
        // After Yes, the file gets A again so the next case starts the same.
        if (c.answer == QMessageBox::Yes) SaveTemplateFile(SmallReport("A"), file);
    }
    {
        // Given up for another report whose choice is then cancelled: the
        // change is still there.
        component.LoadFromFile(file);
        auto window = Open();
        ReportOptions options = component.Template().options;
        options.name = "Alterado";
        window->Document().SetOptions(options);
        answer = QMessageBox::No;
        // Both choosers cancel, giving no file and index -1.
        window->ChooseOpenFile = [](const QString&) { return QString(); };
        window->ChooseNewItem = [](const std::vector<NewReportItem>&) { return -1; };
        // Answering No gives up the change only once another report is actually chosen. When the
        // choice is cancelled, Open and New return false and nothing is lost.
        EXPECT_FALSE(window->Open());
        EXPECT_FALSE(window->New());
        EXPECT_EQ(component.StoredName(), "Alterado");
        EXPECT_TRUE(window->Document().Modified());
    }
    component.LoadFromFile(file);
    auto window = Open();
    window->show();
    asked.clear();
    // Without a change, reject closes at once.
    window->reject();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesignerTest, TheScriptIsCheckedBeforeSavingAndAnErrorShownAtItsLine) {
    const QString file = Write("Relatorios/a.fr3", SmallReport("A"));
    component.LoadFromFile(file);
    auto window = Open();
    window->show();
    window->Document().SetScript("function Antes(sender) {\n  sender.Visible = (;\n}");

    // The next question, whether to save anyway, is answered no.
    ui.AnswerNext(false);
    EXPECT_FALSE(window->Save());
    ASSERT_EQ(ui.Calls("ask:").size(), 1u);
    // The question names the script line, 2, and the engine's SyntaxError, then asks whether to
    // save.
    EXPECT_EQ(ui.Calls("ask:")[0].rfind("ask: Erro no script do relatório, linha 2: SyntaxError", 0), 0u) << ui.Calls("ask:")[0];
    EXPECT_NE(ui.Calls("ask:")[0].find("Gravar o relatório assim mesmo?"), std::string::npos);
    // The script tab, index 1, is shown with the cursor on block 1, the second line, where the
    // error is.
    EXPECT_EQ(window->tabs->currentIndex(), 1);
    EXPECT_EQ(window->mmoScript->textCursor().blockNumber(), 1);
    // Since saving was declined, the file's script is still empty.
    EXPECT_EQ(LoadTemplateFile(file).script, "");

    // Saved all the same when the person wants it.
    EXPECT_TRUE(window->Save());
    // With no "no" queued this time, the second Save writes the faulty script to the file as it
    // stands.
    EXPECT_EQ(LoadTemplateFile(file).script, window->Document().Template().script);

    // Checking on request: the warning; nothing to say once it is mended.
    EXPECT_FALSE(window->CheckScript());
    EXPECT_EQ(ui.Calls("warning:").size(), 1u);
    window->Document().SetScript("function Antes(sender) {\n  sender.Visible = true;\n}");
    // Once mended, the script passes and CheckScript returns true.
    EXPECT_TRUE(window->CheckScript());
}

TEST_F(DesignerTest, AnEventIsSetAndItsFunctionWrittenInTheScriptInOneStep) {
    component.Template() = SmallReport("A");
    component.Template().script = "var x = 1;";
    auto window = Open();
    window->show();
    // An empty function name for band Dados makes the function DadosAntes, the band's name plus
    // Antes. It is set as the band's before-print event, and its skeleton is appended after the
    // existing script and a blank line.
    window->EditEvent("", "Dados");
    const ReportTemplate& model = window->Document().Template();
    EXPECT_EQ(model.bands[0].onBeforePrint, "DadosAntes");
    EXPECT_EQ(model.script, "var x = 1;\n\nfunction DadosAntes(sender) {\n    \n}\n");
    // The script tab is shown, and its editor holds the new script.
    EXPECT_EQ(window->tabs->currentIndex(), 1);
    EXPECT_EQ(window->mmoScript->toPlainText(), model.script);
    // An existing function is only named.
    window->EditEvent("DadosAntes", "B");
    EXPECT_EQ(model.bands[0].objects[1].onBeforePrint, "DadosAntes");
    EXPECT_EQ(model.script.count("function DadosAntes"), 1);
    // Each EditEvent is one undo step. The first undo clears B's event, the second clears the
    // band's event and removes the function, and the editor follows.
    window->Document().UndoStack().undo();
    window->Document().UndoStack().undo();
    EXPECT_EQ(model.bands[0].onBeforePrint, "");
    EXPECT_EQ(model.script, "var x = 1;");
    EXPECT_EQ(window->mmoScript->toPlainText(), "var x = 1;");
}

TEST_F(DesignerTest, BandsChildrenNamesAndTheClipboard) {
    component.Template() = SmallReport("A");
    auto window = Open();
    DesignerDocument& doc = window->Document();
    // With band 0 selected, the child band is inserted after it, at index 1, and linked from it by
    // name.
    doc.SelectBand(0);
    const int child = doc.InsertBand(BandType::Child);
    EXPECT_EQ(child, 1);
    // The first child band is named Filha1.
    EXPECT_EQ(doc.Template().bands[0].child, "Filha1");
    doc.RenameBand(child, "Detalhe");
    // Renaming the child updates the link in its parent.
    EXPECT_EQ(doc.Template().bands[0].child, "Detalhe");
    // Band names are checked: rodape is taken by the footer Rodape regardless of case, and a name
    // with a space is refused.
    EXPECT_THROW(doc.RenameBand(child, "rodape"), Error);
    EXPECT_THROW(doc.RenameBand(child, "Com espaço"), Error);
    // An object cannot take the name of another object, here B.
    EXPECT_THROW(doc.RenameObject({0, 0}, "B"), Error);
    doc.RemoveBand(child);
    // Removing the child clears the link, and undo brings both back.
    EXPECT_EQ(doc.Template().bands[0].child, "");
    doc.UndoStack().undo();
    EXPECT_EQ(doc.Template().bands[0].child, "Detalhe");

    // Copied objects pasted into another band keep their places, renamed
    // where their names are taken; pasted over copies of themselves they
    // move a step aside.
    doc.SelectObjects({{0, 0}, {0, 1}});
    const QByteArray copied = doc.CopySelection();
    // After the child band, the footer is band 2.
    doc.SelectBand(2);
    doc.Paste(copied);
    ASSERT_EQ(doc.Template().bands[2].objects.size(), 2u);
    // A and B are already taken in the report, so the pasted copies are renamed, the first to
    // Texto1, and keep the same bounds.
    EXPECT_EQ(doc.Template().bands[2].objects[0].name, "Texto1");
    EXPECT_EQ(doc.Template().bands[2].objects[0].bounds, QRectF(0, 0, 30, 5));
    EXPECT_EQ(doc.Selection().objects, std::vector<ObjectRef>({{2, 0}, {2, 1}}));
    doc.Paste(copied);
    // The second paste lands over the first copies, so they are renamed onward to Texto3 and
    // shifted by 1 mm in both directions.
    EXPECT_EQ(doc.Template().bands[2].objects[2].name, "Texto3");
    EXPECT_EQ(doc.Template().bands[2].objects[2].bounds, QRectF(1, 1, 30, 5));
    EXPECT_EQ(doc.Template().bands[2].objects[2].text, "[dstPlano.Nome]");
    // Paste throws Error on data that is not a copied template.
    EXPECT_THROW(doc.Paste("não é um modelo"), Error);
}

TEST_F(DesignerTest, AnInstalledProgramsReportsAreSavedInThePersonsFolder) {
    const QString shipped = Write("Relatorios/Plano/plano.fr3", SmallReport("Plano"));
    Write("Relatorios/Modelos/lista.fr3", SmallReport("Lista"));
    Write("Relatorios/Modelos/outro.fr3", SmallReport("Outro"));
    // The person's LISTA.fr3 differs from the shipped lista.fr3 only in case.
    Write("Usuario/Modelos/LISTA.fr3", SmallReport("Minha lista"));
    designer.userFolder = Folder("Usuario");
    component.LoadFromFile(shipped);
    auto window = Open();
    ReportOptions options = component.Template().options;
    options.name = "Meu plano";
    window->Document().SetOptions(options);
    // The changed shipped report is saved into the person's folder at the same relative path,
    // Plano/plano.fr3, and the shipped file keeps its name Plano.
    ASSERT_TRUE(window->Save());
    EXPECT_EQ(component.FileName(), Folder("Usuario/Plano/plano.fr3"));
    EXPECT_EQ(LoadTemplateFile(Folder("Usuario/Plano/plano.fr3")).options.name, "Meu plano");
    EXPECT_EQ(LoadTemplateFile(shipped).options.name, "Plano");

    // New reports are proposed there too; the person's templates take the
    // place of the shipped ones of the same file name.
    saveAs.clear();
    // Clear and an empty file name make the component a new report.
    component.Clear();
    component.SetFileName(QString());
    // saveAs is empty, so the save dialog is cancelled and SaveAs returns false; only the proposal
    // is checked.
    EXPECT_FALSE(window->SaveAs());
    EXPECT_TRUE(suggested.startsWith(Folder("Usuario") + "/")) << suggested.toStdString();
    QStringList titles;
    for (const NewReportItem& item : NewReportItems(designer.templateFolder, Folder("Usuario/Modelos"))) titles << item.title;
    // The blank report comes first. The person's Minha lista takes the place of the shipped
    // lista.fr3, and Outro stays.
    EXPECT_EQ(titles, QStringList({QString::fromUtf8("Relatório vazio"), "Minha lista", "Outro"}));
}

TEST_F(DesignerTest, EveryShippedReportSavedUnchangedIsTheSameFile) {
    // Every .fr3 under the folder named by ORVEL_SHIPPED_REPORTS is checked, in all its
    // subfolders.
    const QString shipped = QStringLiteral(ORVEL_SHIPPED_REPORTS);
    int reports = 0;
    for (QDirIterator it(shipped, {"*.fr3"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString original = it.next();
        const QString copy = Folder("copia.fr3");
        // QFile::copy does not overwrite an existing file, so the previous copy is removed first.
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(original, copy));
        component.LoadFromFile(copy);
        auto window = Open();
        // Saved with no changes, to the file it was loaded from.
        ASSERT_TRUE(window->Save()) << original.toStdString();
        // The bytes written match the shipped file exactly.
        EXPECT_EQ(FileBytes(copy), FileBytes(original)) << original.toStdString();
        ++reports;
    }
    // At least one template must have been checked, or the loop proved nothing.
    EXPECT_GT(reports, 0);
    // None has a script or expression the check would stop at.
    EXPECT_TRUE(ui.Calls("ask:").empty());
}

}  // namespace
}  // namespace orvel
