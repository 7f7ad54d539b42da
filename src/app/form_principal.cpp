/*
 * Builds and runs the program's main window. The constructor creates the data-set commands from a
 * table, then the menus, tool bar, grid, record pages and status bars, and then the wiring objects
 * that give the commands their behaviour. Start reads the settings, lists the companies and opens
 * the first one; after that, OpenCompany and ChooseAndOpenCompany switch companies and emit
 * CompanyChanged for the wiring objects to follow. An application-wide event filter turns Enter
 * into Tab, lets the window's shortcuts win over editors, and queues an UpdateActions after each
 * key or mouse release. The destructor tears things down in an order that keeps handlers from
 * reaching parts already destroyed.
 */
#include "app/form_principal.h"

#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/about_box.h"
#include "app/action_icons.h"
#include "app/app_exception.h"
#include "app/backup_wiring.h"
#include "app/company_import_wiring.h"
#include "app/company_in_use.h"
#include "app/dlg_empresa.h"
#include "app/dlg_progresso.h"
#include "app/editing_wiring.h"
#include "app/import_wiring.h"
#include "app/export_wiring.h"
#include "app/message_dialogs.h"
#include "app/reports_wiring.h"
#include "app/search_wiring.h"
#include "app/standard_comparison_wiring.h"
#include "app/ui_helpers.h"
#include "app/view_wiring.h"
#include "app/walk_commands_wiring.h"
#include "app/window_placement.h"
#include "browse/error_boundary.h"
#include "store/company_settings.h"
#include "store/database.h"
#include "store/demo_companies.h"
#include "store/schemas.h"
#include "util/errors.h"
#include "util/files.h"
#include "util/format.h"
#include "util/inifile.h"
#include "util/userinterface.h"
#include "util/version.h"

