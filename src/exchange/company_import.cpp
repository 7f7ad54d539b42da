#include "exchange/company_import.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "accounts/classification.h"
#include "chart/cursor_scopes.h"
#include "exchange/chart_batch.h"
#include "store/company_settings.h"
#include "store/schemas.h"
#include "store/table_file.h"
#include "util/files.h"
#include "util/format.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

using store::DataSet;
using store::Field;
using store::Value;

constexpr const char* kChartTable = "PlanoContas";
constexpr const char* kAnnotationsTable = "Auxiliar";
constexpr const char* kAnnotationField = "Anotacao";

// The source's fields the copy assigns, in this order: the classification
// first, so that the entry rules run on it and the values that follow replace
// what they derived. The annotation is not a field of the chart cursor.
constexpr const char* kCopiedFields[] = {
    "Classificacao", "Nome",          "Analitica", "Natureza",       "Sintetica",   "Nivel",
    "Funcao",        "Funcionamento", "Observacao", "Funcao2",       "Funcionamento2", "Observacao2",
    "Funcao3",       "Funcionamento3", "Observacao3",
};

// Pending window messages are let through once per this many accounts, so
// that the progress window repaints without slowing the copy down.
constexpr int kMessagesEvery = 64;

bool OlderThanCurrent(store::TableVersion version) {
    const store::TableVersion current = store::kChartVersion42;
    return version.major < current.major || (version.major == current.major && version.minor < current.minor);
}

// The accounts whose stored classification begins with the head's digits
// (every digit sorts below "A"), the head included.
std::string BranchFilter(const std::string& head) {
    std::string quoted;
    for (char c : head) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return Format("(Classificacao>='%s') and (Classificacao<'%sA')", quoted, quoted);
}

// The destination's personal annotations: the window's table when it is open
// (it is opened exclusively, so it is the only way in), else a table of the
// import's own in the company database, opened with the first annotation.
// Both are in the import's transaction.
class AnnotationWriter {
public:
    explicit AnnotationWriter(store::CompanyStore& store) : store_(store) {}
    ~AnnotationWriter() {
        if (own_) own_->Close();
    }
    AnnotationWriter(const AnnotationWriter&) = delete;
    AnnotationWriter& operator=(const AnnotationWriter&) = delete;

    // Writes the account's annotation, replacing the one it had.
    void Write(int64_t codigo, const std::string& text) {
        DataSet& table = Table();
        SuspendedEvents quiet(table, {&DataSet::AfterInsert, &DataSet::AfterEdit});
        try {
            if (table.FindKey({Value{codigo}})) {
                table.Edit();
            } else {
                table.Append();
                table.FieldByName("Codigo")->SetAsInteger(codigo);
            }
            table.FieldByName(kAnnotationField)->SetAsString(text);
            table.Post();
        } catch (...) {
            table.Cancel();
            throw;
        }
    }

    // An annotation being typed in the window is saved first, as moving to
    // another account would.
    void SavePending() {
        if (store_.tblAuxiliar.Active() && store_.tblAuxiliar.Editing()) store_.tblAuxiliar.Post();
    }
    // Opens the import's own table when the window's is closed.
    void Prepare() { Table(); }

private:
    DataSet& Table() {
        if (store_.tblAuxiliar.Active()) return store_.tblAuxiliar;
        if (!own_) {
            own_ = std::make_unique<DataSet>();
            own_->Name = "ImportacaoAuxiliar";
            own_->SetDatabase(&store_.conMaster);
            own_->SetTableName(kAnnotationsTable);
            own_->SetExclusive(true);
            own_->Open();
        }
        return *own_;
    }

    store::CompanyStore& store_;
    std::unique_ptr<DataSet> own_;
};

// The fields of the copy that both charts have, source and destination, in
// the order above.
class FieldCopy {
public:
    FieldCopy(DataSet& source, DataSet& destination) {
        for (const char* name : kCopiedFields) {
            Field* from = source.FindField(name);
            Field* to = destination.FindField(name);
            if (from && to) pairs_.emplace_back(from, to);
        }
    }
    // Copies the source's current account onto the destination record being
    // edited or inserted: every value that is not empty.
    void Copy() const {
        for (const auto& [from, to] : pairs_)
            if (!from->IsNull()) to->SetValue(from->AsValue());
    }

private:
    std::vector<std::pair<Field*, Field*>> pairs_;
};

// The source narrowed to the branch while the import runs, its controls
// quiet; afterwards its whole chart again, back on the account the person had
// selected, so that another choice starts from there.
class SourceBranch {
public:
    SourceBranch(DataSet& source, const std::string& head) : source_(source), selected_(source.GetBookmark()) {
        source_.DisableControls();
        source_.SetFilter(BranchFilter(head));
        source_.SetFiltered(true);
    }
    ~SourceBranch() {
        try {
            source_.SetFiltered(false);
            if (source_.BookmarkValid(selected_)) source_.GotoBookmark(selected_);
        } catch (...) {
        }
        source_.EnableControls();
    }
    SourceBranch(const SourceBranch&) = delete;
    SourceBranch& operator=(const SourceBranch&) = delete;

private:
    DataSet& source_;
    DataSet::Bookmark selected_;
};

}  // namespace

std::string ClassificationText(const std::string& editMask, const std::string& digits) {
    if (editMask.empty() || CharacterCount(digits) > static_cast<size_t>(LevelDigitCount(editMask, 0))) return digits;
    return FormatClassification(editMask, digits);
}

