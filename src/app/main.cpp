// Program entry: the command line, the application object (which hands every
// uncaught error to the application's handler), the main window, whose
// start-up chooses and opens a company, and the message loop.
#include <QApplication>
#include <QStringList>
#include <iostream>

#include "app/app_exception.h"
#include "app/command_line.h"
#include "app/form_principal.h"

namespace {

std::vector<std::string> Arguments(const QStringList& arguments) {
    std::vector<std::string> list;
    for (qsizetype i = 1; i < arguments.size(); ++i) list.push_back(arguments[i].toStdString());
    return list;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The help needs no display.
    if (orvel::app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)).help) {
        std::cout << orvel::app::CommandLineHelp();
        return 0;
    }
    orvel::app::OrvelApplication app(argc, argv);
    QApplication::setApplicationName("Orvel");
    // Qt has taken its own options (-platform, -style ...) by now.
    const orvel::app::CommandLine commandLine = orvel::app::ParseCommandLine(Arguments(QApplication::arguments()));
    if (!commandLine.error.empty()) {
        std::cerr << "orvel: " << commandLine.error << "\n" << orvel::app::CommandLineHelp();
        return 2;
    }
    orvel::app::TFormPrincipal window;
    if (commandLine.maintenance) window.ShowMaintenanceCommands();
    if (!window.Start(QString::fromStdString(commandLine.companyCode))) return 0;
    window.show();
    return app.exec();
}
