/*
 * A dialog that exports a dataset to a text file: the person picks the destination, ticks and
 * orders the fields, and chooses fixed width or delimited output with a separator, a text
 * qualifier and titles. The choices are read from Orvel.ini at construction, in a section named
 * after the dialog and the dataset, and written back at each Export before anything is opened.
 * While exporting, the choices are disabled, Cancel reads "Interromper", and reject only records a
 * request that the interrupt callback given to ExportText turns into a question. ShowExportDialog
 * runs the dialog modally and answers whether it was accepted.
 */
#include "exchange/ui/dlg_exportacao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "browse/error_boundary.h"
#include "exchange/chart_walk.h"
#include "exchange/text_export.h"
#include "exchange/text_file.h"
#include "store/company_settings.h"
#include "store/dataset.h"
#include "util/inifile.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

QString Qs(const std::string& text) { return QString::fromStdString(text); }
QString Utf8(const char* text) { return QString::fromUtf8(text); }

// "short|long": the tool tip and the status-bar text.
void SetHint(QWidget* widget, const char* hint) {
    // Example: "Mover para cima|Move o Campo..." gives the tool tip "Mover para cima" and the
    // status text after the bar; with no '|', indexOf gives -1, so left(-1) and mid(0) both keep
    // the whole text.
    const QString text = Utf8(hint);
    const qsizetype bar = text.indexOf('|');
    widget->setToolTip(text.left(bar));
    widget->setStatusTip(text.mid(bar + 1));
}

// The dialog's own bar shows the export's progress.
class BarProgress final : public WalkProgress {
public:
    explicit BarProgress(QProgressBar* bar) : bar_(bar) {}
    void Begin(int maximum) override {
        bar_->setMaximum(maximum);
        bar_->setValue(0);
    }
    // The clamp keeps extra steps beyond the maximum set in Begin from pushing the bar past its
    // end.
    void Step() override {
        if (bar_->value() < bar_->maximum()) bar_->setValue(bar_->value() + 1);
    }
    // The bar is left where the walk stopped.
    void End() override {}

private:
    QProgressBar* bar_;
};

// Keys in the dialog's ini section; each field's tick is stored under its display label instead.
constexpr const char* kFormatKey = "RadioGroupFormato";
constexpr const char* kSeparatorKey = "ComboBoxSeparador";
constexpr const char* kQualifierKey = "ComboBoxDelimitador";
constexpr const char* kTitlesKey = "ckbIncluirTitulos";

}  // namespace

// The order matters: the list must be filled before ReadSettings applies the stored ticks to it,
// and UpdateMoveButtons then disables both arrows because no row is current yet.
TDlgExportacao::TDlgExportacao(store::DataSet& dataSet, DestinationPrompt prompt, QWidget* parent)
    : QDialog(parent), dataSet_(dataSet), prompt_(std::move(prompt)) {
    setObjectName(QStringLiteral("DlgExportacao"));
    CreateControls();
    FillFields();
    ReadSettings();
    UpdateMoveButtons();
}

