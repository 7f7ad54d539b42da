/*
 * Performs batch corrections on the chart. Text is removed case-insensitively through a folded
 * copy whose bytes map back to offsets in the original. Memo text is cleaned of page-break remarks
 * and en dashes. Walks over the chart cursor with ChartWalk correct the synthetic parent, the
 * analytic flag, Funcionamento remarks and level-9 numbering, and delete accounts by name. Editing
 * walks post through PostBatches on the company database, and each function returns how many
 * accounts it changed or removed.
 */
#include "exchange/batch_adjustments.h"

#include <utility>
#include <vector>

#include "exchange/chart_walk.h"
#include "store/schemas.h"
#include "util/text.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

using store::DataSet;

// The text with its letters folded, and where each folded byte came from.
struct FoldedWithOffsets {
    std::string folded;
    std::vector<size_t> origin;  // one entry per folded byte, plus the end
};

// Each code point is folded separately, and its start offset is repeated once per folded byte. For
// example, a code point at offset 4 that folds to two bytes adds 4, 4. The final entry,
// text.size(), maps a match that ends at the last byte.
FoldedWithOffsets Fold(std::string_view text) {
    FoldedWithOffsets result;
    result.folded.reserve(text.size());
    result.origin.reserve(text.size() + 1);
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        NextCodePoint(text, pos);
        const std::string folded = FoldedText(text.substr(start, pos - start));
        result.folded += folded;
        result.origin.insert(result.origin.end(), folded.size(), start);
    }
    result.origin.push_back(text.size());
    return result;
}

// The chart's index for the scope's lifetime, the one it had given back at
// its end (an edit an error left open is dropped first: switching posts it).
class IndexScope {
public:
    IndexScope(DataSet& dataSet, const std::string& index) : dataSet_(dataSet), previous_(dataSet.IndexName()) {
        // The index is switched only when it differs; otherwise the destructor finds nothing to
        // restore.
        if (previous_ != index) dataSet_.SetIndexName(index);
    }
    ~IndexScope() {
        if (dataSet_.IndexName() == previous_) return;
        try {
            // The open edit is cancelled first, because switching the index would post it.
            if (dataSet_.Editing()) dataSet_.Cancel();
            dataSet_.SetIndexName(previous_);
        } catch (...) {
        }
    }
    IndexScope(const IndexScope&) = delete;
    IndexScope& operator=(const IndexScope&) = delete;

private:
    DataSet& dataSet_;
    std::string previous_;
};

ChartWalk::Options WalkOptions(bool* batchMode = nullptr) {
    ChartWalk::Options options;
    options.messagesEvery = kWalkMessagesEvery;
    options.batchMode = batchMode;
    return options;
}

}  // namespace

std::string RemoveTextIgnoringCase(std::string_view text, std::string_view sub, bool everyOccurrence) {
    // An empty needle would match at every position, so the text is returned unchanged.
    if (sub.empty()) return std::string(text);
    const FoldedWithOffsets haystack = Fold(text);
    const std::string needle = FoldedText(sub);
    std::string out;
    size_t copiedUpTo = 0;  // in text
    for (size_t at = haystack.folded.find(needle); at != std::string::npos;
         at = haystack.folded.find(needle, at + needle.size())) {
        // The match is mapped back to the original: the bytes before its start are kept, and the
        // bytes up to the origin of the byte after it are skipped. For example, "Do do" without
        // "do" gives " " for every occurrence, or " do" for the first only.
        out.append(text.substr(copiedUpTo, haystack.origin[at] - copiedUpTo));
        copiedUpTo = haystack.origin[at + needle.size()];
        if (!everyOccurrence) break;
    }
    out.append(text.substr(copiedUpTo));
    return out;
}

std::string RemovePageBreakRemarks(std::string_view text) {
    std::string result(text);
    // The remarks are removed one after another in list order, each from the result of the
    // previous one.
    for (const char* remark : kPageBreakRemarks) result = RemoveTextIgnoringCase(result, remark);
    return result;
}

