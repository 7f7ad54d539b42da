#pragma once
#include <QObject>
#include <memory>

namespace orvel::reports {
class TDmRelatorio;
}

namespace orvel::app {

class TFormPrincipal;

// Printing in the main window: the report data module, made with the window
// and living as long as it, and "Imprimir..." (actImprimir), which opens the
// report catalogue and brings the grid back to its account afterwards.
class ReportsWiring final : public QObject {
    Q_OBJECT
public:
    explicit ReportsWiring(TFormPrincipal& form);
    ~ReportsWiring() override;

    reports::TDmRelatorio& DataModule() { return *dataModule_; }

    // The grid stops following the chart, the account is bookmarked, the
    // catalogue opens (all switches on); afterwards, also after an error, the
    // chart is back on the bookmarked account and the grid follows it again.
    void actImprimirExecute();

private:
    TFormPrincipal& form_;
    std::unique_ptr<reports::TDmRelatorio> dataModule_;
};

}  // namespace orvel::app