void TDlgExportacao::CreateControls() {
    EditDestino = new QLineEdit(this);
    EditDestino->setObjectName(QStringLiteral("EditDestino"));
    BotDestino = new QPushButton(Utf8("Arquivo de destino"), this);
    BotDestino->setObjectName(QStringLiteral("BotDestino"));
    BotDestino->setAutoDefault(false);

    auto* labelCampos = new QLabel(Utf8("Campos disponíveis:"), this);
    CheckListBoxCampos = new QListWidget(this);
    CheckListBoxCampos->setObjectName(QStringLiteral("CheckListBoxCampos"));
    labelCampos->setBuddy(CheckListBoxCampos);
    BotCampoAcima = new QToolButton(this);
    BotCampoAcima->setObjectName(QStringLiteral("BotCampoAcima"));
    BotCampoAcima->setArrowType(Qt::UpArrow);
    SetHint(BotCampoAcima, "Mover para cima|Move o Campo selecionado para a posição acima");
    BotCampoAbaixo = new QToolButton(this);
    BotCampoAbaixo->setObjectName(QStringLiteral("BotCampoAbaixo"));
    BotCampoAbaixo->setArrowType(Qt::DownArrow);
    SetHint(BotCampoAbaixo, "Mover para baixo|Move o Campo selecionado para a posição abaixo");

    RadioGroupFormato = new QGroupBox(Utf8("Formato:"), this);
    RadioGroupFormato->setObjectName(QStringLiteral("RadioGroupFormato"));
    rdbLarguraFixa = new QRadioButton(Utf8("largura fixa"), RadioGroupFormato);
    rdbDelimitado = new QRadioButton(Utf8("delimitado"), RadioGroupFormato);
    auto* formatLayout = new QVBoxLayout(RadioGroupFormato);
    formatLayout->addWidget(rdbLarguraFixa);
    formatLayout->addWidget(rdbDelimitado);
    ckbIncluirTitulos = new QCheckBox(Utf8("Incluir títulos dos campos"), this);
    ckbIncluirTitulos->setObjectName(QStringLiteral("ckbIncluirTitulos"));

    GroupBoxFormatoDetalhes = new QGroupBox(Utf8("Detalhes:"), this);
    GroupBoxFormatoDetalhes->setObjectName(QStringLiteral("GroupBoxFormatoDetalhes"));
    ComboBoxSeparador = new QComboBox(GroupBoxFormatoDetalhes);
    ComboBoxSeparador->setObjectName(QStringLiteral("ComboBoxSeparador"));
    // The items follow kSeparators and kQualifiers in order, so Options can map a combo index
    // straight back to an entry of the same table.
    for (const ExportChoice& choice : kSeparators) ComboBoxSeparador->addItem(Utf8(choice.caption));
    ComboBoxDelimitador = new QComboBox(GroupBoxFormatoDetalhes);
    ComboBoxDelimitador->setObjectName(QStringLiteral("ComboBoxDelimitador"));
    for (const ExportChoice& choice : kQualifiers) ComboBoxDelimitador->addItem(Utf8(choice.caption));
    auto* labelSeparador = new QLabel(Utf8("Delimitador:"), GroupBoxFormatoDetalhes);
    labelSeparador->setBuddy(ComboBoxSeparador);
    auto* labelDelimitador = new QLabel(Utf8("Qualificador\nde texto:"), GroupBoxFormatoDetalhes);
    labelDelimitador->setBuddy(ComboBoxDelimitador);
    // Its room is kept while it is hidden: choosing the format does not move
    // the field list.
    QSizePolicy keepRoom = GroupBoxFormatoDetalhes->sizePolicy();
    // setRetainSizeWhenHidden keeps the hidden group's space in the layout.
    keepRoom.setRetainSizeWhenHidden(true);
    GroupBoxFormatoDetalhes->setSizePolicy(keepRoom);
    auto* details = new QGridLayout(GroupBoxFormatoDetalhes);
    details->addWidget(labelSeparador, 0, 0);
    details->addWidget(ComboBoxSeparador, 0, 1);
    details->addWidget(labelDelimitador, 1, 0);
    details->addWidget(ComboBoxDelimitador, 1, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    BotExportar = new QPushButton(Utf8("Exportar"), this);
    BotExportar->setObjectName(QStringLiteral("BotExportar"));
    BotExportar->setDefault(true);
    BotCancelar = new QPushButton(Utf8("Cancelar"), this);
    BotCancelar->setObjectName(QStringLiteral("BotCancelar"));
    BotCancelar->setAutoDefault(false);

    auto* destination = new QHBoxLayout;
    destination->addWidget(EditDestino, 1);
    destination->addWidget(BotDestino);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(BotCampoAcima);
    moves->addWidget(BotCampoAbaixo);
    moves->addStretch();
    auto* options = new QVBoxLayout;
    options->addWidget(RadioGroupFormato);
    options->addWidget(ckbIncluirTitulos);
    options->addWidget(GroupBoxFormatoDetalhes);
    options->addStretch();
    auto* fields = new QGridLayout;
    fields->addWidget(labelCampos, 0, 0);
    fields->addWidget(CheckListBoxCampos, 1, 0);
    fields->addLayout(moves, 1, 1);
    fields->addLayout(options, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ProgressBar1, 1);
    buttons->addWidget(BotExportar);
    buttons->addWidget(BotCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(destination);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(BotDestino, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { ChooseDestination(); }));
    connect(CheckListBoxCampos, &QListWidget::currentRowChanged, this, [this] { UpdateMoveButtons(); });
    connect(BotCampoAcima, &QToolButton::clicked, this, browse::GuardedSlot(this, [this] { MoveField(-1); }));
    connect(BotCampoAbaixo, &QToolButton::clicked, this, browse::GuardedSlot(this, [this] { MoveField(1); }));
    // Checking either radio button toggles rdbDelimitado, so this one connection both shows and
    // hides the details.
    connect(rdbDelimitado, &QRadioButton::toggled, this,
            [this](bool delimited) { GroupBoxFormatoDetalhes->setVisible(delimited); });
    connect(BotExportar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { Export(); }));
    connect(BotCancelar, &QPushButton::clicked, this, [this] { reject(); });
}

// Example: a dataset named "Contas" keeps its settings in the section "DlgExportacao_Contas"; the
// object name is set in the constructor before any settings are read.
std::string TDlgExportacao::SettingsSection() const { return objectName().toStdString() + "_" + dataSet_.Name; }