namespace orvel::app {

using browse::TLXDataSetAction;

namespace {

// Height of the page control when the ini file has no pgcBottomHeight. PrepareSession gives the
// grid whatever the splitter has left.
constexpr int kDefaultPgcBottomHeight = 113;
// Floor for the page control's height. The splitter's children are not collapsible, so dragging
// the handle stops here.
constexpr int kPgcBottomMinimumHeight = 149;
// Panel 0 of the top status bar takes the window width minus this.
constexpr int kWidthBesideCompanyPanel = 270;
// The grid's Nome column takes the window width minus the first column and
// this.
constexpr int kWidthBesideNomeColumn = 92;

// Every literal in this file is written as UTF-8, so accented captions and hints go through this
// conversion.
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// A key as the command table writes it ("Shift+Ctrl+Del", "Ctrl+PgDn",
// "Alt+BkSp"); Enter stands for both Return and the keypad's Enter.
QList<QKeySequence> KeysOf(const char* key) {
    // A null or empty key gives no shortcut, as for the commands whose table entry has "".
    if (!key || !*key) return {};
    QString text = Utf8(key);
    // Example: "Ctrl+PgDn" becomes "Ctrl+PgDown" and "Alt+BkSp" becomes "Alt+Backspace", which are
    // names QKeySequence's portable text understands.
    text.replace("PgDn", "PgDown").replace("BkSp", "Backspace");
    if (text.endsWith("Enter")) {
        // Example: "Alt+Enter" drops its last five characters to give the prefix "Alt+", and
        // yields Alt+Enter first and Alt+Return second.
        const QString prefix = text.left(text.size() - 5);
        // The first is the one menus show.
        return {QKeySequence::fromString(prefix + "Enter", QKeySequence::PortableText),
                QKeySequence::fromString(prefix + "Return", QKeySequence::PortableText)};
    }
    return {QKeySequence::fromString(text, QKeySequence::PortableText)};
}

// "short|long" gives the tool tip and the status-bar text; a hint without a
// bar serves as both.
void SetHint(QAction* action, const QString& hint) {
    // Only the first bar splits. Example: "Sair|Fecha o cadastro" gives the tool tip "Sair" and
    // the status tip "Fecha o cadastro", while "Exportar para o Kelvra" is used for both.
    const qsizetype bar = hint.indexOf('|');
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// The item's data holds the tag: 1 to 3 for the order items and 0 for the <Auto> item of the
// synthetics count.
QAction* AddItem(QMenu* menu, const QString& caption, int tag, const char* objectName) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(objectName);
    item->setData(tag);
    return item;
}

// Follows the open/closed state of a data set.
class ActiveLink final : public store::DataLink {
public:
    explicit ActiveLink(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    // Each open or close of the linked data source calls the stored function. CreateActions uses
    // this to switch the annotation commands on and off.
    void ActiveChanged() override { onChange_(); }

private:
    std::function<void()> onChange_;
};

// The message of a failure behind another, as the error box would show it.
std::string CauseText(const std::exception& cause) {
    // When AppExceptionText gives no text for this exception, its what() is used instead.
    auto text = AppExceptionText(cause);
    return text ? *text : std::string(cause.what());
}

}  // namespace

// --------------------------------------------------------------- creation

TFormPrincipal::TFormPrincipal(QWidget* parent) : TFormPrincipal(Options{}, parent) {}

// The order of steps matters. The commands exist before the menus and tool bar that list them, and
// the grid, pages and status panels exist before the wiring objects that work on them.
TFormPrincipal::TFormPrincipal(const Options& options, QWidget* parent) : QMainWindow(parent), options_(options) {
    setObjectName("FormPrincipal");
    setMinimumSize(633, 330);
    // The saved placement, when there is one, replaces this at start-up.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(FirstPlacement(screen->availableGeometry(), minimumSize()));
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateCentralArea();
    CreateStatusBars();
    WireFrame();
    // No company code is set yet, so panel 0 shows "[Nenhuma empresa aberta]".
    ShowOpenCompany();
    // The wiring objects are not kept in members. The destructor and ShowMaintenanceCommands find
    // them with findChild, so they must stay children of the window.
    new ViewWiring(*this);
    new SearchWiring(*this);
    // Made after ViewWiring, because the editing rules add their steps to the view's row-change
    // sequence, which must already exist.
    new EditingWiring(*this);
    new ImportWiring(*this);
    new WalkCommandsWiring(*this);
    new CompanyImportWiring(*this);
    new ExportWiring(*this);
    new ReportsWiring(*this);
    new BackupWiring(*this);
    new StandardComparisonWiring(*this);
}

TFormPrincipal::~TFormPrincipal() {
    // Nothing may reach the window once this body has run: Qt's base
    // destructor would hide a visible window, moving the focus out of the
    // grid and editors, whose handlers call into the window. So the window
    // is hidden now, while it is whole, and stops filtering the events.
    qApp->removeEventFilter(this);
    hide();
    // The searches and the editing rules let go of the grid, pages, actions
    // and store while those exist.
    delete findChild<SearchWiring*>();
    // Left to QObject, these children would be deleted only in the base destructor, after members
    // such as store and the data sources are already gone. Deleting them here runs their teardown
    // while those members still exist.
    delete findChild<EditingWiring*>();
    // The chart view's controls let go of the data sources while they exist.
    if (auto* view = findChild<ViewWiring*>()) view->Unbind();
    // ShutDown saves the placement, account, company and page height, then closes the tables. It
    // runs only if Start succeeded, so a window that never started writes nothing to the ini file.
    if (started_) ShutDown();
    // The actions and the annotation link watch data sources that go away
    // before the window's children do.
    for (TLXDataSetAction* action : dataSetActions_) action->SetDataSource(nullptr);
    if (annotationsLink_) dtsAuxiliar.RemoveLink(annotationsLink_.get());
}

namespace {

// One data-set command of the window: its designed name, category, caption,
// hint ("short|long"), key, and either a type or the reasons that disable it.
struct ActionDef {
    // Pointer to the window member that CreateActions fills with the action made for this entry.
    TLXDataSetAction* TFormPrincipal::*member;
    const char* name;
    const char* category;
    const char* caption;
    const char* hint;
    const char* key;
    // Entries with a type other than atCustom take their enabling from that type, and their
    // reasons ({}) are not used.
    browse::TLXActionType type;
    browse::TLXDisableReasons reasons;
};

using namespace browse;
using F = TFormPrincipal;
// Shared sets of disable reasons. For example, kEditingOrEmpty disables a command while a record
// is being edited or when the table has no records.
const TLXDisableReasons kEditingOrEmpty{drEditing, drEmpty};
const TLXDisableReasons kEditing{drEditing};
const TLXDisableReasons kReadOnlyOrEditing{drReadOnly, drEditing};

// The creation order of the commands. Each entry fills the member it names, and every entry
// becomes one TLXDataSetAction on dtsPlano.
const ActionDef kActions[] = {
    {&F::actLocalizar, "actLocalizar", "Registro", "&Localizar...",
     "Localizar...|Localiza uma conta utilizando a ordenação atual", "Ctrl+L", atCustom, kEditingOrEmpty},
    {&F::actExportarBrisum, "actExportarBrisum", "Brisum", "Exportar para o Brisum",
     "Exportar para o Brisum|Exporta os registros visíveis para o Brisum", "Ctrl+J", atCustom, kEditingOrEmpty},
    {&F::actExportarKelvra, "actExportarKelvra", "Brisum", "Exportar para o Kelvra", "Exportar para o Kelvra",
     "Shift+Ctrl+J", atCustom, kEditingOrEmpty},
    {&F::actLocalizarEspecial, "actLocalizarEspecial", "Registro", "Localizar especial...",
     "Localizar especial...|Localiza uma conta por qualquer campo do registro", "Shift+Ctrl+L", atCustom,
     kEditingOrEmpty},
    {&F::actLocalizarSintetica, "actLocalizarSintetica", "Registro", "Localizar Sintética",
     "Localizar Sintética|Localiza a conta sintética da conta selecionada", "", atCustom, kEditingOrEmpty},
    {&F::actPrimeiro, "actPrimeiro", "Registro", "&Primeiro", "Primeiro|Move para a primeira conta", "Ctrl+Home",
     atFirst, {}},
    {&F::actAnterior, "actAnterior", "Registro", "&Anterior", "Anterior|Move para a conta anterior", "Ctrl+PgUp",
     atPrior, {}},
    {&F::actProximo, "actProximo", "Registro", "&Seguinte", "Seguinte|Move para a conta seguinte", "Ctrl+PgDn",
     atNext, {}},
    {&F::actUltimo, "actUltimo", "Registro", "&Último", "Último|Move para a última conta", "Ctrl+End", atLast, {}},
    {&F::actSair, "actSair", "Plano de Contas", "&Sair", "Sair|Fecha o cadastro do plano de contas", "Ctrl+F4",
     atCustom, kEditing},
    {&F::actIncluir, "actIncluir", "Registro", "&Incluir", "Incluir|Inclui um novo registro no arquivo", "Ctrl+Ins",
     atInsert, {}},
    {&F::actIncluirMesmoNome, "actIncluirMesmoNome", "Registro", "Incluir com mesmo nome",
     "Incluir com mesmo nome|Inclui um novo registro no arquivo com o mesmo nome de conta do registro selecionado",
     "Ctrl+Alt+Ins", atCustom, kReadOnlyOrEditing},
    {&F::actImprimir, "actImprimir", "Plano de Contas", "&Imprimir...", "Imprimir...|Abre o diálogo de impressão",
     "Ctrl+P", atCustom, kEditingOrEmpty},
    {&F::actOrdenar, "actOrdenar", "Plano de Contas", "&Ordenar", "Ordenar|Ordena as contas do plano", "", atCustom,
     kEditing},
    {&F::actGrade, "actGrade", "Exibir", "Grade", "Grade|Move o foco para a grade", "F9", atCustom, kEditing},
    {&F::actExportar, "actExportar", "Plano de Contas", "E&xportar...",
     "Exportar...|Exporta o Plano de Contas atual para um arquivo texto de largura fixa", "", atCustom,
     kEditingOrEmpty},
    {&F::actAlterar, "actAlterar", "Registro", "A&lterar", "Alterar|Permite alterar as informações do registro atual",
     "Ctrl+Up", atEdit, {}},
    {&F::actOcultar, "actOcultar", "Registro", "Ocultar", "Ocultar|Oculta o registro dos relatórios e exportação",
     "Ctrl+Del", atCustom, {drReadOnly, drEditing, drEmpty}},
    {&F::actExcluir, "actExcluir", "Registro", "Excluir definitivamente",
     "Excluir definitivamente|Exclui o registro atual", "Shift+Ctrl+Del", atDelete, {}},
    {&F::actConfirmar, "actConfirmar", "Registro", "&Confirmar", "Confirmar|Confirma as informações do registro",
     "Ctrl+Enter", atPost, {}},
    {&F::actCancelar, "actCancelar", "Registro", "Ca&ncelar", "Cancelar|Cancela as alterações realizadas no registro",
     "Ctrl+BkSp", atCancel, {}},
    {&F::actImportar, "actImportar", "Plano de Contas", "Importar...", "", "", atCustom, kReadOnlyOrEditing},
    {&F::actFiltrarClassificacao, "actFiltrarClassificacao", "Plano de Contas", "Filtrar por Classificação",
     "Filtrar por Classificação|Filtra as contas, exibindo apenas as contas do grupo selecionado", "", atCustom,
     kEditingOrEmpty},
    {&F::actFiltrarNivel, "actFiltrarNivel", "Plano de Contas", "Filtrar por Nível",
     "Filtrar por Nível|Exibe apenas as contas até o nível selecionado", "", atCustom, kEditingOrEmpty},
    {&F::actImportarDaEmpresa, "actImportarDaEmpresa", "Plano de Contas", "Importar da Empresa...",
     "Importar da Empresa...|Importa uma conta ou grupo de contas de outra empresa disponível no sistema", "",
     atCustom, kReadOnlyOrEditing},
    {&F::actBackup, "actBackup", "Utilitários", "Gerar Back-up...",
     "Gerar Back-up...|Gera uma cópia de segurança dos dados de uma empresa", "", atCustom, kEditing},
    {&F::actRestore, "actRestore", "Utilitários", "Restaurar Back-up...",
     "Restaurar Back-up...|Restaura a cópia de segurança de uma empresa", "", atCustom, kEditing},
    {&F::actFiltrarNivelSelecionado, "actFiltrarNivelSelecionado", "Plano de Contas", "Filtrar Nível",
     "Filtrar Nível|Exibe apenas as contas até o nível selecionado", "Ctrl+N", atCustom, kEditingOrEmpty},
    {&F::actPermitirAlterarAns, "actPermitirAlterarAns", "Plano de Contas", "Permitir alterar/excluir ANS",
     "Permitir alterar ANS|Permite ou não que sejam alteradas as informações da guia ANS", "", atCustom, {}},
    {&F::actAnsLimparComentarios, "actAnsLimparComentarios", "Registro", "Limpar comentários da ANS",
     "Limpar comentários da ANS|Limpa os comentários da ANS para a conta", "F6", atCustom, {}},
    {&F::actLimparFiltroNivel, "actLimparFiltroNivel", "Plano de Contas", "Limpar Filtro por Nível",
     "Limpar Filtro por Nível|Limpa o filtro por nível", "Shift+Ctrl+N", atCustom, kEditingOrEmpty},
    {&F::actExibirOcultas, "actExibirOcultas", "Plano de Contas", "Exibir Contas Ocultas",
     "Exibir Contas Ocultas|Permite alternar a exibição das contas ocultas", "", atCustom, kEditingOrEmpty},
    {&F::actAnotacaoIncluir, "actAnotacaoIncluir", "Anotação", "Incluir Anotação",
     "Incluir Anotação|Inclui uma anotação pessoal à conta selecionada", "Alt+Ins", atCustom, kEditing},
    {&F::actAnotacaoAlterar, "actAnotacaoAlterar", "Anotação", "Alterar Anotação",
     "Alterar Anotação|Altera a anotação pessoal da conta selecionada", "Alt+Up", atCustom, kEditing},
    {&F::actAnotacaoExcluir, "actAnotacaoExcluir", "Anotação", "Excluir Anotação",
     "Excluir Anotação|Exclui a anotação pessoal da conta selecionada", "Alt+Del", atCustom, kEditing},
    {&F::actAnotacaoConfirmar, "actAnotacaoConfirmar", "Anotação", "Confirmar Anotação",
     "Confirmar Anotação|Salva a anotação pessoal da conta selecionada", "Alt+Enter", atCustom, {drNotEditing}},
    {&F::actAnotacaoCancelar, "actAnotacaoCancelar", "Anotação", "Cancelar Anotação",
     "Cancelar Anotação|Cancela a anotação pessoal da conta selecionada", "Alt+BkSp", atCustom, {drNotEditing}},
    {&F::actAjustarSinteticas, "actAjustarSinteticas", "Utilitários", "Ajustar Sintéticas...",
     "Ajustar Sintéticas...|Verifica e ajusta a informação da conta sintética das contas selecionadas", "",
     atCustom, kEditingOrEmpty},
    {&F::actAjustarAnaliticas, "actAjustarAnaliticas", "Manutenção", "Ajustar Analíticas...",
     "Ajustar Analíticas...|Altera para analíticas todas as contas de último nível de cada grupo de contas", "",
     atCustom, kEditingOrEmpty},
    {&F::actAjustarContinua, "actAjustarContinua", "Manutenção", "Ajustar \"Continua na Folha Seguinte\"...",
     "Ajustar \"Continua na Folha Seguinte\"...", "", atCustom, kEditingOrEmpty},
    {&F::actAjustarNivel13, "actAjustarNivel13", "Manutenção", "Ajustar nível 13 para 2 dígitos...",
     "Ajustar nível 13 para 2 dígitos...", "", atCustom, kEditingOrEmpty},
    {&F::actExcluirExterior, "actExcluirExterior", "Manutenção", "Excluir contas \"Exterior\"...",
     "Excluir contas \"Exterior\"...", "", atCustom, kEditingOrEmpty},
    {&F::actAjustarNivel7, "actAjustarNivel7", "Manutenção", "Ajustar nível 7...", "Ajustar nível 7...", "",
     atCustom, kEditingOrEmpty},
    {&F::actCompararPlanoPadrao, "actCompararPlanoPadrao", "Utilitários", "Comparar com Plano Padrão...",
     "Comparar com Plano Padrão...|Compara o plano de contas com um plano padrão revisado e aplica as alterações "
     "escolhidas", "", atCustom, kReadOnlyOrEditing},
};

// A plain command (not bound to a data set).
QAction* PlainAction(QObject* owner, const char* name, const char* category, const char* caption, const char* hint) {
    // Same name, category and hint handling as the table's commands, but with no data source and
    // no disable reasons: its enabling is set directly.
    auto action = new QAction(Utf8(caption), owner);
    action->setObjectName(name);
    action->setProperty("category", Utf8(category));
    SetHint(action, Utf8(hint));
    return action;
}

}  // namespace

void TFormPrincipal::CreateActions() {
    for (const ActionDef& def : kActions) {
        auto action = new TLXDataSetAction(this);
        action->setObjectName(def.name);
        action->setProperty("category", Utf8(def.category));
        action->setText(Utf8(def.caption));
        SetHint(action, Utf8(def.hint));
        action->setShortcuts(KeysOf(def.key));
        // A command gets either disable reasons or a built-in type, never both.
        if (def.type == atCustom) {
            action->SetDisableReasons(def.reasons);
        } else {
            action->SetActionType(def.type);
        }
        // Every table command follows dtsPlano at first; the five annotation commands are moved to
        // dtsAuxiliar further down.
        action->SetDataSource(&dtsPlano);
        // Keys work whether or not a menu item or button shows the command.
        addAction(action);
        // Stores the action in the member named by the entry; for example, the first entry fills
        // actLocalizar.
        this->*def.member = action;
        // dataSetActions_ is what UpdateActions refreshes and what the destructor detaches from
        // its data sources.
        dataSetActions_.append(action);
    }
    const std::pair<QAction*, CommandIcon> icons[] = {
        {actSair, CommandIcon::Exit},          {actImprimir, CommandIcon::Print},
        {actOrdenar, CommandIcon::Sort},       {actFiltrarNivel, CommandIcon::Filter},
        {actLocalizar, CommandIcon::Find},     {actLocalizarEspecial, CommandIcon::FindSpecial},
        {actLocalizarSintetica, CommandIcon::FindParent},
        {actPrimeiro, CommandIcon::First},     {actAnterior, CommandIcon::Prior},
        {actProximo, CommandIcon::Next},       {actUltimo, CommandIcon::Last},
        {actIncluir, CommandIcon::Add},        {actAlterar, CommandIcon::Edit},
        {actOcultar, CommandIcon::Hide},       {actExcluir, CommandIcon::Delete},
        {actConfirmar, CommandIcon::Post},     {actCancelar, CommandIcon::Cancel},
        {actAnotacaoIncluir, CommandIcon::Add}, {actAnotacaoAlterar, CommandIcon::Edit},
        {actAnotacaoExcluir, CommandIcon::Delete}, {actAnotacaoConfirmar, CommandIcon::Post},
        {actAnotacaoCancelar, CommandIcon::Cancel},
    };
    // Commands without an entry in this list get no icon.
    for (const auto& [action, icon] : icons) action->setIcon(MakeCommandIcon(icon));

    // Closing goes through closeEvent, which refuses while an edit is left pending and the person
    // cancels.
    actSair->OnExecute = [this](TLXDataSetAction&) { close(); };
    actGrade->OnExecute = [this](TLXDataSetAction&) { grdPlano->setFocus(); };
    // These commands show a check mark. actExibirOcultas starts checked.
    for (TLXDataSetAction* toggle : {actOcultar, actFiltrarClassificacao, actPermitirAlterarAns,
                                     actAnsLimparComentarios, actExibirOcultas})
        toggle->setCheckable(true);
    actExibirOcultas->setChecked(true);
    // The import command stays hidden until ShowMaintenanceCommands reveals it.
    actImportar->setVisible(false);
    // Shown at start-up; the clean-up command waits for the ANS switch.
    actPermitirAlterarAns->setVisible(false);
    actAnsLimparComentarios->setVisible(false);
    // Also made inactive, not just hidden, so its F6 key does nothing before PrepareSession.
    actAnsLimparComentarios->SetActive(false);

    actExibirPainelSinteticas =
        PlainAction(this, "actExibirPainelSinteticas", "Exibir", "Painel das Sintéticas",
                    "Exibir Painel das Sintéticas|Exibe/Oculta o painel que mostra as contas sintéticas da conta "
                    "selecionada");
    // Shift+F3 works anywhere in the window because the action is added to the window, while only
    // the Exibir menu lists it.
    actExibirPainelSinteticas->setShortcuts(KeysOf("Shift+F3"));
    actExibirPainelSinteticas->setCheckable(true);
    // The synthetics panel command starts checked, while mmoSinteticas itself is created hidden.
    actExibirPainelSinteticas->setChecked(true);
    addAction(actExibirPainelSinteticas);
    actAbrir = PlainAction(this, "actAbrir", "Plano de Contas", "Abrir...", "Abrir...|Abre o Plano de Contas de uma empresa");
    connect(actAbrir, &QAction::triggered, this, browse::GuardedSlot(this, [this] {
                // A pending edit is first confirmed, discarded, or the whole opening is cancelled,
                // before another company can be chosen.
                if (!SettlePendingEdit()) return;
                // The chooser is preselected on the company now open, so cancelling leaves the
                // list where it was.
                ChooseAndOpenCompany(companyCode_);
            }));
    addAction(actAbrir);

    // The annotation commands act on the annotations table, which is open
    // only while its page is shown: closed, they are unavailable.
    const std::array<TLXDataSetAction*, 5> annotationActions{actAnotacaoIncluir, actAnotacaoAlterar, actAnotacaoExcluir,
                                                             actAnotacaoConfirmar, actAnotacaoCancelar};
    // Reads tblAuxiliar's state on each call, so the five commands follow that table through every
    // open and close.
    auto followAnnotations = [this, annotationActions] {
        for (TLXDataSetAction* action : annotationActions) action->SetActive(store.tblAuxiliar.Active());
    };
    // From here on, the annotation commands take their state from dtsAuxiliar, not from the chart.
    for (TLXDataSetAction* action : annotationActions) action->SetDataSource(&dtsAuxiliar);
    // The window owns the link, and the destructor removes it from dtsAuxiliar.
    annotationsLink_ = std::make_unique<ActiveLink>(followAnnotations);
    dtsAuxiliar.AddLink(annotationsLink_.get());
    // Called once now, because the link reports only later changes.
    followAnnotations();
}

void TFormPrincipal::CreateMenus() {
    mnuMaster = menuBar();
    mnuMaster->setObjectName("mnuMaster");

    // The order items: a radio group in each menu, tags 1 to 3.
    mnuOrdenar = new QMenu(this);
    mnuOrdenar->setObjectName("mnuOrdenar");
    // Exclusive groups keep exactly one order item checked. The menu and the popup each have their
    // own group, so their checks are separate.
    grpOrdenar = new QActionGroup(this);
    mnuPorClassificacao = AddItem(mnuOrdenar, Utf8("por &Classificação"), 1, "mnuPorClassificacao");
    mnuPorClassificacao->setShortcuts(KeysOf("Ctrl+Alt+C"));
    mnuPorNome = AddItem(mnuOrdenar, Utf8("por &Nome"), 2, "mnuPorNome");
    mnuPorNome->setShortcuts(KeysOf("Ctrl+Alt+N"));
    SetHint(mnuPorNome, Utf8("Ordena os registros do arquivo por nome"));
    mnuPorUltimoNivel = AddItem(mnuOrdenar, Utf8("por Nome do &último nível"), 3, "mnuPorUltimoNivel");
    mnuPorUltimoNivel->setShortcuts(KeysOf("Ctrl+Alt+U"));
    SetHint(mnuPorUltimoNivel, Utf8("Ordena os registros do arquivo por nome do último nível"));
    // The order by last-level name is hidden in both the menu and the popup.
    mnuPorUltimoNivel->setVisible(false);
    mnuOrdenar->setDefaultAction(mnuPorClassificacao);
    actOrdenar->setMenu(mnuOrdenar);

    popOrdenar = new QMenu(this);
    popOrdenar->setObjectName("popOrdenar");
    grpPopOrdenar = new QActionGroup(this);
    popPorClassificacao = AddItem(popOrdenar, Utf8("por Classi&ficação"), 1, "popPorClassificacao");
    popPorNome = AddItem(popOrdenar, Utf8("por &Nome"), 2, "popPorNome");
    SetHint(popPorNome, Utf8("Ordena os registros do arquivo por nome"));
    popPorUltimoNivel = AddItem(popOrdenar, Utf8("por Nome do &último nível"), 3, "popPorUltimoNivel");
    SetHint(popPorUltimoNivel, Utf8("Ordena os registros do arquivo por nome do último nível"));
    popPorUltimoNivel->setVisible(false);
    popOrdenar->setDefaultAction(popPorClassificacao);
    for (QAction* item : {mnuPorClassificacao, mnuPorNome, mnuPorUltimoNivel}) {
        item->setCheckable(true);
        grpOrdenar->addAction(item);
    }
    for (QAction* item : {popPorClassificacao, popPorNome, popPorUltimoNivel}) {
        item->setCheckable(true);
        grpPopOrdenar->addAction(item);
    }
    // Classification order is the one checked at start-up, in both menus.
    mnuPorClassificacao->setChecked(true);
    popPorClassificacao->setChecked(true);

    // The level menus are filled for the open company's mask at start-up.
    mnuFiltrarNivel = new QMenu(this);
    mnuFiltrarNivel->setObjectName("mnuFiltrarNivel");
    actFiltrarNivel->setMenu(mnuFiltrarNivel);
    popFiltrarNivel = new QMenu(this);
    popFiltrarNivel->setObjectName("popFiltrarNivel");

    // A plain checkable item, not a data-set command. ListCompanies sets its check from the result
    // of filling the company list.
    mnuPreencherSinteticasInexistentes = new QAction(Utf8("Preencher Sintéticas Inexistentes"), this);
    mnuPreencherSinteticasInexistentes->setObjectName("mnuPreencherSinteticasInexistentes");
    SetHint(mnuPreencherSinteticasInexistentes,
            Utf8("Preencher Sintéticas Inexistentes|Preenche automaticamente as contas sintéticas inexistentes de uma "
                 "conta incluída"));
    mnuPreencherSinteticasInexistentes->setCheckable(true);

    mnuArquivo = mnuMaster->addMenu(Utf8("&Arquivo"));
    mnuArquivo->setObjectName("mnuArquivo");
    mnuArquivo->addAction(actAbrir);
    mnuArquivo->addSeparator();
    mnuArquivo->addActions({actOrdenar, actFiltrarNivel, actFiltrarNivelSelecionado, actLimparFiltroNivel,
                            actFiltrarClassificacao, actExibirOcultas});
    mnuArquivo->addSeparator();
    mnuArquivo->addAction(actImprimir);
    mnuArquivo->addSeparator();
    mnuArquivo->addActions({actImportar, actImportarDaEmpresa, actExportar});
    mnuArquivo->addSeparator();
    mnuArquivo->addActions({actPermitirAlterarAns, mnuPreencherSinteticasInexistentes});
    mnuArquivo->addSeparator();
    mnuArquivo->addAction(actSair);

    mnuExibir = mnuMaster->addMenu(Utf8("E&xibir"));
    mnuExibir->setObjectName("mnuExibir");
    mnuExibir->addAction(actExibirPainelSinteticas);
    mnuSinteticas = mnuExibir->addMenu(Utf8("Quantidade de Sinteticas"));
    mnuSinteticas->setObjectName("mnuSinteticas");
    grpSinteticas = new QActionGroup(this);
    // Tag 0 marks the <Auto> entry of the synthetics count, the only item this menu gets here.
    mnuSinteticas0 = AddItem(mnuSinteticas, Utf8("<Auto>"), 0, "mnuSinteticas0");
    mnuSinteticas0->setCheckable(true);
    grpSinteticas->addAction(mnuSinteticas0);

    mnuRegistro = mnuMaster->addMenu(Utf8("&Registro"));
    mnuRegistro->setObjectName("mnuRegistro");
    mnuRegistro->addActions({actLocalizar, actLocalizarEspecial, actLocalizarSintetica});
    mnuRegistro->addSeparator();
    mnuRegistro->addActions({actPrimeiro, actAnterior, actProximo, actUltimo});
    mnuRegistro->addSeparator();
    mnuRegistro->addActions({actIncluir, actAlterar, actOcultar, actExcluir, actAnsLimparComentarios});
    mnuRegistro->addSeparator();
    mnuRegistro->addActions({actConfirmar, actCancelar});

    mnuManutencao = mnuMaster->addMenu(Utf8("&Manutenção"));
    mnuManutencao->setObjectName("mnuManutencao");
    mnuManutencao->addActions(
        {actAjustarAnaliticas, actAjustarContinua, actAjustarNivel13, actExcluirExterior, actAjustarNivel7});
    // The maintenance menu stays hidden until ShowMaintenanceCommands.
    mnuManutencao->menuAction()->setVisible(false);

    mnuUtilitarios = mnuMaster->addMenu(Utf8("&Utilitários"));
    mnuUtilitarios->setObjectName("mnuUtilitarios");
    mnuUtilitarios->addActions({actBackup, actRestore});
    mnuUtilitarios->addSeparator();
    mnuUtilitarios->addAction(actAjustarSinteticas);
    mnuUtilitarios->addAction(actCompararPlanoPadrao);

    mnuAjuda = mnuMaster->addMenu(Utf8("Ajuda"));
    mnuAjuda->setObjectName("mnuAjuda");
    mnuConteudoAjuda = mnuAjuda->addAction(Utf8("Conteúdo da ajuda"));
    mnuConteudoAjuda->setObjectName("mnuConteudoAjuda");
    mnuConteudoAjuda->setShortcuts(KeysOf("Ctrl+F1"));
    mnuConteudoAjuda->setEnabled(false);  // until start-up finds the help file
    // ShowHelp ignores its argument and opens the whole help file, if one was found.
    connect(mnuConteudoAjuda, &QAction::triggered, this, browse::GuardedSlot(this, [this] { ShowHelp(0); }));
    mnuAjuda->addSeparator();
    mnuSobre = mnuAjuda->addAction(Utf8("Sobre..."));
    mnuSobre->setObjectName("mnuSobre");
    // GuardedSlot runs the handler inside the window's error boundary, as every menu slot here
    // does.
    connect(mnuSobre, &QAction::triggered, this, browse::GuardedSlot(this, [this] { ShowAboutBox(this); }));

    // The grid's context menu, opened at the click position by WireFrame.
    popPlano = new QMenu(this);
    popPlano->setObjectName("popPlano");
    popPlano->addAction(actLocalizarSintetica);
    popPlano->addSeparator();
    popPlano->addActions({actFiltrarNivelSelecionado, actLimparFiltroNivel, actFiltrarClassificacao});
    popPlano->addSeparator();
    popPlano->addActions({actIncluir, actAlterar, actOcultar, actExcluir});

    // What a menu shows is current when it opens.
    for (QMenu* menu : {mnuArquivo, mnuExibir, mnuRegistro, mnuManutencao, mnuUtilitarios, mnuAjuda, popPlano,
                        popOrdenar, popFiltrarNivel, mnuOrdenar, mnuFiltrarNivel, mnuSinteticas})
        connect(menu, &QMenu::aboutToShow, this, browse::GuardedSlot(this, [this] { UpdateActions(); }));
}

void TFormPrincipal::CreateToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, ToolBar1);

