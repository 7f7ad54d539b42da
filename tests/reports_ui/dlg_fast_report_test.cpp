// The report catalogue as a person meets it: what the tree lists and how,
// the name and description shown for the selection, the buttons' states and
// what each button does.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <filesystem>

#include "common/browse_fixture.h"
#include "common/modal_watcher.h"
#include "common/scripted_ui.h"
#include "common/temp_folder.h"
#include "reports/template_xml.h"
#include "reports/ui/dlg_fast_report.h"
#include "reports/ui/report_icons.h"

namespace orvel {
namespace {

using namespace reports;

// A template with a name, description lines, a printer kind and one band
// printing `text` once.
void WriteReport(const std::filesystem::path& file, const QString& name, const QStringList& description = {},
                 bool dotMatrix = false, const QString& text = "Texto do relatório") {
    // Nested paths such as Contábeis/plano.fr3 need their group folders made before the template
    // can be saved.
    std::filesystem::create_directories(file.parent_path());
    ReportTemplate report;
    report.options.name = name;
    report.options.description = description;
    report.options.dotMatrix = dotMatrix;
    Band band;
    band.type = BandType::MasterData;
    band.name = "Dados";
    ReportObject object;
    object.name = "Texto";
    object.text = text;
    object.bounds = QRectF(0, 0, 100, 5);
    band.objects.push_back(object);
    report.bands.push_back(band);
    // The path goes through std::string because SaveTemplateFile takes a QString file name.
    SaveTemplateFile(report, QString::fromStdString(file.string()));
}

class CatalogueTest : public ::testing::Test {
protected:
    CatalogueTest() {
        // The handler's error list lives beyond a single test, so it is emptied here and the
        // counts asserted later start from zero.
        testing::HandlerErrors().clear();
        // A designer that records how it was opened; tests give it work.
        designer.ShowModal = [this](ReportComponent& report, ReportDesigner&, bool newItem) {
            // A new report is recorded as "novo" and a modified one as "modificar:" plus its
            // stored name; these are the strings the tests compare designerCalls against.
            designerCalls << (newItem ? "novo" : "modificar:" + report.StoredName());
            // With designerWork empty the designer returns having changed nothing.
            if (designerWork) designerWork(report);
        };
    }

    // The catalogue's root folder. Its "Modelos" subfolder is set as the templates folder and so
    // is left out of the tree.
    QString Folder() const { return QString::fromStdString((reports / "Relatorios").string()); }

    std::unique_ptr<TDlgFastReport> Open() {
        auto dialog = std::make_unique<TDlgFastReport>(component, designer);
        // Loading is suspended while both folders change. The tree is then built by the single
        // explicit LoadReportTree call, once both folders are in place.
        dialog->SetLoadingSuspended(true);
        dialog->SetReportsFolder(Folder());
        dialog->SetTemplatesFolder(Folder() + "/Modelos");
        dialog->SetLoadingSuspended(false);
        dialog->LoadReportTree();
        return dialog;
    }

    // The tree as texts, children indented under their parents, with each
    // node's icon index.
    static QStringList Tree(const TDlgFastReport& dialog) {
        QStringList lines;
        // The iterator walks the tree depth first, so each child's line follows its parent's line.
        for (QTreeWidgetItemIterator it(dialog.trvReports); *it; ++it) {
            // Every item in the tree is taken to be a TTreeNodeReport, so IconIndex can be read
            // from it.
            auto node = static_cast<TTreeNodeReport*>(*it);
            int depth = 0;
            // Counting ancestors gives the depth. The root is 0 and Plano under Contábeis is 2, so
            // it is printed as four spaces then "Plano [4]".
            for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent()) ++depth;
            lines << QString(depth * 2, ' ') + node->text(0) + QStringLiteral(" [%1]").arg(node->IconIndex());
        }
        return lines;
    }

