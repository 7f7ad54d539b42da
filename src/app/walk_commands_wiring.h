#pragma once
#include <QObject>
#include <string>

class QAction;

namespace orvel::chart {
class ChartRules;
}

namespace orvel::app {

class TFormPrincipal;

// The commands that walk the chart as the grid shows it, in the main window:
// the companion exports (actExportarBrisum Ctrl+J, actExportarKelvra
// Shift+Ctrl+J, reached only by their keys) and the batch adjustments
// ("Ajustar Sintéticas..." in "&Utilitários"; the others in "&Manutenção",
// where this adds the two items without an action: "Criar contas até nível
// 11" before "Importar comentários" and the hidden "Ajustar hífen /
// \"CONTINUA...\"" after it).
class WalkCommandsWiring final : public QObject {
    Q_OBJECT
public:
    // Made after the editing and import wirings: the adjustments run under
    // the window's chart rules, and the maintenance menu holds the import's
    // item.
    explicit WalkCommandsWiring(TFormPrincipal& form);

    QAction* Criarcontasatnvel111;
    QAction* Ajustarhfen1;

    // Where the companion folders Brisum/ and Kelvra/ go (beside the
    // program, or the per-user data folder of an installed one) and the
    // folder of the shipped bookkeeping model.
    std::string companionFolder;
    std::string modelFolder;

    void actExportarBrisumExecute();
    void actExportarKelvraExecute();
    // Cleans the text of the focused comment memo; anything else focused,
    // nothing.
    void Ajustarhfen1Click();

private:
    chart::ChartRules& Rules();

    TFormPrincipal& form_;
};

}  // namespace orvel::app