    // Split button: clicking the face runs the command, and the arrow opens the popup menu.
    auto dropDown = [this](TLXDataSetAction* action, QMenu* menu, const char* name) {
        auto button = new QToolButton(ToolBar1);
        button->setObjectName(name);
        button->setDefaultAction(action);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setAutoRaise(true);
        ToolBar1->addWidget(button);
        // The pointer left while the menu was open: the button is told, or it
        // would stay drawn as hovered.
        connect(menu, &QMenu::aboutToHide, button, [button] {
            // The pointer is still over the button when the menu closes, so Qt tracks the leave
            // itself and nothing is sent.
            if (button->rect().contains(button->mapFromGlobal(QCursor::pos()))) return;
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(button, &leave);
        });
        return button;
    };
    ToolBar1->addAction(actSair);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actImprimir);
    ToolBar1->addSeparator();
    // The tool bar's buttons use the popup menus (popOrdenar, popFiltrarNivel), while the menu
    // bar's commands carry the mnu menus.
    btnOrdenar = dropDown(actOrdenar, popOrdenar, "btnOrdenar");
    btnFiltrarNivel = dropDown(actFiltrarNivel, popFiltrarNivel, "btnFiltrarNivel");
    ToolBar1->addSeparator();
    ToolBar1->addActions({actLocalizar, actLocalizarEspecial, actLocalizarSintetica});
    ToolBar1->addSeparator();
    ToolBar1->addActions({actPrimeiro, actAnterior, actProximo, actUltimo});
    ToolBar1->addSeparator();
    ToolBar1->addActions({actIncluir, actAlterar, actOcultar, actExcluir});
    ToolBar1->addSeparator();
    ToolBar1->addActions({actConfirmar, actCancelar});
}

