#pragma once
#include <QObject>

#include "chart/chart_rules.h"

namespace orvel::browse {
class ChartView;
class RecordPages;
}  // namespace orvel::browse

namespace orvel::app {

class TFormPrincipal;

// The chart's editing rules in the main window: the rules run as the chart
// cursor's handlers, the record commands (Incluir, Alterar, Confirmar,
// Cancelar, Excluir, Ocultar, Incluir com mesmo nome, the ANS switch and its
// clean-up, the five annotation commands) act through them, and the rules
// reach the window's editors, menus and pages through this object. The
// window owns it for its whole life.
class EditingWiring final : public QObject, private chart::ChartRulesHost {
    Q_OBJECT
public:
    // Made after the chart view's wiring: it works on the window's record
    // pages and puts the rules' steps (edit protection, annotation position)
    // into the view's row-change sequence.
    explicit EditingWiring(TFormPrincipal& form);
    // The window deletes it first thing in its destructor, while the store
    // the rules are connected to still exists.
    ~EditingWiring() override;

    chart::ChartRules& rules() { return rules_; }

private:
    void WireActions();
    void WireEditors();

    // ChartRulesHost
    int MaxLevel() const override;
    bool FillMissingSynthetics() const override;
    bool AnsChangesAllowed() const override;
    bool GridFocused() const override;
    void FocusGrid() override;
    void ShowRecordPageForInsert() override;
    void FocusRecordPageForEdit() override;
    void SetEditProtection(bool isProtected) override;
    void SetAnsCommentsEditable(bool editable) override;
    void ShowAnnotationEditor() override;

    TFormPrincipal& form_;
    browse::RecordPages& pages_;
    browse::ChartView& view_;
    chart::ChartRules rules_;
};

}  // namespace orvel::app
