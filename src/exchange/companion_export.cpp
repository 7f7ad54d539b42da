/*
 * Exports the chart to two companion products. ExportToBrisum makes sure the destination folder
 * exists and copies the empty model table over the destination. It then builds field objects from
 * the copied table's definitions and appends one record per chart record, matching fields by name,
 * inside a single transaction. KelvraUnit collects procedure declarations and body text as
 * accounts are added. Write then emits the interface part, the main procedure that calls each
 * procedure, and the bodies. ExportToKelvra fills a unit from a read-only walk and writes it
 * through a temporary file that replaces the target only when the write is complete.
 */
#include "exchange/companion_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <memory>

#include "exchange/chart_walk.h"
#include "exchange/text_export.h"
#include "exchange/text_file.h"
#include "store/account_structure_field.h"
#include "store/database.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "store/sqlite.h"
#include "store/table_file.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::exchange {

namespace {

namespace fs = std::filesystem;

// The present local date and time as a date field holds it.
double Now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 becomes month 1.
    return store::EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                 local.tm_sec);
}

// A field object for each column of a table, in the table's order; the
// classification columns take the company's mask.
void AddFields(store::DataSet& dataSet, const store::TableSchema& schema, const std::string& mask) {
    for (const store::FieldDef& def : schema.fields) {
        // Both columns get the structure field and the mask before the type switch, so their
        // declared type is not used.
        if (def.name == "Classificacao" || def.name == "Sintetica") {
            dataSet.AddField<store::TLXAccountStructureField>(def.name, def.size)->SetEmptyMask(mask);
            continue;
        }
        switch (def.type) {
        case store::FieldType::Integer: dataSet.AddField<store::IntegerField>(def.name); break;
        case store::FieldType::Smallint: dataSet.AddField<store::SmallintField>(def.name); break;
        case store::FieldType::Boolean: dataSet.AddField<store::BooleanField>(def.name); break;
        case store::FieldType::Memo: dataSet.AddField<store::MemoField>(def.name); break;
        case store::FieldType::Float: dataSet.AddField<store::FloatField>(def.name); break;
        case store::FieldType::DateTime: dataSet.AddField<store::DateTimeField>(def.name); break;
        case store::FieldType::String: dataSet.AddField<store::StringField>(def.name, def.size); break;
        }
    }
}

// An apostrophe inside a quoted Pascal string is written twice.
std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // For example, d'agua becomes d''agua.
    for (char c : text) {
        out += c;
        if (c == '\'') out += c;
    }
    return out;
}

constexpr const char* kMainProcedure = "procedure CtbPlano_AdicionarRegistros_2007(TableToCreate: TDBISAMTable);";

// A procedure's call in the main procedure: its declaration with "procedure "
// turned into two spaces and ": TDBISAMTable" left out, then the step.
std::string CallLine(const std::string& declaration) {
    // For example, "procedure X_1_01(TableToCreate: TDBISAMTable);" becomes "
    // X_1_01(TableToCreate); StepProgress;". Every declaration OpenProcedure makes contains the
    // type text.
    std::string call = "  " + declaration.substr(std::string_view("procedure ").size());
    const std::string type = ": TDBISAMTable";
    call.erase(call.find(type), type.size());
    return call + " StepProgress;";
}

}  // namespace

void ForceCompanionFolder(const std::string& folder) {
    std::error_code error;
    // The error is not checked here: the directory test below decides. The error only supplies the
    // reason, and ENOTDIR stands in when no error was reported but the path is still not a
    // directory.
    fs::create_directories(folder, error);
    if (!fs::is_directory(folder)) {
        throw Error(Format("Não foi possível criar a pasta \"%s\": %s.", folder,
                           FileErrorReason(error ? error.value() : ENOTDIR)));
    }
    // Both write and search permission are needed to create files inside the folder.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        const int reason = errno;
        throw Error(Format("Não é possível gravar na pasta \"%s\": %s.", folder, FileErrorReason(reason)));
    }
}