void TFormPrincipal::CreateCentralArea() {
    auto central = new QWidget(this);
    central->setObjectName("central");
    auto layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    stbTop = new QStatusBar(central);
    stbTop->setObjectName("stbTop");
    stbTop->setSizeGripEnabled(false);
    // Starting widths only. resizeEvent resets panel 0 to the window width less 270; for example,
    // 900 px gives 630.
    const int panelWidths[3] = {362, 125, 85};
    for (int panel = 0; panel < 3; ++panel) {
        auto label = new QLabel(stbTop);
        label->setObjectName(QStringLiteral("stbTopPanel%1").arg(panel));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(panelWidths[panel]);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        label->setPalette(palette);
        stbTop->addWidget(label);
        stbTopPanels_[panel] = label;
    }
    // The progress bar sits outside the status bar's layout. eventFilter keeps it over panel 2,
    // one pixel larger on each side.
    pgbTop = new ClampedProgressBar(stbTop);
    pgbTop->setObjectName("pgbTop");
    pgbTop->setTextVisible(false);
    // The window filters panel 2's resize and move events so that pgbTop can follow it.
    stbTopPanels_[2]->installEventFilter(this);
    layout->addWidget(stbTop);

    Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);

    pnlGrid = new QFrame(Splitter1);
    pnlGrid->setObjectName("pnlGrid");
    auto gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(4, 4, 4, 4);
    gridLayout->setSpacing(0);
    // Must come after pnlGrid exists, since pnlGrid is the grid's parent.
    CreateChartGrid();
    gridLayout->addWidget(grdPlano, 1);
    mmoSinteticas = new QPlainTextEdit(pnlGrid);
    mmoSinteticas->setObjectName("mmoSinteticas");
    // The synthetics panel is read-only, never takes the focus, and is painted in the button
    // colour. It starts hidden.
    mmoSinteticas->setReadOnly(true);
    mmoSinteticas->setFocusPolicy(Qt::NoFocus);
    mmoSinteticas->setBackgroundRole(QPalette::Button);
    QPalette panelPalette = mmoSinteticas->palette();
    panelPalette.setColor(QPalette::Base, panelPalette.color(QPalette::Button));
    mmoSinteticas->setPalette(panelPalette);
    mmoSinteticas->hide();
    gridLayout->addWidget(mmoSinteticas);
    Splitter1->addWidget(pnlGrid);

    CreateRecordPages();
    Splitter1->addWidget(pgcBottom);
    // The page control keeps its height when the window grows or shrinks.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    layout->addWidget(Splitter1, 1);
    setCentralWidget(central);
}

