#pragma once
#include <memory>
#include <string>
#include <vector>

#include "accounts/account_structure.h"
#include "store/company_store.h"

namespace orvel::chart {

namespace detail {
class OwnTransaction;
}

// What the chart rules need of the main window: a few switches and where the
// focus goes. A window implements it over its menus and editors; callers
// without a window use HeadlessChartHost.
class ChartRulesHost {
public:
    virtual ~ChartRulesHost() = default;

    // Number of levels of the company's mask.
    virtual int MaxLevel() const = 0;
    // The check state of "Preencher Sintéticas Inexistentes".
    virtual bool FillMissingSynthetics() const = 0;
    // The tick of "Permitir alterar/excluir ANS".
    virtual bool AnsChangesAllowed() const = 0;

    // Whether the chart grid is the window's active control.
    virtual bool GridFocused() const { return false; }
    virtual void FocusGrid() {}
    // A new record began: show the "Cadastro" page, focus on the
    // classification editor.
    virtual void ShowRecordPageForInsert() {}
    // An edit began from the grid: focus on the current record page's first
    // editor.
    virtual void FocusRecordPageForEdit() {}
    // The classification and name editors read-only (button-face colour) or
    // editable (window colour).
    virtual void SetEditProtection(bool /*isProtected*/) {}
    // The ANS memos editable and "Limpar comentários da ANS" active, or not.
    virtual void SetAnsCommentsEditable(bool /*editable*/) {}
    // An annotation is being entered or changed: show its page, focus on its
    // memo.
    virtual void ShowAnnotationEditor() {}
};

// The synthetic account an account is listed under: for an account of
// `level` (its stored Nivel), the nearest existing account above its
// classification, each level above tried as it is and then with that level at
// its empty value; empty when there is none (always for level 1). Looks up on
// `clone`, which takes the classification index.
std::string FindSyntheticParent(store::TLXAccountStructureField& classification, int64_t level, store::DataSet& clone);

// The switches as plain values, for tests and for procedures run without a
// window.
class HeadlessChartHost : public ChartRulesHost {
public:
    int MaxLevel() const override { return maxLevel; }
    bool FillMissingSynthetics() const override { return fillMissingSynthetics; }
    bool AnsChangesAllowed() const override { return ansChangesAllowed; }

    int maxLevel = 12;
    bool fillMissingSynthetics = false;
    bool ansChangesAllowed = false;
};

// The editing rules of the chart: every change of an account, by the user, an
// import or a batch adjustment, passes through these handlers of the chart
// cursor tblPlano, its fields and the annotations table. Constructing the
// object connects them to the store's events; destroying it disconnects
// them. Work on other accounts goes through the second cursor tblPlanoClone so
// that the position the user sees does not move.
class ChartRules {
public:
    ChartRules(store::CompanyStore& store, ChartRulesHost& host);
    ~ChartRules();
    ChartRules(const ChartRules&) = delete;
    ChartRules& operator=(const ChartRules&) = delete;

    // Batch procedures set it while they run: no questions, no progress
    // window.
    bool BatchMode = false;
    // Set while a procedure brings the regulator's accounts up to a revised
    // standard chart: ANS accounts may be changed as with "Permitir
    // alterar/excluir ANS" ticked; Dodoza do Brasil accounts stay protected.
    bool AnsProtectionLifted = false;

    // --- account entry and validation
    // The code after `previous` (the highest code in the table when 0): the
    // stem previous div 10 + 1 followed by the Luhn digit of stem + 1.
    int NextCodigo(int previous);
    void tblPlanoBeforeInsert();
    void tblPlanoNewRecord();
    void tblPlanoAfterInsert();
    void tblPlanoBeforeEdit();
    void tblPlanoAfterEdit();
    void tblPlanoClassificacaoValidate();
    void tblPlanoClassificacaoChange() { classificationChanged_ = true; }
    void tblPlanoSinteticaChange() { syntheticChanged_ = true; }
    void tblPlanoNomeValidate();
    void tblPlanoBeforePost();
    void tblPlanoAfterPost();
    void tblPlanoPostError();
    void tblPlanoAfterCancel();

