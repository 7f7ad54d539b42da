// Program entry. Until the main window lands this shows the program's name
// and version text.
#include <QApplication>
#include <QLabel>

#include "util/version.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Orvel");
    QLabel label(QString::fromUtf8("Orvel VURAREZEV (versão %1)").arg(QString::fromStdString(orvel::GetVersionText(""))));
    label.setMinimumSize(480, 120);
    label.setAlignment(Qt::AlignCenter);
    label.setWindowTitle("Orvel");
    label.show();
    return app.exec();
}