void TFormPrincipal::CreateChartGrid() {
    grdPlano = new browse::ChartGrid(pnlGrid);
    grdPlano->setObjectName("grdPlano");
    grdPlano->SetDataSource(&dtsPlano);
    // The grid model reads CurrentClassification, whose mask SetClassificationMask sets for each
    // company.
    grdPlano->chartModel()->SetCurrentClassification(&CurrentClassification);
}

void TFormPrincipal::CreateRecordPages() {
    pgcBottom = new QTabWidget(Splitter1);
    pgcBottom->setObjectName("pgcBottom");
    // The splitter honours this minimum, so the pages keep at least 149 px however the handle is
    // dragged.
    pgcBottom->setMinimumHeight(kPgcBottomMinimumHeight);
    struct Page {
        QWidget** page;
        const char* name;
        const char* caption;
    };
    // Five pages in this order. PrepareSession later shows or hides some of them by looking up
    // their index.
    const Page pages[] = {
        {&tabCadastro, "tabCadastro", "Cadastro"},       {&tabANS, "tabANS", "ANS"},
        {&tabUnBR, "tabUnBR", "Dodoza Brasil"},          {&tabDozazezez, "tabDozazezez", "Vurarezev"},
        {&tabAnotacao, "tabAnotacao", "Anotações pessoais"},
    };
    for (const Page& page : pages) {
        *page.page = new QWidget(pgcBottom);
        (*page.page)->setObjectName(page.name);
        pgcBottom->addTab(*page.page, Utf8(page.caption));
    }
}

