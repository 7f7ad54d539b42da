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
    // view: the row-change sequence that runs the rules' steps (edit
    // protection, annotation position); may be missing.
    EditingWiring(TFormPrincipal& form, browse::RecordPages& pages, browse::ChartView* view = nullptr);
    ~EditingWiring() override;

    chart::ChartRules& rules() { return rules_; }

private:
    void WireActions();
    void WireEditors(browse::ChartView* view);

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
    chart::ChartRules rules_;
};

}  // namespace orvel::app
