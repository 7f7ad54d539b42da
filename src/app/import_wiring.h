#pragma once
#include <QObject>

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
    void actImportarExecute();
    void Importarcomentrios1Click();

    TFormPrincipal& form_;
};

}  // namespace orvel::app
