#pragma once
#include <QObject>

namespace orvel::app {

class TFormPrincipal;

// "Comparar com Plano Padrão..." in the main window: the comparison window on
// the open company with the chart rules the window has connected, the file
// dialogs of the program, and the grid back in focus afterwards, on the
// account the person had.
class StandardComparisonWiring final : public QObject {
    Q_OBJECT
public:
    explicit StandardComparisonWiring(TFormPrincipal& form);

    void actCompararPlanoPadraoExecute();

private:
    TFormPrincipal& form_;
};

}  // namespace orvel::app