void CreateBookkeepingModel(const std::string& folder) {
    const std::string path = store::ResolveTablePath(folder, kBookkeepingTableName);
    std::error_code ignored;
    // The old table and its companion files go first, so the new file starts empty; files that are
    // missing are ignored.
    fs::remove(path, ignored);
    store::RemoveTableCompanions(path);
    store::CreateTableFile(path, store::PlanoSchema(), store::TableVersion{1, 0}, store::kLanguagePortugueseBrazil);
    // With the rollback journal, reading the model (from the folder of an
    // installed program, where nothing is written) needs no companion files.
    store::Connection(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, kBookkeepingTableName)
        .Exec("PRAGMA journal_mode=DELETE");
}

int ExportToBrisum(store::CompanyStore& store, const std::string& modelFolder, const std::string& destinationFolder,
                   WalkProgress* progress) {
    ForceCompanionFolder(destinationFolder);

    // Every export starts from the model.
    store::Database models("Modelo");
    models.SetFolder(modelFolder);
    store::DataSet model;
    model.SetDatabase(&models);
    model.SetTableName(kBookkeepingTableName);
    if (!model.Exists())
        throw Error(Format("A tabela modelo \"%s\" não foi encontrada.",
                           store::ResolveTablePath(modelFolder, kBookkeepingTableName)));
    store::Database destination("Brisum");
    destination.SetFolder(destinationFolder);
    store::DataSet tblDestino;
    tblDestino.SetDatabase(&destination);
    tblDestino.SetTableName(kBookkeepingTableName);
    // Deleting the earlier export first means records are never appended to a previous run's
    // table.
    if (tblDestino.Exists()) tblDestino.DeleteTable();
    model.CopyTable(destinationFolder, kBookkeepingTableName);

    // The definitions come from the freshly copied table, and the classification fields take the
    // open company's mask.
    AddFields(tblDestino, tblDestino.ReadDefinitions(), store.tblPlanoClassificacao->EmptyMask());
    tblDestino.SetExclusive(true);
    tblDestino.Open();

    // Each destination field with the chart field of its name.
    store::DataSet& chart = store.tblPlano;
    std::vector<std::pair<store::Field*, const store::Field*>> copied;
    // A field the chart lacks, or one it calculates, is not copied and keeps the value Append
    // gives it.
    for (store::Field* field : tblDestino.Fields())
        if (const store::Field* source = chart.FindField(field->FieldName()); source && !source->Calculated())
            copied.emplace_back(field, source);
    store::Field* dtInclusao = tblDestino.FieldByName("DtInclusao");
    store::Field* dtAlteracao = tblDestino.FieldByName("DtAlteracao");
    store::Field* excluido = tblDestino.FieldByName("Excluido");

    ChartWalk::Options options;
    options.messagesEvery = kWalkMessagesEvery;
    ChartWalk walk(chart, progress, options);
    // One transaction; what was posted before an error stays.
    PostBatches posts(destination, std::numeric_limits<int>::max());
    walk.Read([&](store::DataSet&) {
        tblDestino.Append();
        for (const auto& [field, source] : copied)
            if (!source->IsNull()) field->SetValue(source->AsValue());
        // The time is read for each record, so records written across a second boundary carry
        // different times.
        const store::Value now{Now()};
        dtInclusao->SetValue(now);
        dtAlteracao->SetValue(now);
        excluido->SetAsBoolean(false);
        tblDestino.Post();
        posts.Posted();
    });
    return walk.Visited();
}

void KelvraUnit::OpenProcedure(std::string_view firstLevel, bool groupChanged) {
    // The number restarts for a new first level. First level 1 gives _1_01, then _1_02 after 1800
    // records, and first level 2 then gives _2_01.
    if (groupChanged) group_ = 0;
    // These lines close the previous procedure's with block and then the procedure itself.
    if (!procedures_.empty()) body_ += "  end;\nend;\n\n";
    ++group_;
    procedures_.push_back(Format("procedure CtbPlano_AdicionarRegistros_2007_%s_%.2d(TableToCreate: TDBISAMTable);",
                                 std::string(firstLevel), group_));
    body_ += procedures_.back();
    body_ += "\nbegin\n  with TableToCreate do\n  begin\n";
    recordsInProcedure_ = 0;
}