void TFormPrincipal::CreateStatusBars() {
    // The window's own status bar carries command hints (ShowHint), while stbTop carries the
    // company and the progress.
    stbBottom = statusBar();
    stbBottom->setObjectName("stbBottom");
}

void TFormPrincipal::WireFrame() {
    grdPlano->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid reports the click in viewport coordinates, so the position is mapped from the
    // viewport before the popup opens.
    connect(grdPlano, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { popPlano->popup(grdPlano->viewport()->mapToGlobal(position)); });
    // Enter moves to the next control, and the commands' keys come before
    // the editors' own uses of them.
    qApp->installEventFilter(this);
}

// --------------------------------------------------------------- start-up

bool TFormPrincipal::Start(const QString& commandLineCode) {
    // Errors nobody catches reach HandleAppException through the
    // application object (OrvelApplication::notify).
    const QString help = QString::fromStdString(store::ProgramDataFolder()) + "Orvel.hlp";
    // Help is offered only when the file exists in the program data folder at start-up.
    if (QFileInfo::exists(help)) helpFile_ = help;
    mnuConteudoAjuda->setEnabled(!helpFile_.isEmpty());

    store::AddPassword(store::kTablePassword);
    const std::string iniFile = store::OrvelIniFile();
    baseFolder_ = store::ReadBaseFolder();
    // The company to open comes from Codigo in the Iniciar section, unless a command-line code is
    // given, which wins.
    QString startCode = QString::fromStdString(ReadIniString(nullptr, iniFile, "Iniciar", "", "Codigo"));
    RestoreWindowPlacement(this, iniFile);
    LoadDisplaySettings(*this);
    if (!commandLineCode.isEmpty()) startCode = commandLineCode;
    // Dates are read and shown as dd/mm/yy everywhere (StrToDate, DateToStr).
    setWindowTitle(ApplicationTitle() +
                   Utf8(" VURAREZEV (versão %1)").arg(QString::fromStdString(GetVersionText(""))));
    SetHint(actSair, Utf8("Encerra o sistema %1").arg(ApplicationTitle()));
    // The Qt user interface object is made only when the options ask for it. ShutDown releases it.
    if (options_.installUserInterface) userInterface_ = std::make_unique<QtUserInterface>();

    // Returning false leaves started_ unset, so the destructor skips ShutDown and nothing is
    // saved.
    if (!ListCompanies()) return false;
    switch (OpenFirstCompany(startCode)) {
    case FirstOpening::Ended: return false;
    // A single company that failed to open: the window starts with no chart, and the session is
    // not prepared.
    case FirstOpening::WithoutChart: break;
    case FirstOpening::Opened: PrepareSession(iniFile); break;
    }
    started_ = true;
    UpdateActions();
    return true;
}

// The company list from the folders under Dados; false (with the warning
// shown) when there is nothing to open.
bool TFormPrincipal::ListCompanies() {
    std::vector<std::string> codes;
    ListSubfolders(store::DataFolder(baseFolder_), codes);
    // With no company folders, demo companies may be offered, and the folders are listed again if
    // they were made. A failure there is reported, and the warning below still follows when
    // nothing was listed.
    if (codes.empty()) {
        try {
            if (store::OfferDemoCompanies(baseFolder_)) ListSubfolders(store::DataFolder(baseFolder_), codes);
        } catch (const std::exception& error) {
            HandleAppException(this, error);
        }
    }
    const char* const nothingToShow = "Não há arquivos disponíveis para exibição!";
    if (codes.empty()) {
        ShowWarning(nothingToShow);
        return false;
    }
    try {
        // A failure while filling the list ends start-up with a general warning instead of the
        // error's own text.
        mnuPreencherSinteticasInexistentes->setChecked(store.FillCompanyList(store::DataFolder(baseFolder_), codes));
    } catch (const std::exception&) {
        ShowWarning("Erro na inicialização do sistema!");
        return false;
    }
    // Folders whose names cannot be company codes are not listed: with only
    // those there is nothing to open either.
    if (store.tblEmpresa.IsEmpty()) {
        ShowWarning(nothingToShow);
        return false;
    }
    // The list starts on its first company.
    store.tblEmpresa.First();
    // Choosing another company needs at least two. With one company, Abrir stays disabled.
    actAbrir->setEnabled(store.tblEmpresa.RecordCount() > 1);
    return true;
}

