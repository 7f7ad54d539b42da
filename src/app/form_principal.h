#pragma once
#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "accounts/account_structure.h"
#include "app/settings.h"
#include "browse/chart_grid.h"
#include "browse/dataset_action.h"
#include "store/company_store.h"
#include "store/dataset.h"
#include "util/errors.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QFrame;

namespace orvel::app {

class ClampedProgressBar;
class QtUserInterface;

// Opening the company chosen in the chooser failed: the message names the
// company, the cause says what failed.
class CompanyOpenError : public Error {
public:
    CompanyOpenError(const std::string& message, std::string cause) : Error(message), cause_(std::move(cause)) {}
    const std::string& Cause() const { return cause_; }

private:
    std::string cause_;
};

// The main window: the frame that shows the open company's chart (tool bar,
// company status bar, grid, record pages, hint bar, menus and every command
// of the program), the start-up and shut-down of the program and the
// opening of companies. Its components are public under their designed names
// so that the pieces of the other subsystems wire themselves into it (each
// from its own file, with a function or class taking the window); the
// behaviour of those pieces lives with them, not here.
class TFormPrincipal : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        // The real dialogs and progress window; tests keep their scripted
        // double installed instead.
        bool installUserInterface = true;
    };

    explicit TFormPrincipal(QWidget* parent = nullptr);
    explicit TFormPrincipal(const Options& options, QWidget* parent = nullptr);
    ~TFormPrincipal() override;

    // The start-up sequence: reads the settings, lists and chooses the
    // companies, opens one and restores the last session. commandLineCode is
    // the first command-line parameter (empty when none). Answers false when
    // the program must end (nothing to open, the company list unavailable, the
    // chooser cancelled or the chosen company failing); the reason has then
    // been shown, except for a cancel.
    bool Start(const QString& commandLineCode = {});
    // Whether the start-up finished with the window ready to show.
    bool Started() const { return started_; }

    // Opens the company with this code (the empty code closes the open one);
    // opening the company already open does nothing.
    void OpenCompany(const QString& code);
    void CloseCompany() { OpenCompany(QString()); }
    // Shows the company chooser on the company list (positioned on the
    // preselected code when it is listed), then opens the chosen company.
    // Cancelling raises the silent abort; any other failure raises "Houve um
    // erro na inicialização da empresa \"<code>\"!".
    void ChooseAndOpenCompany(const QString& preselectedCode);
    // The code of the open company; empty when none is open.
    const QString& CompanyCode() const { return companyCode_; }
    const std::string& BaseFolder() const { return baseFolder_; }

    // The company's masks on the classification fields and the three
    // classification structures; the first also sets MaxLevel.
    void SetClassificationMask(const std::string& mask);
    void SetPreviousClassificationMask(const std::string& mask);

    // The maintenance menu and the commands kept for the people who maintain
    // charts ("Importar...", "Ajustar hífen / \"CONTINUA...\""), hidden unless
    // the program is started with --manutencao.
    void ShowMaintenanceCommands();

    // Evaluates every command's state now (menus call it before they open;
    // the data-set actions also follow their data source on their own).
    void UpdateActions();
    // Text of a panel of the top status bar (0: the open company).
    QString StatusPanelText(int panel) const;
    void SetStatusPanelText(int panel, const QString& text);
    // Writes the program's own message to the bottom status bar.
    void ShowHint(const QString& text);

    // Opens the help file beside the program with the desktop's viewer; a
    // request for context 0 (or any other: the viewer has no contexts) opens
    // its contents. Does nothing when there is no help file.
    void ShowHelp(int context = 0);
    const QString& HelpFile() const { return helpFile_; }

    // --- data
    store::CompanyStore store;
    store::DataSource dtsPlano{&store.tblPlano};
    store::DataSource dtsAuxiliar{&store.tblAuxiliar};
    store::DataSource dtsEmpresa{&store.tblEmpresa};

    // The classification an account had when its edit began, the selected
    // account's classification and the branch of the classification filter;
    // all three take the company's mask.
    TLXAccountStructure BeforeEditClassification;
    TLXAccountStructure CurrentClassification;
    TLXAccountStructure BranchClassification;
    // Number of levels of the open company's mask.
    int MaxLevel = 0;
    // Colours and the two-digit-year window from Orvel.ini.
    DisplaySettings Settings;

    // --- frame
    QToolBar* ToolBar1;
    QToolButton* btnOrdenar;
    QToolButton* btnFiltrarNivel;
    QStatusBar* stbTop;
    ClampedProgressBar* pgbTop;
    QFrame* pnlGrid;
    browse::ChartGrid* grdPlano;
    QPlainTextEdit* mmoSinteticas;
    QSplitter* Splitter1;
    QTabWidget* pgcBottom;
    QWidget* tabCadastro;
    QWidget* tabANS;
    QWidget* tabUnBR;
    QWidget* tabDozazezez;
    QWidget* tabAnotacao;
    QStatusBar* stbBottom;

    // --- menus
    QMenuBar* mnuMaster;
    QMenu* mnuArquivo;
    QMenu* mnuOrdenar;
    // The order items of each menu and the synthetics-count items are radio
    // groups; items carry their tag as data().
    QActionGroup* grpOrdenar;
    QActionGroup* grpPopOrdenar;
    QActionGroup* grpSinteticas;
    QAction* mnuPorClassificacao;
    QAction* mnuPorNome;
    QAction* mnuPorUltimoNivel;
    QMenu* mnuFiltrarNivel;
    QAction* mnuPreencherSinteticasInexistentes;
    QMenu* mnuExibir;
    QMenu* mnuSinteticas;
    QAction* mnuSinteticas0;
    QMenu* mnuRegistro;
    QMenu* mnuManutencao;
    QMenu* mnuUtilitarios;
    QMenu* mnuAjuda;
    QAction* mnuConteudoAjuda;
    QAction* mnuSobre;
    QMenu* popOrdenar;
    QAction* popPorClassificacao;
    QAction* popPorNome;
    QAction* popPorUltimoNivel;
    QMenu* popFiltrarNivel;
    QMenu* popPlano;

    // --- commands
    browse::TLXDataSetAction* actLocalizar;
    browse::TLXDataSetAction* actExportarBrisum;
    browse::TLXDataSetAction* actExportarKelvra;
    browse::TLXDataSetAction* actLocalizarEspecial;
    browse::TLXDataSetAction* actLocalizarSintetica;
    browse::TLXDataSetAction* actPrimeiro;
    browse::TLXDataSetAction* actAnterior;
    browse::TLXDataSetAction* actProximo;
    browse::TLXDataSetAction* actUltimo;
    browse::TLXDataSetAction* actSair;
    browse::TLXDataSetAction* actIncluir;
    browse::TLXDataSetAction* actIncluirMesmoNome;
    browse::TLXDataSetAction* actImprimir;
    browse::TLXDataSetAction* actOrdenar;
    browse::TLXDataSetAction* actGrade;
    browse::TLXDataSetAction* actExportar;
    browse::TLXDataSetAction* actAlterar;
    browse::TLXDataSetAction* actOcultar;
    browse::TLXDataSetAction* actExcluir;
    browse::TLXDataSetAction* actConfirmar;
    browse::TLXDataSetAction* actCancelar;
    browse::TLXDataSetAction* actImportar;
    browse::TLXDataSetAction* actFiltrarClassificacao;
    browse::TLXDataSetAction* actFiltrarNivel;
    QAction* actExibirPainelSinteticas;
    browse::TLXDataSetAction* actImportarDaEmpresa;
    browse::TLXDataSetAction* actBackup;
    browse::TLXDataSetAction* actRestore;
    QAction* actAbrir;
    browse::TLXDataSetAction* actFiltrarNivelSelecionado;
    browse::TLXDataSetAction* actPermitirAlterarAns;
    browse::TLXDataSetAction* actAnsLimparComentarios;
    browse::TLXDataSetAction* actLimparFiltroNivel;
    browse::TLXDataSetAction* actExibirOcultas;
    browse::TLXDataSetAction* actAnotacaoIncluir;
    browse::TLXDataSetAction* actAnotacaoAlterar;
    browse::TLXDataSetAction* actAnotacaoExcluir;
    browse::TLXDataSetAction* actAnotacaoConfirmar;
    browse::TLXDataSetAction* actAnotacaoCancelar;
    browse::TLXDataSetAction* actAjustarSinteticas;
    browse::TLXDataSetAction* actAjustarAnaliticas;
    browse::TLXDataSetAction* actAjustarContinua;
    browse::TLXDataSetAction* actAjustarNivel13;
    browse::TLXDataSetAction* actExcluirExterior;
    browse::TLXDataSetAction* actAjustarNivel7;
    browse::TLXDataSetAction* actCompararPlanoPadrao;

    // Every data-set action of the window, in the order they were made.
    const QList<browse::TLXDataSetAction*>& DataSetActions() const { return dataSetActions_; }

