/*
 * Stores the annex entries that AnnexReader yields in the chart accounts they name. ImportAnnex
 * feeds each line to the reader and passes each completed entry, plus the last one from Finish, to
 * StoreEntry. StoreEntry finds each code on the chart cursor, then edits and posts the account.
 * WholeChartScope keeps the chart unfiltered, in classification order and with bound controls
 * disabled for the whole run, then restores its index, filter and position. Outcomes are tallied
 * in ImportCounts as changed or skipped.
 */
#include "exchange/annex_import.h"

#include "chart/cursor_scopes.h"
#include "exchange/import_text.h"
#include "store/schemas.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

constexpr const char* kMarked = ">";

// The chart in classification order and unfiltered, so that every account
// can be found by its classification; order, filter and current account are
// given back at the end, also after an error.
class WholeChartScope {
public:
    // quiet_ is initialised last, so controls are disabled only after the old settings are
    // captured. It is destroyed after the destructor body, so controls come back only after the
    // view is restored.
    explicit WholeChartScope(store::DataSet& chart)
        : chart_(chart),
          indexName_(chart.IndexName()),
          indexFields_(chart.IndexFieldNames()),
          filtered_(chart.Filtered()),
          bookmark_(chart.GetBookmark()),
          quiet_(chart) {
        chart_.SetFiltered(false);
        chart_.SetIndexName(store::kIndexClassificacao);
    }
    ~WholeChartScope() {
        try {
            // If the chart was ordered by field names, those are restored; otherwise its named
            // index is.
            if (!indexFields_.empty()) {
                chart_.SetIndexFieldNames(indexFields_);
            } else {
                chart_.SetIndexName(indexName_);
            }
            chart_.SetFiltered(filtered_);
            // The saved record may have been deleted in the meantime, so the bookmark is checked
            // before it is used.
            if (chart_.BookmarkValid(bookmark_)) chart_.GotoBookmark(bookmark_);
        } catch (...) {
            // The view stays as it is; the import's own outcome is what counts.
        }
    }
    WholeChartScope(const WholeChartScope&) = delete;
    WholeChartScope& operator=(const WholeChartScope&) = delete;

private:
    store::DataSet& chart_;
    std::string indexName_;
    std::string indexFields_;
    bool filtered_;
    store::DataSet::Bookmark bookmark_;
    chart::detail::ControlsDisabledScope quiet_;
};

std::string TextOf(const std::vector<std::string>& lines) {
    std::string text;
    // For example, {"a", "b"} gives "a\r\nb\r\n", and an empty text gives "".
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void StoreEntry(store::CompanyStore& store, const AnnexEntry& entry, ImportCounts& counts) {
    store::DataSet& plano = store.tblPlano;
    for (const std::string& code : entry.codes) {
        // The index ignores case; the stored classification must be the code itself.
        if (!plano.FindKey({store::Value{code}}) || store.tblPlanoClassificacao->AsString() != code ||
            store.tblPlanoFuncao->AsString() == kMarked) {
            ++counts.skipped;
            continue;
        }
        plano.Edit();
        try {
            // A non-empty function text means an earlier entry or an earlier run already filled
            // this account.
            if (!store.tblPlanoFuncao->AsString().empty()) {
                // Named by a second entry (or a second run): marked, never touched again.
                store.tblPlanoFuncao->SetAsString(kMarked);
                store.tblPlanoFuncionamento->Clear();
                store.tblPlanoObservacao->Clear();
            } else {
                store.tblPlanoFuncao->SetAsString(TextOf(entry.funcao));
                store.tblPlanoFuncionamento->SetAsString(TextOf(entry.funcionamento));
                store.tblPlanoObservacao->SetAsString(TextOf(entry.observacao));
            }
            plano.Post();
        } catch (...) {
            plano.Cancel();
            throw;
        }
        // The account is counted only after its post has succeeded.
        ++counts.changed;
    }
}

}  // namespace

ImportCounts ImportAnnex(store::CompanyStore& store, const std::vector<std::string>& lines, ImportProgress& progress) {
    ImportCounts counts;
    // Returning here skips the busy cursor, the progress start and the closing message.
    if (lines.empty()) return counts;
    BusyCursor busy;
    progress.Start(static_cast<int>(lines.size()));
    {
        WholeChartScope whole(store.tblPlano);
        AnnexReader reader;
        auto storeEntry = [&](const std::optional<AnnexEntry>& entry) {
            if (!entry) return;
            try {
                StoreEntry(store, *entry, counts);
            } catch (const std::exception& error) {
                // The error names the entry's heading line, not the line being read when the error
                // occurred.
                throw ImportLineError(entry->line, error.what());
            }
        };
        for (const std::string& line : lines) {
            // ReadLine returns the previous entry when this line starts a new one, so storing lags
            // one entry behind reading.
            storeEntry(reader.ReadLine(line));
            progress.Step();
        }
        // The last entry is stored while WholeChartScope still holds the chart in classification
        // order.
        storeEntry(reader.Finish());
    }
    progress.SetPosition(0);
    ShowInformation("Concluído!");
    return counts;
}

ImportCounts ImportAnnexFile(store::CompanyStore& store, const std::string& path, ImportProgress& progress) {
    return ImportAnnex(store, ReadImportLines(path), progress);
}

}  // namespace orvel::exchange
