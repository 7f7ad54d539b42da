#pragma once
#include <QObject>
#include <QString>

class QWidget;

namespace orvel::app {

class TFormPrincipal;

// The chart's exports in the main window: "Exportar..." (actExportar) shows
// the text export dialog on the chart as the grid shows it.
class ExportWiring final : public QObject {
    Q_OBJECT
public:
    explicit ExportWiring(TFormPrincipal& form);

    void actExportarExecute();

    // The save dialog of the text export, for a proposed file name.
    static bool PromptExportFile(QString& fileName, QWidget* parent);

private:
    TFormPrincipal& form_;
};

}  // namespace orvel::app