std::string CleanHyphensAndRemarks(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    const std::string_view enDash = "\u2013";
    for (size_t pos = 0; pos < text.size();) {
        // Each en dash (three UTF-8 bytes) becomes a single ASCII hyphen.
        if (text.substr(pos, enDash.size()) == enDash) {
            result += '-';
            pos += enDash.size();
        } else {
            result += text[pos++];
        }
    }
    for (const char* remark : kPageBreakRemarks)
        for (const char* lineBreak : {"\r\n", "\n"}) result = RemoveTextIgnoringCase(result, std::string(remark) + lineBreak);
    return result;
}

void AdjustHyphens(store::Field& memo) {
    DataSet& dataSet = *memo.dataSet();
    const std::string cleaned = CleanHyphensAndRemarks(memo.AsString());
    // An unchanged memo opens no edit.
    if (cleaned == memo.AsString()) return;
    const bool startedEdit = !dataSet.Editing();
    if (startedEdit) dataSet.Edit();
    memo.SetAsString(cleaned);
    if (startedEdit) dataSet.Post();
}

int AdjustSynthetics(store::CompanyStore& store) {
    DataSet& chart = store.tblPlano;
    // The accounts are read in place and only those to change are visited
    // afterwards: the grid does not follow the look-ups.
    std::vector<std::pair<DataSet::Bookmark, std::string>> changes;
    {
        ChartWalk::Options options;
        options.disableControls = false;
        options.messagesEvery = kWalkMessagesEvery;
        ChartWalk walk(chart, nullptr, options);
        // Each account that needs a change is remembered by bookmark together with its new parent,
        // so the second pass visits only those accounts.
        walk.Read([&](DataSet&) {
            std::string parent = chart::FindSyntheticParent(*store.tblPlanoClassificacao,
                                                            store.tblPlanoNivel->AsInteger(), store.tblPlanoClone);
            if (store.tblPlanoSintetica->PlainValue() != parent)
                changes.emplace_back(chart.RecordBookmark(), std::move(parent));
        });
    }
    if (changes.empty()) return 0;
    // A first run on a chart can change most of its accounts: the grid is
    // told once at the end rather than scrolled through each of them.
    BusyCursor busy;
    const ChartWalk changing(chart, nullptr);
    PostBatches posts(store.conMaster);
    for (const auto& [bookmark, parent] : changes) {
        // The stored parent is written as computed during the read pass.
        chart.GotoBookmark(bookmark);
        chart.Edit();
        store.tblPlanoSintetica->SetPlainValue(parent);
        chart.Post();
        posts.Posted();
    }
    return static_cast<int>(changes.size());
}

int AdjustAnalytics(store::CompanyStore& store) {
    DataSet& chart = store.tblPlano;
    ProgressWindow progress(kAnalyticsProgressText);
    ChartWalk walk(chart, &progress, WalkOptions());
    PostBatches posts(store.conMaster);
    int changed = 0;
    walk.Run([&](DataSet&) {
        const int64_t level = store.tblPlanoNivel->AsInteger();
        const int next = chart.Position() + 1;
        // Only synthetic accounts at level 9 or deeper that have a following row are considered;
        // the last row is never changed.
        if (level < 9 || store.tblPlanoAnalitica->AsBoolean() || next >= chart.RecordCount()) return WalkStep::Next;
        int64_t nextLevel = 0;
        {
            // The following row's level is read inside this block, which ends before the edit
            // below.
            const DataSet::RowScope following(chart, next);
            nextLevel = store.tblPlanoNivel->AsInteger();
        }
        // For example, a level-9 account followed by a level-9 or level-8 row has no sub-account
        // and becomes analytic; one followed by level 10 stays synthetic.
        if (nextLevel <= level) {
            chart.Edit();
            store.tblPlanoAnalitica->SetAsBoolean(true);
            chart.Post();
            posts.Posted();
            ++changed;
        }
        return WalkStep::Next;
    });
    return changed;
}

