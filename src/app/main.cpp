// Program entry: the application object (which hands every uncaught error to
// the application's handler), the main window, whose start-up chooses and
// opens a company, and the message loop.
#include <QApplication>
#include <QStringList>

#include "app/app_exception.h"
#include "app/form_principal.h"

int main(int argc, char* argv[]) {
    orvel::app::OrvelApplication app(argc, argv);
    QApplication::setApplicationName("Orvel");
    orvel::app::TFormPrincipal window;
    // The first parameter, when given, is the company to open. A start that
    // ends without a company (none to open, the chooser cancelled, the only
    // company in use by another copy) is a failure for whoever started it.
    if (!window.Start(QApplication::arguments().value(1))) return 1;
    window.show();
    return app.exec();
}
