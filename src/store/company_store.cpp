/*
 * Builds and wires the open company's cursors and the company list. The constructor names the four
 * data sets and points the chart, its clone and the annotations at conMaster; the list goes to the
 * shared memory database. It then creates the fields and hooks the events. Opening a company runs
 * SetCompanyFolder, then Connect, whose OnBeforeConnect upgrades the table files, then the
 * annotations and chart upgrades, then tblPlano.Open. The chart's AfterOpen opens the clone and,
 * while annotationsShown_, the annotations; BeforeClose closes them in reverse. The list's memory
 * table is created on each open, dropped on each close, and filled from each company's settings
 * file.
 */
#include "store/company_store.h"

#include <filesystem>

#include "store/company_settings.h"
#include "store/schemas.h"
#include "store/upgrade.h"
#include "util/text.h"

namespace orvel::store {

namespace {
// The memory table behind tblEmpresa; tblEmpresaBeforeOpen creates it and tblEmpresaAfterClose
// deletes it.
constexpr const char* kCompanyListTable = "Empresa";
// Matches the 8-character size of the list's Codigo field.
constexpr size_t kMaxCompanyCode = 8;

// Forwards the remaining arguments to the field's constructor (field name, then size where given).
// An empty label leaves the field's own display label alone.
template <class F, class... Args>
F* Add(DataSet& dataSet, const std::string& label, Args&&... args) {
    F* field = dataSet.AddField<F>(std::forward<Args>(args)...);
    if (!label.empty()) field->SetDisplayLabel(label);
    return field;
}

// Returns the same pointer so it can wrap Add in one expression.
template <class F>
F* Calculated(F* field) {
    field->SetCalculated(true);
    return field;
}

// The comment memos show their whole text, not a memo placeholder.
void ShowWholeText(const Field& field, std::string& text, bool displayText) {
    // Only display text is replaced; a request for edit text leaves text as passed.
    if (displayText) text = field.AsString();
}

// The flag fields show a blank cell while their boolean values stay readable.
void NoText(const Field&, std::string& text, bool) { text.clear(); }
}  // namespace

CompanyStore::CompanyStore() {
    tblPlano.Name = "tblPlano";
    tblPlanoClone.Name = "tblPlanoClone";
    tblAuxiliar.Name = "tblAuxiliar";
    tblEmpresa.Name = "tblEmpresa";
    // Both chart cursors open the same table through the same connection, so writes through the
    // clone land in the file the user's cursor reads.
    for (DataSet* chart : {&tblPlano, &tblPlanoClone}) {
        chart->SetDatabase(&conMaster);
        chart->SetTableName(kChartTableName);
    }
    tblAuxiliar.SetDatabase(&conMaster);
    tblAuxiliar.SetTableName(kAnnotationsTableName);
    // Exclusive, which is why RefuseCompanyInUse probes the annotations with an exclusive lock.
    tblAuxiliar.SetExclusive(true);
    tblEmpresa.SetDatabase(&Database::Memory());
    tblEmpresa.SetTableName(kCompanyListTable);
    tblEmpresa.SetExclusive(true);
    CreateFields();

    // Runs before each real connection, so every table file in the folder is upgraded before any
    // of them is attached.
    conMaster.OnBeforeConnect = [](Database& database) { UpgradeTableFiles(database.folder()); };
    tblPlano.AfterOpen = [this](DataSet&) { tblPlanoAfterOpen(); };
    tblPlano.BeforeClose = [this](DataSet&) { tblPlanoBeforeClose(); };
    tblPlano.OnCalcFields = [this](DataSet&) { tblPlanoCalcFields(); };
    tblEmpresa.BeforeOpen = [this](DataSet&) { tblEmpresaBeforeOpen(); };
    tblEmpresa.AfterClose = [this](DataSet&) { tblEmpresaAfterClose(); };
}

CompanyStore::~CompanyStore() {
    // Closing the list here drops its memory table through AfterClose. Disconnect then closes
    // every data set registered on conMaster.
    tblEmpresa.Close();
    conMaster.Disconnect();
}

void CompanyStore::CreateFields() {
    DataSet& p = tblPlano;
    tblPlanoCodigo = Add<IntegerField>(p, "Código", "Codigo");
    tblPlanoCodigo->SetVisible(false);
    tblPlanoClassificacao = Add<TLXAccountStructureField>(p, "Classificação", "Classificacao", 30);
    tblPlanoClassificacao->SetRequired(true);
    tblPlanoClassificacao->SetTag(1);
    tblPlanoClassificacaoSemMascara =
        Calculated(Add<StringField>(p, "Classificação Sem Máscara", "ClassificacaoSemMascara", 30));
    tblPlanoNome = Add<StringField>(p, "", "Nome", 100);
    tblPlanoNome->SetRequired(true);
    tblPlanoNome->SetTag(2);
    tblPlanoAnalitica = Add<BooleanField>(p, "Analítica", "Analitica");
    tblPlanoAnalitica->SetDisplayValues("S;N");
    tblPlanoNatureza = Add<StringField>(p, "", "Natureza", 1);
    tblPlanoSintetica = Add<TLXAccountStructureField>(p, "Sintética", "Sintetica", 30);
    tblPlanoSinteticaSemMascara = Calculated(Add<StringField>(p, "Sintética Sem Máscara", "SinteticaSemMascara", 30));
    tblPlanoNivel = Add<SmallintField>(p, "Nível", "Nivel");
    tblPlanoFuncao = Add<MemoField>(p, "Função", "Funcao");
    tblPlanoFuncionamento = Add<MemoField>(p, "", "Funcionamento");
    tblPlanoObservacao = Add<MemoField>(p, "Observação", "Observacao");
    tblPlanoFuncao2 = Add<MemoField>(p, "Comentário Dodoza Brasil", "Funcao2");
    tblPlanoFuncionamento2 = Add<MemoField>(p, "Exemplo Dodoza Brasil", "Funcionamento2");
    tblPlanoObservacao2 = Add<MemoField>(p, "Legislação Dodoza Brasil", "Observacao2");
    tblPlanoFuncao3 = Add<MemoField>(p, "Comentário Vurarezev", "Funcao3");
    tblPlanoFuncionamento3 = Add<MemoField>(p, "Exemplo Vurarezev", "Funcionamento3");
    tblPlanoObservacao3 = Add<MemoField>(p, "Legislação Vurarezev", "Observacao3");
    tblPlanoTipo = Add<SmallintField>(p, "", "Tipo");
    tblPlanoClassAnterior = Add<TLXAccountStructureField>(p, "Class.Anterior", "ClassAnterior", 30);
    tblPlanoStatus = Add<SmallintField>(p, "", "Status");
    tblPlanoPossuiComentarios = Calculated(Add<BooleanField>(p, "Possui Comentários", "PossuiComentarios"));
    tblPlanoPossuiInstrucoes = Calculated(Add<BooleanField>(p, "Possui Instruções", "PossuiInstrucoes"));
    tblPlanoPossuiAnotacao = Calculated(Add<BooleanField>(p, "", "PossuiAnotacao"));
    for (BooleanField* flag : {tblPlanoPossuiComentarios, tblPlanoPossuiInstrucoes, tblPlanoPossuiAnotacao})
        flag->SetVisible(false);
    // Every one of the nine memos shows its whole text.
    for (MemoField* memo : CommentMemos()) memo->OnGetText = ShowWholeText;
    tblPlanoPossuiComentarios->OnGetText = NoText;
    tblPlanoPossuiInstrucoes->OnGetText = NoText;

    DataSet& e = tblEmpresa;
    Add<StringField>(e, "Código", "Codigo", 8);
    Add<StringField>(e, "Razão Social", "Razao", 55);
    Add<StringField>(e, "Nome", "Fantasia", 30);
    Add<StringField>(e, "", "Email", 50);
    Add<MemoField>(e, "", "Descricao");

    DataSet& c = tblPlanoClone;
    tblPlanoCloneCodigo = Add<IntegerField>(c, "", "Codigo");
    // The clone's sizes (20, 50) and its plain-string Sintetica differ from tblPlano's fields of
    // the same names.
    tblPlanoCloneClassificacao = Add<TLXAccountStructureField>(c, "", "Classificacao", 20);
    tblPlanoCloneNome = Add<StringField>(c, "", "Nome", 50);
    tblPlanoCloneNivel = Add<SmallintField>(c, "", "Nivel");
    tblPlanoCloneAnalitica = Add<BooleanField>(c, "Analítica", "Analitica");
    tblPlanoCloneNatureza = Add<StringField>(c, "", "Natureza", 1);
    tblPlanoCloneSintetica = Add<StringField>(c, "", "Sintetica", 20);
    tblPlanoCloneStatus = Add<SmallintField>(c, "", "Status");
}

std::vector<MemoField*> CompanyStore::CommentMemos() const {
    return {tblPlanoFuncao,  tblPlanoFuncionamento,  tblPlanoObservacao,  tblPlanoFuncao2, tblPlanoFuncionamento2,
            tblPlanoObservacao2, tblPlanoFuncao3, tblPlanoFuncionamento3, tblPlanoObservacao3};
}

void CompanyStore::SetCompanyFolder(const std::string& folder) {
    // The lock probe runs before Disconnect. If a new company is refused, the current one
    // therefore stays open.
    if (folder != conMaster.folder()) {
        if (!folder.empty()) RefuseCompanyInUse(folder);
        conMaster.Disconnect();
        conMaster.SetFolder(folder);
    }
    // An empty folder has only closed the tables; the same folder skips the probe and the
    // disconnect and just reruns the steps below.
    if (folder.empty()) return;
    try {
        conMaster.Connect();
        // The annotations table is ensured before the chart opens, because the chart's AfterOpen
        // may open it.
        EnsureAnnotationsTable(conMaster);
        UpgradeChartTable(conMaster, CompanySettingsFile(folder));
        // When the same folder is set again, the open chart is kept rather than reopened.
        if (!tblPlano.Active()) {
            tblPlano.SetIndexName(kIndexClassificacao);
            tblPlano.Open();
        }
    } catch (...) {
        // No chart half open (the chart without its annotations, say).
        conMaster.Disconnect();
        throw;
    }
}

void CompanyStore::RefuseCompanyInUse(const std::string& folder) {
    std::error_code ec;
    // A failed comparison leaves ec set and answers false, so the folder is probed. The open
    // company's own files are never probed.
    if (!conMaster.folder().empty() && std::filesystem::equivalent(folder, conMaster.folder(), ec)) return;  // ours
    // A separate, never-connected database, so its locks are its own. The locks live only in the
    // vector inside the try and are released at its end: this only tests that they can be had.
    Database probe("Probe");
    probe.SetFolder(folder);
    try {
        std::vector<std::shared_ptr<FileLock>> locks;
        const auto lock = [&](const char* table, OpenMode mode) {
            // An absent table is no obstacle here; the opening deals with it.
            if (!probe.TableExists(table)) return;
            const std::string path = probe.TablePath(table);
            locks.push_back(probe.LockTableFile(path, mode, FileNameOf(path)));
        };
        // Same modes as the opening: the chart shared, the annotations exclusive, and the
        // annotations only while they are shown.
        lock(kChartTableName, OpenMode::Shared);
        if (annotationsShown_) lock(kAnnotationsTableName, OpenMode::Exclusive);
    } catch (const TableInUseError&) {
        throw;
    } catch (const std::exception&) {
        // Anything else wrong with the company is for its opening to say.
    }
}

void CompanyStore::SetAnnotationsShown(bool shown) {
    // The flag is stored even when no chart is open, so the next chart opening follows it.
    annotationsShown_ = shown;
    // Showing the page brings the annotations of the open chart; hiding it
    // leaves an open table alone until the company closes.
    if (shown && tblPlano.Active() && !tblAuxiliar.Active()) {
        tblAuxiliar.Open();
        // The annotation marks read the table just opened.
        if (tblPlano.State() == DataSetState::Browse) tblPlano.Refresh();
    }
}

void CompanyStore::tblPlanoAfterOpen() {
    // The clone opens first, so the rules' look-ups are ready as soon as the chart is.
    tblPlanoClone.Open();
    if (annotationsShown_) tblAuxiliar.Open();
}

void CompanyStore::tblPlanoBeforeClose() {
    // If the page was hidden after opening, tblAuxiliar stays open here; conMaster.Disconnect
    // closes it later along with the other data sets.
    if (annotationsShown_) tblAuxiliar.Close();
    tblPlanoClone.Close();
}

void CompanyStore::tblPlanoCalcFields() {
    tblPlanoClassificacaoSemMascara->SetAsString(tblPlanoClassificacao->AsString());
    tblPlanoSinteticaSemMascara->SetAsString(tblPlanoSintetica->AsString());
    auto filled = [](const Field* memo) { return !memo->IsNull(); };
    // PossuiInstrucoes covers seven memos and PossuiComentarios the other two. A record whose only
    // text is in Observacao reads instrucoes false and comentarios true.
    tblPlanoPossuiInstrucoes->SetAsBoolean(filled(tblPlanoFuncao) || filled(tblPlanoFuncionamento) ||
                                           filled(tblPlanoFuncionamento2) || filled(tblPlanoObservacao2) ||
                                           filled(tblPlanoFuncao3) || filled(tblPlanoFuncionamento3) ||
                                           filled(tblPlanoObservacao3));
    tblPlanoPossuiComentarios->SetAsBoolean(filled(tblPlanoObservacao) || filled(tblPlanoFuncao2));
    // Asked without moving the annotations cursor: the annotation page shows
    // the record the annotation rules put it on, not the last one painted.
    tblPlanoPossuiAnotacao->SetAsBoolean(tblAuxiliar.Active() &&
                                         tblAuxiliar.KeyExists({Value{tblPlanoCodigo->AsInteger()}}));
}

void CompanyStore::SetClassificationMask(const std::string& mask) {
    // The clone's Sintetica is a plain string field and takes no mask.
    tblPlanoClassificacao->SetEmptyMask(mask);
    tblPlanoSintetica->SetEmptyMask(mask);
    tblPlanoCloneClassificacao->SetEmptyMask(mask);
}

void CompanyStore::SetPreviousClassificationMask(const std::string& mask) { tblPlanoClassAnterior->SetEmptyMask(mask); }

void CompanyStore::tblEmpresaBeforeOpen() {
    // The schema is reset before each open, so the memory table is always created from it afresh,
    // and empty.
    tblEmpresa.Definitions() = EmpresaSchema();
    Database::Memory().CreateMemoryTable(kCompanyListTable, tblEmpresa.Definitions());
}

void CompanyStore::tblEmpresaAfterClose() {
    // Checked first, so closing a list whose table is already gone does not fail.
    if (Database::Memory().MemoryTableExists(kCompanyListTable)) Database::Memory().DeleteMemoryTable(kCompanyListTable);
}

bool CompanyStore::FillCompanyList(const std::string& dataFolder, const std::vector<std::string>& codes) {
    // Close then Open drops and recreates the memory table, so the list never keeps records from
    // an earlier fill.
    tblEmpresa.Close();
    tblEmpresa.Open();
    bool fillMissing = false;
    for (const std::string& code : codes) {
        // The list keeps 8 characters of a code: a longer folder name could
        // not be opened through it, so it is left out rather than cut.
        if (CharacterCount(code) > kMaxCompanyCode) continue;
        CompanySettings settings = ReadCompanySettings(dataFolder + code, code);
        tblEmpresa.Append();
        tblEmpresa.FieldByName("Codigo")->SetAsString(code);
        tblEmpresa.FieldByName("Razao")->SetAsString(settings.razao);
        tblEmpresa.FieldByName("Fantasia")->SetAsString(settings.fantasia);
        tblEmpresa.FieldByName("Email")->SetAsString(settings.email);
        tblEmpresa.FieldByName("Descricao")->SetAsString(settings.descricao);
        tblEmpresa.Post();
        // Overwritten for each listed company. With codes {A, NINECHARS, B}, B's setting is
        // returned; a skipped code never sets it, and an empty list returns false.
        fillMissing = settings.preencherSinteticasInexistentes;
    }
    // Leaves the cursor on the first company listed.
    tblEmpresa.First();
    return fillMissing;
}

}  // namespace orvel::store