std::vector<std::string> ListSourceCompanies(const std::string& baseFolder) {
    std::vector<std::string> codes;
    ListSubfolders(store::DataFolder(baseFolder), codes);
    std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = FoldedText(a), fb = FoldedText(b);
        return fa != fb ? fa < fb : a < b;
    });
    return codes;
}

// ----------------------------------------------------------------- source

CompanySource::CompanySource() {
    database_.SetReadOnly(true);
    Origem.Name = "Origem";
    Origem.SetDatabase(&database_);
    Origem.SetTableName(kChartTable);
    Origem.SetReadOnly(true);
}

CompanySource::~CompanySource() { Close(); }

void CompanySource::Close() {
    Origem.Close();
    database_.Disconnect();
    code_.clear();
}

void CompanySource::Open(const std::string& companyFolder, const std::string& code,
                         const std::string& destinationCode) {
    Close();
    database_.SetFolder(WithTrailingDelimiter(companyFolder));
    // The version is read before the table is opened: an old chart is not
    // opened at all, let alone upgraded.
    if (Origem.Exists() &&
        (Origem.FormatVersion().starts_with(std::string(store::kFirstFormatVersion).substr(0, 2)) ||
         OlderThanCurrent(Origem.UserVersion())))
        throw OutdatedSourceError(
            Format("O arquivo de Plano de Contas da Empresa \"%s\" não está atualizado!\r\nAbra a empresa de origem "
                   "para que este arquivo seja atualizado. Depois volte para a empresa de Destino (\"%s\") para "
                   "realizar a importação.",
                   code, destinationCode));
    try {
        Origem.Open();
        Origem.SetIndexName(store::kIndexClassificacao);
    } catch (...) {
        Close();
        throw;
    }
    code_ = code;
}

// ----------------------------------------------------------------- import

CompanyImportError::CompanyImportError(const std::string& classification, const std::string& cause)
    : Error(Format("Erro ao importar a conta %s:\r\n%s\r\nA importação foi desfeita: nenhuma conta foi importada.",
                   classification, cause)),
      classification_(classification),
      cause_(cause) {}

CompanyImportResult ImportBranch(store::CompanyStore& store, CompanySource& source, const std::string& head,
                                 bool update) {
    DataSet& plano = store.tblPlano;
    DataSet& origem = source.Origem;
    if (!origem.Active()) throw Error("Você precisa selecionar a empresa de origem das contas a serem importadas!");
    if (!origem.KeyExists({Value{head}}))
        throw Error(Format("A conta %s não existe na empresa de origem \"%s\".",
                           ClassificationText(store.tblPlanoClassificacao->EditMask(), head), source.Code()));
    // The command is unavailable while an account is being edited; the copy
    // must not post or drop that edit.
    if (plano.Editing()) throw Error("Confirme ou cancele a conta em edição antes de importar contas de outra empresa.");
    plano.SetIndexName(store::kIndexClassificacao);

    CompanyImportResult result;
    std::string copying = head;
    std::optional<std::string> failure;
    {
        ChartRestorer chart(plano, *store.tblPlanoClassificacao);
        SuspendedEvents quiet(plano, {&DataSet::AfterInsert, &DataSet::AfterEdit, &DataSet::AfterScroll});
        SourceBranch branch(origem, head);
        Field& sourceClassification = *origem.FieldByName("Classificacao");
        const FieldCopy copy(origem, plano);
        Field* sourceAnnotation = origem.FindField(kAnnotationField);
        AnnotationWriter annotations(store);
        annotations.SavePending();
        // A table cannot be opened inside a transaction: the annotations
        // table is opened now when the branch carries any annotation.
        if (sourceAnnotation &&
            origem.FindMemoPosition(*sourceAnnotation, 0, 1, [](std::string_view text) { return !Trim(text).empty(); }) >= 0)
            annotations.Prepare();
        const int before = plano.RecordCount();

        failure = RunAllOrNothing(store.conMaster, plano, [&] {
            chart::detail::ProgressScope progress(false, "Importando contas", origem.RecordCount(),
                                                  "Importar contas de outra empresa");
            int done = 0;
            for (origem.First(); !origem.Eof(); origem.Next()) {
                copying = sourceClassification.AsString();
                const std::vector<Value> key{Value{copying}};
                const bool found = plano.KeyExists(key);
                if (found && !update) {
                    ++result.kept;
                } else {
                    if (found) {
                        plano.FindKey(key);
                        plano.Edit();
                        ++result.updated;
                    } else {
                        plano.Append();
                    }
                    copy.Copy();
                    plano.Post();
                    if (sourceAnnotation && !sourceAnnotation->IsNull()) {
                        const std::string text = sourceAnnotation->AsString();
                        if (!Trim(text).empty()) annotations.Write(store.tblPlanoCodigo->AsInteger(), text);
                    }
                }
                progress.Step();
                if (++done % kMessagesEvery == 0) ProcessMessages();
            }
            result.added = plano.RecordCount() - before;
        });
        quiet.Restore();
        chart.ReturnToCurrent();
    }
    if (failure) throw CompanyImportError(ClassificationText(store.tblPlanoClassificacao->EditMask(), copying), *failure);
    return result;
}

}  // namespace orvel::exchange