    // --- deletion, hiding and protection
    void tblPlanoBeforeDelete();
    void tblPlanoAfterDelete();
    void actOcultarExecute();
    // The tick of "Ocultar": the current account is hidden.
    bool actOcultarChecked() const;
    // Tipo 1 and 2 unless the ANS switch is on; Tipo 3 always.
    bool IsProtectedForEditing() const;
    void RefreshEditProtection();
    // After "Permitir alterar/excluir ANS" toggled its tick.
    void actPermitirAlterarAnsExecute();
    void actAnsLimparComentariosExecute();
    void actIncluirMesmoNomeExecute();

    // --- personal annotations
    // On every change of the current account: posts a pending annotation,
    // then stands on the account's annotation or on the placeholder.
    void PositionAnnotation();
    void actAnotacaoIncluirExecute();
    void actAnotacaoAlterarExecute();
    void actAnotacaoExcluirExecute();
    void actAnotacaoConfirmarExecute();
    void actAnotacaoCancelarExecute();
    // Each is also disabled while the annotations table is closed.
    bool actAnotacaoIncluirDisableFilter() const;
    bool actAnotacaoAlterarDisableFilter() const;
    bool actAnotacaoExcluirDisableFilter() const;
    // Typing in the annotation memo: edits the account's annotation, or
    // starts a new one for the account when it has none (the placeholder is
    // never written).
    void StartAnnotationTyping();
    void tblAuxiliarNewRecord();
    void tblAuxiliarBeforeEdit();
    void tblAuxiliarBeforeDelete();
    void tblAuxiliarAfterPost();
    void tblAuxiliarAfterDelete();
    // An annotation entered edit or insert.
    void dtsAuxiliarStateChange();

    // The classification the record had when its edit began (empty for a
    // new record).
    std::string StartOfEditClassification() const { return startOfEdit_.Value(); }

private:
    // The ANS switch, or the protection lifted for a procedure.
    bool AnsChangesAllowed() const { return AnsProtectionLifted || host_.AnsChangesAllowed(); }
    void Connect();
    void Disconnect();
    // The highest code in the table, read on the second cursor in code order;
    // the cursor's order and position are kept.
    int HighestCodigo();
    void CheckClassification();
    // Creates the missing synthetic accounts listed from the immediate parent
    // upwards, named and natured like the nearest existing ancestor on which
    // the second cursor stands.
    void CreateMissingSynthetics(const std::vector<std::string>& missing);
    void SetLevelAndAnalyticFlag();
    void FillSyntheticParent();
    // Moves the sub-accounts of an edited synthetic account under its new
    // classification, inside a transaction that the post of the account
    // itself finishes (tblPlanoAfterPost commits, tblPlanoPostError rolls
    // back), so the group moves completely or not at all.
    void MoveSubAccounts();
    void DeleteSubAccounts();
    void DeleteAnnotationOf(int64_t codigo);
    int64_t AnnotationCodigo() const;
    int64_t CurrentAccountCodigo() const;
    // Repaints the annotation marks; skipped while the account is being
    // edited, which a refresh would post.
    void RefreshChart();
    void UseCompanyMask(TLXAccountStructure& structure) const;
    void ResetChangeFlags();
    void ReturnFocusToGrid();

    store::CompanyStore& store_;
    ChartRulesHost& host_;

    bool classificationChanged_ = false;
    bool syntheticChanged_ = false;
    bool gridWasFocused_ = false;
    TLXAccountStructure startOfEdit_;
    // The entered classification and its parent, checked by the
    // classification rules.
    TLXAccountStructure scratchEntered_;
    TLXAccountStructure scratchParent_;
    // The transaction opened by a sub-account move, committed with the post
    // of the moved account and rolled back when that post fails.
    std::unique_ptr<detail::OwnTransaction> moveTransaction_;
    // The record's classification as stored when its edit began.
    std::string startOfEditStored_;
};

}  // namespace orvel::chart
