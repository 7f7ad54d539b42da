#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orvel::store {
class DataSet;
}

namespace orvel::exchange {

struct TextExportOptions;

// The save-file dialog the export opens to choose its destination: the
// proposed name in, the chosen path out; false when cancelled.
using DestinationPrompt = std::function<bool(QString& fileName, QWidget* parent)>;

// The text export dialog: which fields of a data set go out and in which
// order, fixed width or delimited, the separator, the text qualifier and the
// title line, remembered in Orvel.ini (section "DlgExportacao_" plus the
// data set's name) from one export to the next; then the export itself with
// its progress and the "Interromper" button.
class TDlgExportacao : public QDialog {
    Q_OBJECT
public:
    TDlgExportacao(store::DataSet& dataSet, DestinationPrompt prompt, QWidget* parent = nullptr);

    // The settings section of the data set.
    std::string SettingsSection() const;
    // The choices of the controls, as the export takes them.
    TextExportOptions Options() const;
    // The ticked fields, in the order of the list.
    std::vector<std::string> ChosenFieldNames() const;

    // The save dialog; a confirmed path goes into EditDestino.
    void ChooseDestination();
    void MoveField(int direction);  // -1 up, +1 down
    // "Exportar": saves the settings, writes the file and closes the dialog.
    void Export();
    bool Exporting() const { return exporting_; }
    bool InterruptRequested() const { return interruptRequested_; }

    QLineEdit* EditDestino;
    QPushButton* BotDestino;
    QListWidget* CheckListBoxCampos;
    QToolButton* BotCampoAcima;
    QToolButton* BotCampoAbaixo;
    QGroupBox* RadioGroupFormato;
    QRadioButton* rdbLarguraFixa;
    QRadioButton* rdbDelimitado;
    QCheckBox* ckbIncluirTitulos;
    QGroupBox* GroupBoxFormatoDetalhes;
    QComboBox* ComboBoxSeparador;
    QComboBox* ComboBoxDelimitador;
    QProgressBar* ProgressBar1;
    QPushButton* BotExportar;
    QPushButton* BotCancelar;

    // While exporting, closing (Esc, the window's close button) asks for the
    // interruption instead.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void FillFields();
    void ReadSettings();
    void SaveSettings();
    void UpdateMoveButtons();
    void SetFormatIndex(int index);
    int FormatIndex() const;
    // Exporting or idle: the buttons and the choices follow.
    void SetExporting(bool exporting);
    bool AskInterrupt();

    store::DataSet& dataSet_;
    DestinationPrompt prompt_;
    std::vector<std::string> fieldNames_;  // of the visible fields, in field order
    std::vector<std::string> labels_;      // their display labels
    bool exporting_ = false;
    bool interruptRequested_ = false;
    bool shownOnce_ = false;
};

// Creates the dialog on the data set with the caption, shows it modally and
// answers whether it closed with a positive result (an export was made).
bool ShowExportDialog(const QString& caption, store::DataSet& dataSet, DestinationPrompt prompt,
                      QWidget* parent = nullptr);

}  // namespace orvel::exchange