int AdjustContinua(store::CompanyStore& store) {
    DataSet& chart = store.tblPlano;
    store::MemoField& funcionamento = *store.tblPlanoFuncionamento;
    ProgressWindow progress(kContinuaProgressText);
    ChartWalk walk(chart, &progress, WalkOptions());
    PostBatches posts(store.conMaster);
    int changed = 0;
    walk.Run([&](DataSet&) {
        // A null memo is skipped without reading its text.
        if (funcionamento.IsNull()) return WalkStep::Next;
        const std::string text = funcionamento.AsString();
        if (!ContainsText(text, "continua na folha seguinte")) return WalkStep::Next;
        chart.Edit();
        funcionamento.SetAsString(RemovePageBreakRemarks(text));
        chart.Post();
        posts.Posted();
        ++changed;
        return WalkStep::Next;
    });
    return changed;
}

int DeleteExterior(store::CompanyStore& store, chart::ChartRules& rules) {
    DataSet& chart = store.tblPlano;
    DataSet& all = store.tblPlanoClone;
    const int before = all.RecordCount();
    {
        ProgressWindow progress(kExteriorProgressText);
        ChartWalk walk(chart, &progress, WalkOptions(&rules.BatchMode));
        walk.Run([&](DataSet&) {
            const std::string name = store.tblPlanoNome->AsString();
            if (!ContainsText(name, "Operações com o Exterior") && !ContainsText(name, "Sucursais no Exterior"))
                return WalkStep::Next;
            chart.Delete();
            // Stay rather than Next, so the record that takes the deleted one's place is not
            // skipped.
            return WalkStep::Stay;
        });
    }
    // The count comes from the clone's record count before and after, so every account that
    // disappears during the walk is included.
    return before - all.RecordCount();
}

int AdjustLevel7(store::CompanyStore& store, chart::ChartRules& rules) {
    DataSet& chart = store.tblPlano;
    store::TLXAccountStructureField& classification = *store.tblPlanoClassificacao;
    TLXAccountStructure scratch(classification.EmptyMask());
    // A classification mask with fewer than nine levels cannot hold the level being renumbered.
    if (chart.IsEmpty() || scratch.Structure().Count() < 9) return 0;
    ProgressWindow progress(kLevel7ProgressText);
    ChartWalk walk(chart, &progress, WalkOptions(&rules.BatchMode));
    // The IndexScope is declared after the walk, so it is destroyed first and the old index is
    // back before the walk ends.
    const IndexScope classificationOrder(chart, store::kIndexClassificacao);
    // In classification order this places the cursor at the first account of group "4".
    chart.FindNearest({store::Value{std::string("4")}});
    int changed = 0;
    walk.RunFromCurrent([&](DataSet&) {
        // Classification order keeps group "4" contiguous, so the first account outside it ends
        // the walk.
        if (classification.ValueUpToLevel(1) != "4") return WalkStep::Stop;
        scratch.SetValue(classification.PlainValue());
        auto& levels = scratch.Structure();
        if (scratch.LevelCount() < 9 || levels.Levels(7).Value() != 9) return WalkStep::Next;
        const int level9 = levels.Levels(9).Value();
        if (level9 != 3 && level9 != 4) return WalkStep::Next;
        // For example, a level-9 value of 3 becomes 1 and 4 becomes 2, but only when level 7 holds
        // 9.
        levels.Levels(9).SetValue(level9 - 2);
        chart.Edit();
        classification.SetPlainValue(scratch.Value());
        const std::string name = store.tblPlanoNome->AsString();
        // Only the first " do Intercâmbio" in the name is removed.
        const std::string renamed = RemoveTextIgnoringCase(name, " do Intercâmbio", false);
        if (renamed != name) store.tblPlanoNome->SetAsString(renamed);
        chart.Post();
        ++changed;
        return WalkStep::Next;
    });
    return changed;
}

}  // namespace orvel::exchange