// The only company, or the one chosen. The only company failing leaves the
// window without a chart; a cancel or a chosen company failing ends the
// program.
TFormPrincipal::FirstOpening TFormPrincipal::OpenFirstCompany(const QString& startCode) {
    // With exactly one company listed, it opens without the chooser, and any start code is not
    // used.
    if (store.tblEmpresa.RecordCount() == 1) {
        const std::string code = store.tblEmpresa.FieldByName("Codigo")->AsString();
        try {
            OpenCompany(QString::fromStdString(code));
            return FirstOpening::Opened;
        } catch (const std::exception& error) {
            // In use by another copy, with nothing else to choose: the
            // program ends, saying why.
            if (IsTableInUse(error)) {
                HandleAppException(this, CompanyInUse(store.tblEmpresa, code, error));
                return FirstOpening::Ended;
            }
            HandleAppException(this, error);
            return FirstOpening::WithoutChart;
        }
    }
    // Loops until a company opens or the program must end. After an in-use refusal, the chooser
    // opens again on that same company.
    for (QString code = startCode;;) {
        try {
            ChooseAndOpenCompany(code);
            return FirstOpening::Opened;
        } catch (const CompanyInUseError& error) {
            // Another copy has it open: say so, and let another be chosen.
            HandleAppException(this, error);
            // Example: company 0002 is in use, so the message is shown and the chooser reopens
            // with 0002 preselected.
            code = QString::fromStdString(error.Code());
        } catch (const CompanyOpenError& error) {
            // The program ends, but not without saying why.
            HandleAppException(this, Error(std::string(error.what()) + "\r\n" + error.Cause()));
            return FirstOpening::Ended;
        } catch (const std::exception& error) {
            // A silent abort, such as cancelling the chooser, ends the program without a message.
            if (!IsSilentAbort(error)) HandleAppException(this, error);
            return FirstOpening::Ended;
        }
    }
}

// With the first company open: the menus and state of the view, the pages,
// and the placement, account and page height of the last session.
void TFormPrincipal::PrepareSession(const std::string& iniFile) {
    // These signals let the wiring objects fill the level menus, reset their state and set up the
    // pages for the company just opened, before the window placement is restored.
    emit LevelMenusRequested();
    emit TransientStateReset();
    pgcBottom->setTabVisible(pgcBottom->indexOf(tabDozazezez), true);
    // The page stays out of the way until an annotation is entered; the
    // annotations themselves open with every company.
    pgcBottom->setTabVisible(pgcBottom->indexOf(tabAnotacao), false);
    actPermitirAlterarAns->setVisible(true);
    actAnsLimparComentarios->setVisible(true);
    emit RecordPagesPrepared();

    // RestoreWindowAndStart returns the account code saved at the last shut-down. Only a positive
    // code is looked up.
    const int startAccount = RestoreWindowAndStart(this, iniFile);
    const int pageHeight = ReadIniInteger(nullptr, iniFile, "FormPrincipal", kDefaultPgcBottomHeight, "pgcBottomHeight");
    // Example: a 600 px splitter with a saved height of 113 gives sizes 487 and 113. The grid's
    // part never drops below 1.
    Splitter1->setSizes({std::max(Splitter1->height() - pageHeight, 1), pageHeight});
    if (startAccount > 0) RestoreStartAccount(startAccount);
}

// The account the last session ended on, found by its code; the first account
// when it is gone. The order in force stays.
void TFormPrincipal::RestoreStartAccount(int code) {
    store::DataSet& chart = store.tblPlano;
    if (!chart.Active()) return;
    const std::string index = chart.IndexName();
    // FindKey searches on the index with an empty name, keyed here by the account code. The order
    // in force is put back afterwards.
    chart.SetIndexName("");
    if (!chart.FindKey({store::Value{int64_t{code}}})) chart.First();
    chart.SetIndexName(index);
}

// --------------------------------------------------------------- companies

void TFormPrincipal::OpenCompany(const QString& code) {
    // The same code again does nothing. Reopening a company therefore needs companyCode_ cleared
    // first, as the catch below does.
    if (code == companyCode_) return;
    try {
        // An empty code gives an empty folder.
        store.SetCompanyFolder(code.isEmpty() ? std::string()
                                              : store::CompanyFolder(baseFolder_, code.toStdString()));
    } catch (...) {
        // The company that was open has been closed on the way: say so, so
        // that choosing it again opens it again.
        if (!store.tblPlano.Active() && !companyCode_.isEmpty()) {
            companyCode_.clear();
            ShowOpenCompany();
            emit CompanyChanged();
        }
        // The error goes on to the caller once the shown state matches what is open.
        throw;
    }
    // Masks are loaded before companyCode_ changes and CompanyChanged is emitted, so the handlers
    // see the new masks.
    LoadCompanyMasks(*this);
    if (store.tblEmpresa.Active()) store.tblEmpresa.Refresh();
    companyCode_ = code;
    ShowOpenCompany();
    emit CompanyChanged();
}

void TFormPrincipal::ShowOpenCompany() {
    QString text;
    if (companyCode_.isEmpty()) {
        text = Utf8("[Nenhuma empresa aberta]");
    } else if (store.tblEmpresa.Active() && store.tblEmpresa.FindKey({store::Value{companyCode_.toStdString()}})) {
        text = QStringLiteral("%1 - %2").arg(
            QString::fromStdString(store.tblEmpresa.FieldByName("Codigo")->AsString()),
            QString::fromStdString(store.tblEmpresa.FieldByName("Fantasia")->AsString()));
    } else {
        text = Utf8("%1 - Empresa não cadastrada").arg(companyCode_);
    }
    SetStatusPanelText(0, text);
}

void TFormPrincipal::ChooseAndOpenCompany(const QString& preselectedCode) {
    std::string chosen;
    try {
        store::DataSet& companies = store.tblEmpresa;
        // The list stays where it is when the code is not listed.
        if (!preselectedCode.isEmpty()) companies.FindKey({store::Value{preselectedCode.toStdString()}});
        auto chooser = std::make_unique<TDlgEmpresa>(companies, this);
        // Cancelling raises the silent abort, which the catch passes on unchanged.
        if (chooser->exec() != QDialog::Accepted) Abort();
        // The chooser leaves the companies table on the chosen record, and its code is read before
        // the dialog is destroyed.
        chosen = companies.FieldByName("Codigo")->AsString();
        chooser.reset();
        companies.Refresh();
        OpenCompany(QString::fromStdString(chosen));
    } catch (const std::exception& error) {
        if (IsSilentAbort(error)) throw;
        if (IsTableInUse(error)) {
            // Refused before anything of the open company was closed: it
            // stays open, and the company list goes back to it.
            CompanyInUseError inUse = CompanyInUse(store.tblEmpresa, chosen, error);
            if (!companyCode_.isEmpty()) store.tblEmpresa.FindKey({store::Value{companyCode_.toStdString()}});
            throw inUse;
        }
        // Any other failure becomes a CompanyOpenError that keeps the chosen code in its message
        // and the cause text apart. OpenFirstCompany shows the two joined.
        throw CompanyOpenError(Format("Houve um erro na inicialização da empresa \"%s\"!", chosen), CauseText(error));
    }
}

