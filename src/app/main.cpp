// Program entry: the command line, the application object (which hands every
// uncaught error to the application's handler), the main window, whose
// start-up chooses and opens a company, and the message loop.
#include <QApplication>
#include <QIcon>
#include <QStringList>
#include <iostream>

#include "app/app_exception.h"
#include "app/command_line.h"
#include "app/form_principal.h"
#include "app/termination_signals.h"

int main(int argc, char* argv[]) {
    orvel::app::CatchTerminationSignals();
    if (auto status = orvel::app::AnswerInformationSwitches(argc, argv, std::cout)) return *status;
    orvel::app::OrvelApplication app(argc, argv);
    QApplication::setApplicationName("Orvel");
    // The desktop entry and the icon of an installed program (the window
    // system matches the window to the menu entry by this name).
    QGuiApplication::setDesktopFileName("orvel");
    QApplication::setWindowIcon(QIcon::fromTheme("orvel"));
    orvel::app::CommandLine commandLine;
    try {
        commandLine = orvel::app::ParseCommandLine(QApplication::arguments().mid(1));
    } catch (const std::exception& error) {
        std::cerr << "orvel: " << error.what() << "\nUse \"orvel --help\" para ver as opções.\n";
        return 2;
    }
    orvel::app::CloseWindowsOnTerminationSignals(&app);
    orvel::app::TFormPrincipal window;
    if (commandLine.Has(orvel::app::kMaintenance)) window.ShowMaintenanceCommands();
    // A start that ends without a company (none to open, the chooser
    // cancelled, the only company in use by another copy) is a failure for
    // whoever started the program.
    if (!window.Start(commandLine.companyCode)) return 1;
    window.show();
    return app.exec();
}