void KelvraUnit::Add(std::string_view firstLevel, std::string_view classification, std::string_view name, bool mayOpen) {
    const bool groupChanged = procedures_.empty() || firstLevel != previousFirstLevel_;
    // The first account always opens a procedure. After that, only an account that may open one
    // does so, when its first level changed or the current procedure holds 1800 records. Other
    // accounts stay in the current procedure, which can therefore pass the limit.
    if (procedures_.empty() || (mayOpen && (groupChanged || recordsInProcedure_ >= kKelvraProcedureRecords)))
        OpenProcedure(firstLevel, groupChanged);
    body_ += "    AppendRecord(['01/01/2007','";
    body_ += Quoted(classification);
    body_ += "','";
    body_ += Quoted(name);
    body_ += "']);\n";
    ++recordsInProcedure_;
    previousFirstLevel_ = firstLevel;
}

void KelvraUnit::Write(const std::function<void(std::string_view line)>& line) const {
    for (const char* text : {"unit UtilUpgrade001;", "", "interface", "", "uses", "  DB, DBISAMTb;", "", kMainProcedure})
        line(text);
    for (const std::string& procedure : procedures_) line(procedure);
    for (const char* text : {"", "implementation", "", "uses", "  Dlg_Progresso;", "", kMainProcedure, "begin"})
        line(text);
    // The progress maximum is the procedure count, since each call in the main procedure steps
    // once.
    line(Format("  ShowProgress('Atualizando o conteúdo do arquivo \"CTB_PLANO\"', %d);", Procedures()));
    for (const std::string& procedure : procedures_) line(CallLine(procedure));
    line("end;");
    line("");
    const std::string_view body(body_);
    // Every piece of body_ ends with '\n', so each find succeeds and the loop stops exactly at the
    // end. An empty body gives no lines.
    for (size_t start = 0; start < body.size();) {
        const size_t end = body.find('\n', start);
        line(body.substr(start, end - start));
        start = end + 1;
    }
    // Without accounts there is no procedure to close.
    if (!procedures_.empty())
        for (const char* text : {"  end;", "end;", ""}) line(text);
    line("end.");
}

std::vector<std::string> KelvraUnit::Lines() const {
    std::vector<std::string> lines;
    Write([&](std::string_view text) { lines.emplace_back(text); });
    return lines;
}

int ExportToKelvra(store::CompanyStore& store, const std::string& file, WalkProgress* progress, size_t* replaced) {
    ForceCompanionFolder(fs::path(file).parent_path().string());
    KelvraUnit unit;
    int records = 0;
    {
        store::DataSet& chart = store.tblPlano;
        store::TLXAccountStructureField& classification = *store.tblPlanoClassificacao;
        ChartWalk::Options options;
        options.messagesEvery = kWalkMessagesEvery;
        ChartWalk walk(chart, progress, options);
        walk.Read([&](store::DataSet&) {
            // ValueUpToLevel(1) groups accounts into procedures, and accounts of Tipo 4 may not
            // open a new procedure.
            unit.Add(classification.ValueUpToLevel(1), classification.AsString(), store.tblPlanoNome->AsString(),
                     store.tblPlanoTipo->AsInteger() != 4);
        });
        records = walk.Visited();
    }
    // The file is replaced only once the new one is whole.
    const std::string temporary = file + ".tmp";
    try {
        AnsiTextFile out(temporary);
        unit.Write([&](std::string_view line) { out.WriteLine(line); });
        out.Close();
        // The count is reported only after Close has succeeded.
        if (replaced) *replaced = out.ReplacedCharacters();
        ReplaceFile(temporary, file);
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    return records;
}

}  // namespace orvel::exchange