// --------------------------------------------------------------- shut-down

void TFormPrincipal::ShutDown() {
    const std::string iniFile = store::OrvelIniFile();
    try {
        // With no chart open, account 0 is saved, so the next start restores no account.
        const int account = store.tblPlano.Active() ? static_cast<int>(store.tblPlanoCodigo->AsInteger()) : 0;
        SaveWindowAndStart(this, iniFile, account);
        // Saves the code of the company list's current record, which the next Start reads as its
        // start code.
        WriteIniString(nullptr, iniFile, "Iniciar", store.tblEmpresa.FieldByName("Codigo")->AsString(), "Codigo");
        // The page control's current height is saved for PrepareSession to restore.
        WriteIniInteger(nullptr, iniFile, "FormPrincipal", pgcBottom->height(), "pgcBottomHeight");
    } catch (const std::exception& error) {
        // A failure while saving is reported, and the tables are still closed afterwards.
        HandleAppException(this, error);
    }
    store.tblPlano.Close();
    store.tblEmpresa.Close();
    userInterface_.reset();
}

bool TFormPrincipal::SettlePendingEdit() {
    // Annotations come before the chart, both in the check and when posting or cancelling.
    store::DataSet* const tables[] = {&store.tblAuxiliar, &store.tblPlano};
    // When neither table is in edit, this returns true at once, with no question asked.
    if (std::none_of(std::begin(tables), std::end(tables), [](store::DataSet* t) { return t->Editing(); })) return true;
    QApplication::beep();
    const auto answer = ShowMessageDialog(Utf8("Confirmar as alterações?"), MessageKind::Confirmation,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, 0, QMessageBox::Yes);
    // Cancel, or closing the box, returns false and leaves both edits as they are.
    if (answer != QMessageBox::Yes && answer != QMessageBox::No) return false;
    for (store::DataSet* table : tables) {
        if (!table->Editing()) continue;
        if (answer == QMessageBox::Yes) {
            // If Post throws, the exception leaves this function, and the caller's guard reports
            // it.
            table->Post();
        } else {
            table->Cancel();
        }
    }
    return true;
}

void TFormPrincipal::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    // An error while settling is reported by Guarded and leaves mayClose false, so the window
    // stays open.
    browse::Guarded(this, [&] { mayClose = SettlePendingEdit(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// --------------------------------------------------------------- masks

void TFormPrincipal::SetClassificationMask(const std::string& mask) {
    store.SetClassificationMask(mask);
    // All three structures take the same empty mask, and MaxLevel becomes the level count of
    // BeforeEditClassification's structure.
    for (TLXAccountStructure* structure : {&BeforeEditClassification, &CurrentClassification, &BranchClassification})
        structure->SetEmptyMask(mask);
    MaxLevel = BeforeEditClassification.Structure().Count();
}

void TFormPrincipal::SetPreviousClassificationMask(const std::string& mask) {
    store.SetPreviousClassificationMask(mask);
}

// --------------------------------------------------------------- frame helpers

void TFormPrincipal::ShowMaintenanceCommands() {
    mnuManutencao->menuAction()->setVisible(true);
    actImportar->setVisible(true);
    // Also reveals an item of WalkCommandsWiring. That object must already exist, because
    // findChild's result is used without a check.
    findChild<WalkCommandsWiring*>()->Ajustarhfen1->setVisible(true);
}

void TFormPrincipal::UpdateActions() {
    // Each data-set command recomputes its state from its data source and its type or reasons.
    for (TLXDataSetAction* action : dataSetActions_) action->UpdateState();
}

// panel must be 0, 1 or 2, since stbTopPanels_ holds three labels and the index is not checked.
QString TFormPrincipal::StatusPanelText(int panel) const { return stbTopPanels_[panel]->text(); }

void TFormPrincipal::SetStatusPanelText(int panel, const QString& text) { stbTopPanels_[panel]->setText(text); }

void TFormPrincipal::ShowHint(const QString& text) { stbBottom->showMessage(text); }

void TFormPrincipal::ShowHelp(int) {
    if (helpFile_.isEmpty()) return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile_));
}

bool TFormPrincipal::eventFilter(QObject* watched, QEvent* event) {
    // When panel 2 is resized or moved, the progress bar follows it, and the event still goes on
    // to the panel.
    if (watched == stbTopPanels_[2] && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        pgbTop->setGeometry(stbTopPanels_[2]->geometry().adjusted(-1, -1, 1, 1));
        return false;
    }
    const QEvent::Type type = event->type();
    // Only key events and mouse releases matter below; every other event passes on untouched.
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::KeyRelease &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto widget = qobject_cast<QWidget*>(watched);
    // Events in other windows, such as dialogs, are left alone.
    if (!widget || widget->window() != this) return false;
    if (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease) {
        // Whatever the person did, the commands show their state once it is
        // done, even for changes no data set reported.
        if (!actionsUpdatePending_) {
            // Many releases before the event loop runs again give one queued UpdateActions, and
            // the flag is cleared when that call runs.
            actionsUpdatePending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    actionsUpdatePending_ = false;
                    browse::Guarded(this, [this] { UpdateActions(); });
                },
                Qt::QueuedConnection);
        }
        // The release still reaches its widget.
        return false;
    }
    auto key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::ShortcutOverride) {
        // An editor would keep Ctrl+Home, Ctrl+Del or Ctrl+BkSp for itself:
        // the window's commands come first.
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        // Returning true on ShortcutOverride hands the key to the shortcut system instead of the
        // editor. The keypad modifier is dropped so that Ctrl+Enter on the keypad matches
        // Ctrl+Enter.
        for (QAction* action : actions())
            if (action->isEnabled() && action->shortcuts().contains(pressed)) return true;
        return false;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Only Enter without Ctrl, Alt or Meta moves on, so command keys such as Ctrl+Enter still
    // reach their commands. Shift+Enter also moves on.
    if (!enter || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    // Multi-line editors keep Enter for new lines.
    if (qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget)) return false;
    // A Tab press is sent in place of the Enter, which is consumed, so the focus moves to the next
    // control.
    SendKeyPress(Qt::Key_Tab);
    return true;
}

void TFormPrincipal::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Example: a 900 px window gives panel 0 a width of 630. Anything narrower than 270 px gives
    // 0.
    stbTopPanels_[0]->setFixedWidth(std::max(width() - kWidthBesideCompanyPanel, 0));
    // Only once the model has more than three columns: column 3 takes what column 0 and 92 px
    // leave. For example, 900 px with a 120 px first column gives 688.
    if (grdPlano->model() && grdPlano->model()->columnCount() > 3)
        grdPlano->setColumnWidth(3, std::max(width() - grdPlano->columnWidth(0) - kWidthBesideNomeColumn, 0));
}

}  // namespace orvel::app