signals:
    // Start-up, once the first company is open, in this order: the level and
    // synthetics-count menus are to be built for MaxLevel; the transient
    // state is to be reset (incremental search, validation bypass,
    // classification before editing, level filter at MaxLevel, branch); the
    // record pages take their run-time state (editable Vurarezev memos,
    // owner-drawn tabs).
    void LevelMenusRequested();
    void TransientStateReset();
    void RecordPagesPrepared();
    // OpenCompany changed the open company (also to none).
    void CompanyChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Closing the window (like switching companies) while an account or an
    // annotation is being edited asks first what becomes of the edit.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void CreateCentralArea();
    void CreateChartGrid();
    void CreateRecordPages();
    void CreateStatusBars();
    void WireFrame();
    enum class FirstOpening { Opened, WithoutChart, Ended };
    bool ListCompanies();
    FirstOpening OpenFirstCompany(const QString& startCode);
    void PrepareSession(const std::string& iniFile);
    void ShowOpenCompany();
    void RestoreStartAccount(int code);
    void ShutDown();
    // An account or annotation being edited: "Confirmar as alterações?" with
    // Sim (post), Não (cancel) and Cancelar (keep editing). Answers whether
    // the window may go on; a post that fails raises and keeps the edit.
    bool SettlePendingEdit();

    Options options_;
    std::unique_ptr<QtUserInterface> userInterface_;
    std::string baseFolder_;
    QString companyCode_;
    QString helpFile_;
    bool started_ = false;
    bool actionsUpdatePending_ = false;
    QList<browse::TLXDataSetAction*> dataSetActions_;
    QLabel* stbTopPanels_[3] = {};
    std::unique_ptr<store::DataLink> annotationsLink_;
};

}  // namespace orvel::app
