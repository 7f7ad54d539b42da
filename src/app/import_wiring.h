#pragma once
#include <QObject>
#include <functional>
#include <string>

#include "exchange/import_support.h"
#include "store/company_store.h"

class QAction;

namespace orvel::app {

class TFormPrincipal;

// The two imports from text files in the main window: "Importar..."
// (actImportar, accounts from a comma-separated file) and "Importar
// comentários" (Importarcomentrios1, the regulator's annex texts, an item of
// the maintenance menu). Both ask for the file, run the import with the
// chart's rules connected and show their progress on the top bar pgbTop.
// Neither is visible unless the window shows its maintenance commands.
class ImportWiring final : public QObject {
    Q_OBJECT
public:
    explicit ImportWiring(TFormPrincipal& form);

    QAction* Importarcomentrios1;

private:
    using ImportFunction = std::function<exchange::ImportCounts(store::CompanyStore&, const std::string& file,
                                                                exchange::ImportProgress&)>;

    void actImportarExecute();
    void Importarcomentrios1Click();
    // Asks for the file to read, then imports it.
    void Run(const QString& title, const QString& defaultExtension, const QString& filter,
             const ImportFunction& import);

    TFormPrincipal& form_;
};

}  // namespace orvel::app