// fieldNames_ and labels_ are parallel by index and keep the dataset's order even after items are
// moved, which is why ChosenFieldNames matches items to fields by label. Every field starts
// ticked.
void TDlgExportacao::FillFields() {
    CheckListBoxCampos->clear();
    fieldNames_.clear();
    labels_.clear();
    for (const store::Field* field : ExportableFields(dataSet_)) {
        fieldNames_.push_back(field->FieldName());
        labels_.push_back(field->DisplayLabel());
        auto* item = new QListWidgetItem(Qs(field->DisplayLabel()), CheckListBoxCampos);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

// A label with no stored key stays ticked, so a field new to the dataset is exported by default.
void TDlgExportacao::ReadSettings() {
    IniFile ini(store::OrvelIniFile());
    const std::string section = SettingsSection();
    for (int i = 0; i < CheckListBoxCampos->count(); ++i) {
        QListWidgetItem* item = CheckListBoxCampos->item(i);
        item->setCheckState(ini.ReadBool(section, item->text().toStdString(), true) ? Qt::Checked : Qt::Unchecked);
    }
    SetFormatIndex(ini.ReadInteger(section, kFormatKey, 0));
    ComboBoxSeparador->setCurrentIndex(ini.ReadInteger(section, kSeparatorKey, 0));
    ComboBoxDelimitador->setCurrentIndex(ini.ReadInteger(section, kQualifierKey, 0));
    ckbIncluirTitulos->setChecked(ini.ReadBool(section, kTitlesKey, true));
}

// Only ticks, format, separator, qualifier and titles are stored; the order of the fields is not,
// so a reordering is not restored when the dialog is next opened.
void TDlgExportacao::SaveSettings() {
    IniFile ini(store::OrvelIniFile());
    const std::string section = SettingsSection();
    for (int i = 0; i < CheckListBoxCampos->count(); ++i) {
        QListWidgetItem* item = CheckListBoxCampos->item(i);
        ini.WriteBool(section, item->text().toStdString(), item->checkState() == Qt::Checked);
    }
    ini.WriteInteger(section, kFormatKey, FormatIndex());
    ini.WriteInteger(section, kSeparatorKey, ComboBoxSeparador->currentIndex());
    ini.WriteInteger(section, kQualifierKey, ComboBoxDelimitador->currentIndex());
    ini.WriteBool(section, kTitlesKey, ckbIncluirTitulos->isChecked());
}

// Auto-exclusivity is switched off during the change because an auto-exclusive button that is
// checked cannot be unchecked by setChecked(false); example: index -1 leaves both buttons
// unchecked and the details hidden.
void TDlgExportacao::SetFormatIndex(int index) {
    // An index the list does not have selects nothing, as the radio group
    // would; the details show only for "delimitado".
    rdbLarguraFixa->setAutoExclusive(false);
    rdbDelimitado->setAutoExclusive(false);
    rdbLarguraFixa->setChecked(index == 0);
    rdbDelimitado->setChecked(index == 1);
    rdbLarguraFixa->setAutoExclusive(true);
    rdbDelimitado->setAutoExclusive(true);
    GroupBoxFormatoDetalhes->setVisible(index == 1);
}

// -1 is saved as is and, read back, leaves both buttons unchecked.
int TDlgExportacao::FormatIndex() const {
    if (rdbLarguraFixa->isChecked()) return 0;
    if (rdbDelimitado->isChecked()) return 1;
    return -1;
}

// Any index other than 1, including -1, exports fixed width; a combo with no current item (-1)
// gives an empty separator or qualifier.
TextExportOptions TDlgExportacao::Options() const {
    TextExportOptions options;
    options.format = FormatIndex() == 1 ? TextFormat::Delimited : TextFormat::FixedWidth;
    const int separator = ComboBoxSeparador->currentIndex();
    const int qualifier = ComboBoxDelimitador->currentIndex();
    options.separator = separator >= 0 ? kSeparators[static_cast<size_t>(separator)].text : "";
    options.qualifier = qualifier >= 0 ? kQualifiers[static_cast<size_t>(qualifier)].text : "";
    options.includeTitles = ckbIncluirTitulos->isChecked();
    return options;
}

// The first label that matches gives the name; an item whose label matches none adds nothing, and
// the names come out in the list's current order.
std::vector<std::string> TDlgExportacao::ChosenFieldNames() const {
    // Each item reaches its field through its display label.
    std::vector<std::string> names;
    for (int i = 0; i < CheckListBoxCampos->count(); ++i) {
        const QListWidgetItem* item = CheckListBoxCampos->item(i);
        if (item->checkState() != Qt::Checked) continue;
        const std::string label = item->text().toStdString();
        for (size_t f = 0; f < labels_.size(); ++f) {
            if (labels_[f] != label) continue;
            names.push_back(fieldNames_[f]);
            break;
        }
    }
    return names;
}

void TDlgExportacao::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // shownOnce_ makes the prompt open only on the first show, not each time the dialog is shown
    // again.
    if (shownOnce_) return;
    shownOnce_ = true;
    // Once the dialog is on the screen, the destination is asked for first.
    QTimer::singleShot(0, this, browse::GuardedSlot(this, [this] { ChooseDestination(); }));
}

// The prompt receives the current text and may change it; EditDestino changes only when the prompt
// answers true, so a cancelled choice keeps the old destination. Nothing is asked while exporting.
void TDlgExportacao::ChooseDestination() {
    if (!prompt_ || exporting_) return;
    QString fileName = EditDestino->text();
    if (prompt_(fileName, this)) EditDestino->setText(fileName);
}

void TDlgExportacao::UpdateMoveButtons() {
    // Example with three fields: row 0 enables only the down arrow, row 2 only the up arrow, and
    // no current row (-1) disables both.
    const int row = CheckListBoxCampos->currentRow();
    BotCampoAcima->setEnabled(!exporting_ && row > 0);
    BotCampoAbaixo->setEnabled(!exporting_ && row >= 0 && row < CheckListBoxCampos->count() - 1);
}

// Example: row 2 with direction -1 gives target 1; setCurrentRow then emits currentRowChanged,
// which updates the arrows.
void TDlgExportacao::MoveField(int direction) {
    const int row = CheckListBoxCampos->currentRow();
    const int target = row + direction;
    if (row < 0 || target < 0 || target >= CheckListBoxCampos->count()) return;
    // Text and tick travel together; the selection follows the item.
    QListWidgetItem* item = CheckListBoxCampos->takeItem(row);
    CheckListBoxCampos->insertItem(target, item);
    CheckListBoxCampos->setCurrentRow(target);
}

// The export button is hidden rather than disabled, and focus moves to Cancel so the interrupt is
// at hand; afterwards Exportar is made the default button again.
void TDlgExportacao::SetExporting(bool exporting) {
    exporting_ = exporting;
    BotExportar->setVisible(!exporting);
    BotCancelar->setText(Utf8(exporting ? "Interromper" : "Cancelar"));
    for (QWidget* choice : std::initializer_list<QWidget*>{EditDestino, BotDestino, CheckListBoxCampos, RadioGroupFormato,
                                                          ckbIncluirTitulos, GroupBoxFormatoDetalhes})
        choice->setEnabled(!exporting);
    UpdateMoveButtons();
    if (exporting)
        BotCancelar->setFocus();
    else
        BotExportar->setDefault(true);
}

// Cancel, Esc and the window's close button all arrive here; during an export they only set
// interruptRequested_, which AskInterrupt turns into a question.
void TDlgExportacao::reject() {
    if (exporting_) {
        interruptRequested_ = true;
        return;
    }
    QDialog::reject();
}

bool TDlgExportacao::AskInterrupt() {
    // A "No" leaves the request standing: the question comes again at the
    // next message point.
    return interruptRequested_ && AskConfirmation("Você deseja interromper a exportação?");
}

// Two phases: failing to save settings, look up the fields, create the folder or open the file
// restores the controls and rethrows; once ExportText runs, any error closes the dialog as
// accepted before rethrowing. A second call while one is running does nothing.
void TDlgExportacao::Export() {
    if (exporting_) return;
    SetExporting(true);
    std::vector<store::Field*> fields;
    // std::optional lets the file be opened inside the first try block and still be used by the
    // second.
    std::optional<AnsiTextFile> file;
    try {
        SaveSettings();
        for (const std::string& name : ChosenFieldNames()) fields.push_back(dataSet_.FieldByName(name));
        const std::string destination = EditDestino->text().toStdString();
        ForceFileFolder(destination);
        file.emplace(destination);
    } catch (...) {
        // Nothing was written: the dialog stays as it was, for another try.
        SetExporting(false);
        throw;
    }
    // The progress object lives on the stack only for the ExportText call.
    BarProgress progress(ProgressBar1);
    try {
        ExportText(dataSet_, fields, Options(), *file, &progress, [this] { return AskInterrupt(); });
        file->Close();
    } catch (...) {
        // The lines written stay in the file; the error follows the close.
        accept();
        throw;
    }
    // ReplacedCharactersMessage gives an empty text when the file reports nothing replaced;
    // otherwise the warning shows before the dialog closes.
    const std::string replaced = ReplacedCharactersMessage(file->ReplacedCharacters());
    if (!replaced.empty()) ShowWarning(replaced);
    accept();
}

// exec shows the dialog modally; true when it closed through accept, which Export calls after
// writing, also when writing stopped with an error.
bool ShowExportDialog(const QString& caption, store::DataSet& dataSet, DestinationPrompt prompt, QWidget* parent) {
    TDlgExportacao dialog(dataSet, std::move(prompt), parent);
    dialog.setWindowTitle(caption);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orvel::exchange
