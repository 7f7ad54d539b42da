#pragma once
#include <QObject>

namespace orvel::app {

class TFormPrincipal;

// "Importar da Empresa..." in the main window: the import dialog on the open
// company, and afterwards the window's order controls following the chart,
// which the import leaves in classification order.
class CompanyImportWiring final : public QObject {
    Q_OBJECT
public:
    explicit CompanyImportWiring(TFormPrincipal& form);

    void actImportarDaEmpresaExecute();

private:
    TFormPrincipal& form_;
};

}  // namespace orvel::app