    // One character per button, in the order Preview, Print, Novo, Modificar. "0010" means only
    // Novo is on; "1101" means all but Novo.
    static QString Buttons(const TDlgFastReport& dialog) {
        QString states;
        for (QPushButton* button : {dialog.btnPreview, dialog.btnPrint, dialog.btnNew, dialog.btnDesign})
            states += button->isEnabled() ? '1' : '0';
        return states;
    }

    testing::ScriptedUserInterface ui;
    // The temporary folder that holds Relatorios and, in one test, Usuario.
    testing::TempFolder reports;
    ReportComponent component;
    // The designer passed to the dialog. Tests read its forbid flags and folders back after the
    // dialog has set them.
    ReportDesigner designer;
    QStringList designerCalls;
    std::function<void(ReportComponent&)> designerWork;
};

TEST_F(CatalogueTest, AnEmptyFolderGivesTheRootAloneAndOnlyNovo) {
    std::filesystem::create_directories(reports / "Relatorios");
    auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Relatórios"));
    // The root is the only node, with icon 0, and it is selected, so its text fills the name
    // field.
    EXPECT_EQ(Tree(*dialog), QStringList({"test_reports_ui [0]"}));
    EXPECT_EQ(dialog->SelectedNode(), dialog->RootNode());
    EXPECT_EQ(dialog->edtReportName->text(), "test_reports_ui");
    EXPECT_EQ(Buttons(*dialog), "0010");
    // Without a designer the program cannot make reports: "Novo" stays off.
    designer.ShowModal = nullptr;
    // SetMayCreate(true) cannot turn Novo on here, because ShowModal was just cleared; the other
    // three buttons stay off on the root.
    dialog->SetMayCreate(true);
    EXPECT_EQ(Buttons(*dialog), "0000");
}

TEST_F(CatalogueTest, TemplatesAreListedByTheirStoredNamesInGroups) {
    const auto root = reports / "Relatorios";
    // Eight files and folders are set up. x.fr3 is listed by its stored name, sem_nome.fr3 has an
    // empty name and RELATORIO.FR3 has an upper-case extension. plano.fr3 is a dot-matrix template
    // and Modelos is the templates folder. Vazio is empty, leia-me.txt is not a template and
    // quebrado.fr3 has an unknown band type.
    WriteReport(root / "x.fr3", "Balancete", {"Saldos do mês", "por conta"});
    WriteReport(root / "sem_nome.fr3", "");
    WriteReport(root / "RELATORIO.FR3", "Maiúsculo");
    WriteReport(root / "Contábeis" / "plano.fr3", "Plano", {}, true);
    WriteReport(root / "Modelos" / "modelo.fr3", "Modelo");
    std::filesystem::create_directories(root / "Vazio");
    testing::WriteTextFile(root / "Contábeis" / "leia-me.txt", "não é um relatório");
    testing::WriteTextFile(root / "quebrado.fr3", "<Report><Band type=\"Nada\"/></Report>");

    auto dialog = Open();
    // Only lower-case .fr3 files and folders other than the templates folder appear, sorted by
    // text without regard to case. Icon 3 is a report, 4 a dot-matrix report and 1 a group; the
    // unnamed and the unreadable files show their base names.
    EXPECT_EQ(Tree(*dialog), QStringList({"test_reports_ui [0]", "  Balancete [3]", "  Contábeis [1]", "    Plano [4]",
                                          "  quebrado [3]", "  sem_nome [3]", "  Vazio [1]"}));
    // One step per entry of a folder, the groups on the detail line.
    EXPECT_EQ(ui.Calls("progress:"), std::vector<std::string>({"progress: Carregando relatórios max=7 caption=Relatórios"}));
    // Contábeis has two entries, plano.fr3 and leia-me.txt, and Vazio has none; Modelos gets no
    // detail line.
    EXPECT_EQ(ui.Calls("detail:"), std::vector<std::string>({"detail: Carregando grupo Relatorios/Contábeis max=2",
                                                             "detail: Carregando grupo Relatorios/Vazio max=0"}));
    EXPECT_EQ(ui.progressPosition, 7);
    EXPECT_FALSE(ui.progressVisible);

    // Lower case still finds "Balancete", because nodes are matched without regard to case.
    dialog->SelectReportNode("balancete");
    EXPECT_EQ(dialog->edtReportName->text(), "Balancete");
    EXPECT_EQ(dialog->mmoReportComment->toPlainText(), QString::fromUtf8("Saldos do mês\npor conta"));
    // On a report node all four buttons are on.
    EXPECT_EQ(Buttons(*dialog), "1111");
    // The node's text is the stored name, but TemplateFile keeps the file it came from.
    EXPECT_EQ(dialog->SelectedNode()->TemplateFile.toStdString(), (root / "x.fr3").string());

    dialog->SelectReportNode("sem_nome");
    // With an empty stored name the title falls back to the file's base name.
    EXPECT_EQ(dialog->SelectedNode()->TemplateTitle, "sem_nome");

    // A template the engine cannot read is listed with its problem.
    dialog->SelectReportNode("quebrado");
    EXPECT_TRUE(dialog->mmoReportComment->toPlainText().contains("tipo de banda desconhecido"));
    // Modifying it stops at the problem: no designer on an empty report that
    // could be saved over the file.
    dialog->btnDesign->click();
    // The dialog reports the read problem once to the handler, naming the file.
    ASSERT_EQ(testing::HandlerErrors().size(), 1u);
    EXPECT_NE(testing::HandlerErrors()[0].find("quebrado.fr3"), std::string::npos);
    EXPECT_TRUE(designerCalls.isEmpty());
    // Cleared so the later checks in this test start again from no errors.
    testing::HandlerErrors().clear();

    dialog->SelectReportNode(QString::fromUtf8("Contábeis"));
    EXPECT_EQ(dialog->edtReportName->text(), QString::fromUtf8("Contábeis"));
    EXPECT_EQ(dialog->mmoReportComment->toPlainText(), "");
    // On a group only Novo is on.
    EXPECT_EQ(Buttons(*dialog), "0010");
    // A group's icon follows its expansion: open while expanded, closed once collapsed.
    EXPECT_EQ(dialog->SelectedNode()->IconIndex(), kIconFolderOpen);
    dialog->SelectedNode()->setExpanded(false);
    EXPECT_EQ(dialog->SelectedNode()->IconIndex(), kIconFolderClosed);

    // Unknown texts change nothing.
    dialog->SelectReportNode("Nenhum");
    EXPECT_EQ(dialog->edtReportName->text(), QString::fromUtf8("Contábeis"));

    // A rebuild keeps the selection by its text.
    dialog->SelectReportNode("Plano");
    WriteReport(root / "Contábeis" / "outro.fr3", "Outro");
    // Outro is added to Contábeis before the rebuild, so the tree changes under the selection.
    dialog->LoadReportTree();
    EXPECT_EQ(dialog->SelectedNode()->text(0), "Plano");
    EXPECT_EQ(dialog->edtReportName->text(), "Plano");
}

TEST_F(CatalogueTest, TheSwitchesFollowTheDesignersRestrictions) {
    WriteReport(reports / "Relatorios" / "a.fr3", "A");
    auto dialog = Open();
    dialog->SelectReportNode("A");
    dialog->SetMayCreate(false);
    dialog->SetMayModify(false);
    // SetMayCreate and SetMayModify pass through to the designer as forbidCreate and forbidLoad,
    // which are set when the permission is withdrawn.
    EXPECT_TRUE(designer.forbidCreate);
    EXPECT_TRUE(designer.forbidLoad);
    // Preview and Print depend on neither permission.
    EXPECT_EQ(Buttons(*dialog), "1100");
    dialog->SetMayModify(true);
    EXPECT_FALSE(designer.forbidLoad);
    EXPECT_EQ(Buttons(*dialog), "1101");
}

TEST_F(CatalogueTest, PreviewAndPrintLoadTheSelectedTemplate) {
    WriteReport(reports / "Relatorios" / "a.fr3", "A", {}, false, "Primeiro");
    WriteReport(reports / "Relatorios" / "b.fr3", "B", {}, false, "Segundo");
    auto dialog = Open();
    QStringList previewed, printed;
    dialog->Preview = [&](ReportComponent& report, ReportDesigner* used, QWidget*) {
        // The dialog hands its own designer to the preview, so a report can be designed from
        // there.
        EXPECT_EQ(used, &designer);
        previewed << report.StoredName();
    };
    dialog->Print = [&](const PreparedReport& prepared, QWidget*) {
        // Each print is recorded as the prepared report's name and the text of the first record on
        // its first page.
        printed << prepared.name + ":" + prepared.TextOf(prepared.pages[0].records[0]);
    };
    dialog->SelectReportNode("A");
    dialog->btnPreview->click();
    dialog->SelectReportNode("B");
    dialog->btnPrint->click();
    // A double click previews the selected report. That is why B appears in previewed although it
    // was only printed by button.
    emit dialog->trvReports->itemDoubleClicked(dialog->SelectedNode(), 0);
    EXPECT_EQ(previewed, QStringList({"A", "B"}));
    EXPECT_EQ(printed, QStringList({"B:Segundo"}));
    // LastTemplate is the file of the last report acted on.
    EXPECT_TRUE(dialog->LastTemplate().endsWith("b.fr3"));
    // On a group nothing happens.
    dialog->SelectReportNode("test_reports_ui");
    dialog->btnPreview->click();
    EXPECT_EQ(previewed.size(), 2);
    // Nothing is reported either when the action is refused on a group.
    EXPECT_TRUE(testing::HandlerErrors().empty());
}

TEST_F(CatalogueTest, AnEngineErrorReachesTheHandlerAndTheDialogStays) {
    // The expression names nothing the engine knows, so preparing the report fails.
    WriteReport(reports / "Relatorios" / "a.fr3", "A", {}, false, "[naoExiste]");
    auto dialog = Open();
    dialog->Print = [](const PreparedReport&, QWidget*) { ADD_FAILURE() << "printed a report that failed"; };
    dialog->show();
    dialog->SelectReportNode("A");
    dialog->btnPrint->click();
    ASSERT_EQ(testing::HandlerErrors().size(), 1u);
    EXPECT_NE(testing::HandlerErrors()[0].find("ReferenceError: naoExiste is not defined"), std::string::npos);
    // The failure leaves the dialog open and the progress hidden.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(ui.progressVisible);
}

TEST_F(CatalogueTest, NovoAndModificarOpenTheDesignerAndSelectTheReportAfterwards) {
    const auto root = reports / "Relatorios";
    WriteReport(root / "a.fr3", "Antigo");
    // Loaded after a.fr3 (groups come after files): the rebuild leaves the
    // component on it, and still the designed report is the one selected.
    WriteReport(root / "Grupo" / "b.fr3", "Outro");
    auto dialog = Open();

    // Modificar: the designer renames the report and saves it.
    designerWork = [&](ReportComponent& report) {
        report.Template().options.name = "Renomeado";
        SaveTemplateFile(report.Template(), report.FileName());
    };
    dialog->SelectReportNode("Antigo");
    dialog->btnDesign->click();
    // The designer was opened once, for modifying, under the report's old name.
    EXPECT_EQ(designerCalls, QStringList({"modificar:Antigo"}));
    // After the designer returns, the tree is rebuilt and the renamed report is found again and
    // selected.
    EXPECT_EQ(dialog->SelectedNode()->text(0), "Renomeado");

    // Novo: an empty report without a file; the designer saves a new one.
    designerWork = [&](ReportComponent& report) {
        // Novo hands the designer a cleared component, with no file and no bands.
        EXPECT_TRUE(report.FileName().isEmpty());
        EXPECT_TRUE(report.Template().bands.empty());
        report.Template().options.name = "Novo relatório";
        report.SetFileName(QString::fromStdString((root / "novo.fr3").string()));
        SaveTemplateFile(report.Template(), report.FileName());
    };
    dialog->btnNew->click();
    EXPECT_EQ(designerCalls.last(), "novo");
    EXPECT_EQ(dialog->SelectedNode()->text(0), QString::fromUtf8("Novo relatório"));
    // Root, Grupo, Outro, Novo relatório and Renomeado make the five lines.
    EXPECT_EQ(Tree(*dialog).size(), 5);

    // A report renamed in the designer the preview opened: the tree shows it.
    dialog->Preview = [&](ReportComponent& report, ReportDesigner*, QWidget*) {
        report.Template().options.name = "Visto e mudado";
        // A later second on disk, whatever the file system's clock grain.
        SaveTemplateFile(report.Template(), report.FileName());
        QFile(report.FileName()).setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    };
    dialog->SelectReportNode("Renomeado");
    dialog->btnPreview->click();
    // After the preview the tree shows the report's new name, and that node is still selected.
    EXPECT_EQ(dialog->SelectedNode()->text(0), "Visto e mudado");
}

TEST_F(CatalogueTest, ThePersonsOwnReportsAreListedWithTheShippedOnesAndACopyTakesTheOriginalsPlace) {
    const auto shipped = reports / "Relatorios";
    const auto own = reports / "Usuario";
    WriteReport(shipped / "Plano" / "plano.fr3", "Plano");
    WriteReport(shipped / "Plano" / "outro.fr3", "Outro");
    WriteReport(shipped / "Modelos" / "modelo.fr3", "Modelo");
    // The person's folder has plano/PLANO.fr3, which differs only in case from the shipped
    // Plano/plano.fr3. Its own Modelos folder is a templates folder too.
    WriteReport(own / "plano" / "PLANO.fr3", "Plano alterado");
    WriteReport(own / "Novos" / "novo.fr3", "Novo");
    WriteReport(own / "Modelos" / "meu.fr3", "Meu modelo");
    // userFolder is where the dialog finds the person's own reports.
    designer.userFolder = QString::fromStdString(own.string());
    auto dialog = Open();
    // The person's copy replaces the shipped plano.fr3 under the shipped group name Plano. Novos
    // comes from the person's folder alone, and neither Modelos folder is listed.
    EXPECT_EQ(Tree(*dialog), QStringList({"test_reports_ui [0]", "  Novos [1]", "    Novo [3]", "  Plano [1]",
                                          "    Outro [3]", "    Plano alterado [3]"}));
    dialog->SelectReportNode("Plano alterado");
    // The node points at the person's file, not the shipped one.
    EXPECT_EQ(dialog->SelectedNode()->TemplateFile.toStdString(), (own / "plano" / "PLANO.fr3").string());
}

TEST_F(CatalogueTest, ShowReportCatalogueOpensModallyOnTheNodeToSelect) {
    WriteReport(reports / "Relatorios" / "Grupo" / "a.fr3", "Alvo");
    QString shown;
    QString buttons;
    testing::ModalWatcher watcher([&](QWidget* modal) {
        auto dialog = qobject_cast<TDlgFastReport*>(modal);
        if (!dialog) return;
        shown = dialog->edtReportName->text();
        buttons = Buttons(*dialog);
        // Closing from the watcher ends the modal loop, so ShowReportCatalogue returns.
        dialog->btnClose->click();
    });
    // The selection text "alvo" finds Alvo inside Grupo. With the last two arguments false and
    // true, Novo comes out off and Modificar on.
    ShowReportCatalogue(component, designer, Folder(), Folder() + "/Modelos", QString(), "alvo", false, true);
    EXPECT_EQ(shown, "Alvo");
    EXPECT_EQ(buttons, "1101");
    // The folders given to ShowReportCatalogue are passed on to the designer.
    EXPECT_EQ(designer.openFolder, Folder());
    EXPECT_EQ(designer.templateFolder, Folder() + "/Modelos");
}

}  // namespace
}  // namespace orvel
