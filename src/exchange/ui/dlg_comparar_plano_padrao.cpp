/*
 * Dialog that compares the open company's chart with a standard chart and applies the differences
 * the person ticks. The person picks a source company or an account file, and Comparar fills
 * StandardComparisonModel. The grid shows that model through StandardComparisonFilter, by kind and
 * search text. The model's ticks drive the kind counts, the summary, the buttons' state and what
 * Aplicar hands to ApplyStandard. Exportar and Imprimir use the same differences and ticks with
 * the header captured at the last comparison. The source choice is read from the ini file on
 * opening and written back when the dialog is destroyed; while the application runs the dialog is
 * disabled and cannot be closed.
 */
#include "exchange/ui/dlg_comparar_plano_padrao.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <algorithm>

#include "accounts/classification.h"
#include "browse/error_boundary.h"
#include "exchange/company_import.h"
#include "exchange/comparison_report.h"
#include "exchange/ui/comparison_printing.h"
#include "exchange/ui/standard_comparison_model.h"
#include "store/company_settings.h"
#include "util/format.h"
#include "util/inifile.h"
#include "util/userinterface.h"

namespace orvel::exchange {

namespace {

constexpr const char* kSettingsSection = "DlgCompararPlanoPadrao";
// A saved 1 checks the file option; any other value, or none, checks the company option.
constexpr const char* kPadraoKey = "Padrao";  // 0 a company, 1 an account file
// Origem keeps the code of the company chosen last, Arquivo the path of the file.
constexpr const char* kOrigemKey = "Origem";
constexpr const char* kArquivoKey = "Arquivo";

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// Space on the grid ticks or unticks the current row, whichever column has
// the focus.
class SpaceTicks : public QObject {
public:
    // Parented to the grid, so it is deleted with it.
    SpaceTicks(QTableView* grid, StandardComparisonModel* model, StandardComparisonFilter* filter)
        : QObject(grid), grid_(grid), model_(model), filter_(filter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only Space without modifiers is taken; every other key, Shift+Space included, goes on to
        // the grid.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space ||
            static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return QObject::eventFilter(watched, event);
        // The grid's rows are the filter's, while SetTicked and index work in source rows, hence
        // the mapping.
        const QModelIndex current = filter_->mapToSource(grid_->currentIndex());
        if (current.isValid()) {
            const int row = current.row();
            const QModelIndex tick = model_->index(row, StandardComparisonModel::kColClassificacao);
            // Only rows whose classification cell is checkable take a tick. A checked row becomes
            // unticked; any other state becomes ticked.
            if (tick.flags() & Qt::ItemIsUserCheckable)
                model_->SetTicked({row}, tick.data(Qt::CheckStateRole).value<Qt::CheckState>() != Qt::Checked);
        }
        // Space is consumed even when nothing could be ticked, so the view never handles it
        // itself.
        return true;
    }

private:
    QTableView* grid_;
    StandardComparisonModel* model_;
    StandardComparisonFilter* filter_;
};

}  // namespace

TDlgCompararPlanoPadrao::TDlgCompararPlanoPadrao(const StandardComparisonContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName("DlgCompararPlanoPadrao");
    setWindowTitle(QString::fromUtf8("Comparar com Plano Padrão"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setMinimumSize(640, 420);
    resize(1000, 680);

    // The standard.
    auto grpPadrao = new QGroupBox(QString::fromUtf8("Plano padrão"), this);
    rbEmpresa = new QRadioButton(QStringLiteral("&Empresa:"), grpPadrao);
    rbEmpresa->setObjectName("rbEmpresa");
    cbEmpresa = new QComboBox(grpPadrao);
    cbEmpresa->setObjectName("cbEmpresa");
    rbArquivo = new QRadioButton(QStringLiteral("Arquivo de &contas:"), grpPadrao);
    rbArquivo->setObjectName("rbArquivo");
    edtArquivo = new QLineEdit(grpPadrao);
    edtArquivo->setObjectName("edtArquivo");
    btnArquivo = new QPushButton(QStringLiteral("..."), grpPadrao);
    btnArquivo->setObjectName("btnArquivo");
    btnArquivo->setToolTip(QString::fromUtf8("Escolher o arquivo de contas"));
    // Wide enough for four dots plus 16 pixels of frame.
    btnArquivo->setFixedWidth(btnArquivo->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    btnComparar = new QPushButton(QStringLiteral("C&omparar"), grpPadrao);
    btnComparar->setObjectName("btnComparar");
    btnComparar->setDefault(true);
    auto padrao = new QGridLayout(grpPadrao);
    padrao->addWidget(rbEmpresa, 0, 0);
    padrao->addWidget(cbEmpresa, 0, 1, 1, 2);
    padrao->addWidget(rbArquivo, 1, 0);
    padrao->addWidget(edtArquivo, 1, 1);
    padrao->addWidget(btnArquivo, 1, 2);
    // Comparar spans both rows in the last column; column 1, the combo and the path, takes the
    // extra width.
    padrao->addWidget(btnComparar, 0, 3, 2, 1, Qt::AlignVCenter);
    padrao->setColumnStretch(1, 1);

    // The filters: one box per kind, with its count, and the search.
    auto filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("Exibir:"), this));
    // One box per difference kind, its index equal to the kind's value. All start checked, so
    // every kind shows; UpdateCounts sets their captions.
    for (int kind = 0; kind < kDifferenceKindCount; ++kind) {
        QCheckBox* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("ckbTipo%1").arg(kind));
        box->setChecked(true);
        ckbTipos[static_cast<size_t>(kind)] = box;
        filters->addWidget(box);
    }
    filters->addStretch();
    auto search = new QHBoxLayout;
    auto lblLocalizar = new QLabel(QStringLiteral("&Localizar:"), this);
    edtLocalizar = new QLineEdit(this);
    edtLocalizar->setObjectName("edtLocalizar");
    edtLocalizar->setClearButtonEnabled(true);
    // The minimum width is the placeholder's width plus 40 pixels, room for the clear button.
    edtLocalizar->setMinimumWidth(edtLocalizar->fontMetrics().horizontalAdvance(QStringLiteral("classificação, nome ou texto")) + 40);
    edtLocalizar->setPlaceholderText(QString::fromUtf8("classificação, nome ou texto"));
    lblLocalizar->setBuddy(edtLocalizar);
    search->addWidget(lblLocalizar);
    search->addWidget(edtLocalizar, 1);
    search->addStretch(2);

    // The differences and, under them, the selected one in full.
    model_ = new StandardComparisonModel(context_.store->tblPlanoClassificacao->EditMask(), this);
    filter_ = new StandardComparisonFilter(this);
    filter_->setSourceModel(model_);
    grdDiferencas = new QTableView(this);
    grdDiferencas->setObjectName("grdDiferencas");
    grdDiferencas->setModel(filter_);
    auto marked = new MarkedTextDelegate(grdDiferencas);
    // Only the current and standard value columns are drawn through MarkedTextDelegate.
    grdDiferencas->setItemDelegateForColumn(StandardComparisonModel::kColAtual, marked);
    grdDiferencas->setItemDelegateForColumn(StandardComparisonModel::kColPadrao, marked);
    grdDiferencas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdDiferencas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdDiferencas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDiferencas->setTabKeyNavigation(false);
    grdDiferencas->setWordWrap(false);
    grdDiferencas->setAlternatingRowColors(true);
    grdDiferencas->verticalHeader()->setVisible(false);
    grdDiferencas->verticalHeader()->setDefaultSectionSize(grdDiferencas->fontMetrics().height() + 8);
    grdDiferencas->horizontalHeader()->setHighlightSections(false);
    grdDiferencas->horizontalHeader()->setStretchLastSection(true);
    const std::string& editMask = context_.store->tblPlanoClassificacao->EditMask();
    // A classification of '8' digits, as many as LevelDigitCount gives for level 0, is put through
    // the mask and measured. The measured width plus 40 pixels sets the classification column.
    const std::string widest = FormatClassification(editMask, std::string(static_cast<size_t>(LevelDigitCount(editMask, 0)), '8'));
    grdDiferencas->setColumnWidth(StandardComparisonModel::kColClassificacao,
                                  grdDiferencas->fontMetrics().horizontalAdvance(Qs(widest)) + 40);
    grdDiferencas->setColumnWidth(StandardComparisonModel::kColConta, 230);
    grdDiferencas->setColumnWidth(StandardComparisonModel::kColDiferenca, 110);
    grdDiferencas->setColumnWidth(StandardComparisonModel::kColAtual, 220);
    // The filter object is owned by the grid through its QObject parent.
    grdDiferencas->installEventFilter(new SpaceTicks(grdDiferencas, model_, filter_));

    auto detail = new QWidget(this);
    auto detailLayout = new QGridLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    mmoAtual = new QTextBrowser(detail);
    mmoAtual->setObjectName("mmoAtual");
    mmoPadrao = new QTextBrowser(detail);
    mmoPadrao->setObjectName("mmoPadrao");
    detailLayout->addWidget(new QLabel(QStringLiteral("Atual"), detail), 0, 0);
    detailLayout->addWidget(new QLabel(QString::fromUtf8("Plano padrão"), detail), 0, 1);
    detailLayout->addWidget(mmoAtual, 1, 0);
    detailLayout->addWidget(mmoPadrao, 1, 1);
    auto splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(grdDiferencas);
    splitter->addWidget(detail);
    // The grid gets three shares of extra height to the detail's one, and neither pane can be
    // collapsed away.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    // The work.
    btnMarcar = new QPushButton(QStringLiteral("&Marcar exibidas"), this);
    btnMarcar->setObjectName("btnMarcar");
    btnMarcar->setToolTip(QString::fromUtf8("Marca para aplicar as alterações que os filtros exibem"));
    btnDesmarcar = new QPushButton(QStringLiteral("&Desmarcar exibidas"), this);
    btnDesmarcar->setObjectName("btnDesmarcar");
    btnDesmarcar->setToolTip(QString::fromUtf8("Desmarca as alterações que os filtros exibem"));
    lblResumo = new QLabel(this);
    lblResumo->setObjectName("lblResumo");
    btnExportar = new QPushButton(QStringLiteral("E&xportar..."), this);
    btnExportar->setObjectName("btnExportar");
    btnExportar->setToolTip(QString::fromUtf8("Grava a comparação num relatório de texto"));
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir..."), this);
    btnImprimir->setObjectName("btnImprimir");
    btnImprimir->setToolTip(QString::fromUtf8("Visualiza a comparação como relatório, para imprimir ou exportar"));
    btnAplicar = new QPushButton(QStringLiteral("&Aplicar"), this);
    btnAplicar->setObjectName("btnAplicar");
    btnAplicar->setToolTip(QString::fromUtf8("Aplica ao plano de contas as alterações marcadas, todas ou nenhuma"));
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    btnFechar->setObjectName("btnFechar");
    auto buttons = new QHBoxLayout;
    buttons->addWidget(btnMarcar);
    buttons->addWidget(btnDesmarcar);
    buttons->addWidget(lblResumo, 1);
    buttons->addWidget(btnExportar);
    buttons->addWidget(btnImprimir);
    buttons->addWidget(btnAplicar);
    buttons->addWidget(btnFechar);

    auto layout = new QVBoxLayout(this);
    layout->addWidget(grpPadrao);
    layout->addLayout(filters);
    layout->addLayout(search);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // The companies, the open one aside, by code and name (the code is the
    // item's data), and the standard chosen last.
    for (const std::string& code : ListSourceCompanies(context_.baseFolder)) {
        if (code == context_.companyCode) continue;
        const std::string name =
            store::ReadCompanySettings(store::CompanyFolder(context_.baseFolder, code), code).fantasia;
        cbEmpresa->addItem(Qs(name.empty() || name == code ? code : code + " - " + name), Qs(code));
    }
    IniFile ini(context_.iniFile);
    // findData answers -1 when the remembered company is not listed, so no company is selected and
    // Comparar then asks for one.
    const int remembered = cbEmpresa->findData(Qs(ini.ReadString(kSettingsSection, kOrigemKey, "")));
    cbEmpresa->setCurrentIndex(remembered);
    edtArquivo->setText(Qs(ini.ReadString(kSettingsSection, kArquivoKey, "")));
    (ini.ReadInteger(kSettingsSection, kPadraoKey, 0) == 1 ? rbArquivo : rbEmpresa)->setChecked(true);

    // Handlers that can raise Error are connected through browse::GuardedSlot.
    connect(btnComparar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { btnCompararClick(); }));
    connect(btnArquivo, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { btnArquivoClick(); }));
    // Choosing a company or typing a path checks the matching option. activated and textEdited
    // fire only on the person's actions, not on setCurrentIndex or setText above.
    connect(cbEmpresa, &QComboBox::activated, this, [this] { rbEmpresa->setChecked(true); });
    connect(edtArquivo, &QLineEdit::textEdited, this, [this] { rbArquivo->setChecked(true); });
    for (int kind = 0; kind < kDifferenceKindCount; ++kind)
        connect(ckbTipos[static_cast<size_t>(kind)], &QCheckBox::toggled, this, [this, kind](bool shown) {
            filter_->SetKindShown(static_cast<DifferenceKind>(kind), shown);
        });
    connect(edtLocalizar, &QLineEdit::textChanged, this, [this](const QString& text) { filter_->SetSearchText(text); });
    connect(btnMarcar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { btnMarcarClick(true); }));
    connect(btnDesmarcar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { btnMarcarClick(false); }));
    connect(btnExportar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { btnExportarClick(); }));
    connect(btnImprimir, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { btnImprimirClick(); }));
    connect(btnAplicar, &QPushButton::clicked, this, browse::GuardedSlot(this, [this] { btnAplicarClick(); }));
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // Any tick change refreshes the counts, the summary and the buttons.
    connect(model_, &StandardComparisonModel::ticksChanged, this, [this] { UpdateCounts(); });
    connect(grdDiferencas->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowSelected(); });
    // After a reset, a layout change or removed rows, the current row may point at another
    // difference or none without currentRowChanged firing, so the detail is redrawn.
    connect(filter_, &QAbstractItemModel::modelReset, this, [this] { ShowSelected(); });
    connect(filter_, &QAbstractItemModel::layoutChanged, this, [this] { ShowSelected(); });
    connect(filter_, &QAbstractItemModel::rowsRemoved, this, [this] { ShowSelected(); });

    // With no comparison yet, this shows the prompt to compare and leaves the buttons that need
    // data disabled.
    UpdateCounts();
}

TDlgCompararPlanoPadrao::~TDlgCompararPlanoPadrao() {
    // The choices are saved whenever the dialog is destroyed, after an application as well as
    // after a plain close.
    browse::Guarded(this, [this] {
        IniFile ini(context_.iniFile);
        ini.WriteInteger(kSettingsSection, kPadraoKey, rbArquivo->isChecked() ? 1 : 0);
        ini.WriteString(kSettingsSection, kOrigemKey, cbEmpresa->currentData().toString().toStdString());
        ini.WriteString(kSettingsSection, kArquivoKey, edtArquivo->text().toStdString());
    });
}

std::string TDlgCompararPlanoPadrao::StandardName() const {
    // The name kept as the compared standard, e.g. company code "002" gives "empresa 002".
    if (rbEmpresa->isChecked()) return "empresa " + cbEmpresa->currentData().toString().toStdString();
    return "arquivo " + edtArquivo->text().toStdString();
}

void TDlgCompararPlanoPadrao::btnCompararClick() {
    std::vector<Difference> differences;
    {
        // The busy cursor ends with the block, also when an Error is raised inside it.
        BusyCursor busy;
        if (rbEmpresa->isChecked()) {
            const std::string code = cbEmpresa->currentData().toString().toStdString();
            if (code.empty()) {
                cbEmpresa->setFocus();
                // No company selected: focus goes to the combo before the message.
                throw Error("Escolha a empresa que tem o plano padrão.");
            }
            differences = CompareWithStandardCompany(*context_.store, store::CompanyFolder(context_.baseFolder, code),
                                                     code, context_.companyCode);
        } else {
            // The path is trimmed, so one of spaces only counts as empty.
            const std::string path = edtArquivo->text().trimmed().toStdString();
            if (path.empty()) {
                edtArquivo->setFocus();
                throw Error("Informe o arquivo de contas do plano padrão.");
            }
            differences = CompareWithStandardFile(*context_.store, path);
        }
    }
    // These are set only after a comparison succeeded, so a failed one keeps the previous
    // differences, name and date.
    compared_ = StandardName();
    // The date the report header shows, as day/month/year and hour:minute.
    comparedAt_ = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm")).toStdString();
    model_->SetDifferences(std::move(differences));
    // When the filters show any difference, the first one shown becomes current and the grid takes
    // focus. ShowSelected then fills the detail, or clears it when nothing shows.
    if (filter_->rowCount() > 0) {
        grdDiferencas->setCurrentIndex(filter_->index(0, StandardComparisonModel::kColClassificacao));
        grdDiferencas->setFocus();
    }
    ShowSelected();
}

void TDlgCompararPlanoPadrao::btnArquivoClick() {
    // Without a prompt function the button does nothing; an empty answer means the person
    // cancelled.
    if (!context_.promptFile) return;
    const std::string path = context_.promptFile("Arquivo de contas do plano padrão", "Todos os arquivos|*.*", false);
    if (path.empty()) return;
    edtArquivo->setText(Qs(path));
    rbArquivo->setChecked(true);
    btnComparar->setFocus();
}

void TDlgCompararPlanoPadrao::btnMarcarClick(bool ticked) {
    std::vector<int> rows;
    // Only the rows the filters show are collected, mapped to source rows, so hidden differences
    // keep their ticks.
    for (int row = 0; row < filter_->rowCount(); ++row) rows.push_back(filter_->mapToSource(filter_->index(row, 0)).row());
    model_->SetTicked(rows, ticked);
}

void TDlgCompararPlanoPadrao::btnExportarClick() {
    // Before the first comparison there is nothing to export.
    if (compared_.empty() || !context_.promptFile) return;
    const std::string path = context_.promptFile("Exportar comparação", "Arquivos texto (*.txt)|*.txt", true);
    if (path.empty()) return;
    // The text report uses the current ticks, so its marks show the choice as it stands now.
    WriteComparisonReport(path, ComparisonReportLines(ReportHeader(), model_->Differences(), model_->Ticks()));
    ShowInformation(Format("Comparação exportada para o arquivo \"%s\".", path));
}

void TDlgCompararPlanoPadrao::btnImprimirClick() {
    if (compared_.empty()) return;
    PreviewComparison(ReportHeader(), model_->Differences(), model_->Ticks(), this);
}

ComparisonReportHeader TDlgCompararPlanoPadrao::ReportHeader() const {
    return {context_.companyName, compared_, comparedAt_, context_.store->tblPlanoClassificacao->EditMask()};
}

void TDlgCompararPlanoPadrao::btnAplicarClick() {
    // The ticked differences, taken from the model at the moment of the click.
    const std::vector<Difference> chosen = ChosenDifferences(model_->Differences(), model_->Ticks());
    if (chosen.empty()) throw Error("Marque as alterações que devem ser aplicadas ao plano de contas.");
    // The count comes from the chosen list; answering no leaves the chart and the ticks as they
    // were.
    if (!AskConfirmationFmt("Você confirma a aplicação das %d alterações marcadas ao plano de contas? As contas "
                            "próprias da empresa não são alteradas.",
                            true, static_cast<int>(chosen.size())))
        return;
    // applying_ makes reject ignore Escape, Fechar and the window's close. Disabling the dialog
    // stops every other control while ApplyStandard runs.
    applying_ = true;
    setEnabled(false);
    try {
        result_ = ApplyStandard(*context_.store, *context_.rules, chosen);
    } catch (...) {
        // Nothing was applied: the person may change the choice.
        applying_ = false;
        setEnabled(true);
        throw;
    }
    applying_ = false;
    setEnabled(true);
    ShowInformation(Format("Plano padrão aplicado.\r\nContas incluídas: %d\r\nContas alteradas: %d\r\nContas ocultadas: %d",
                           result_.added, result_.changed, result_.hidden));
    // Accepted only after a successful application, so ShowStandardComparisonDialog then answers
    // true.
    accept();
}

void TDlgCompararPlanoPadrao::reject() {
    // While the application runs, every request to close is ignored.
    if (!applying_) QDialog::reject();
}

void TDlgCompararPlanoPadrao::UpdateCounts() {
    // Each box shows its kind's caption and count; 3 differences of a kind give the caption
    // followed by " (3)".
    for (int kind = 0; kind < kDifferenceKindCount; ++kind)
        ckbTipos[static_cast<size_t>(kind)]->setText(
            Qs(Format("%s (%d)", KindCaption(static_cast<DifferenceKind>(kind)), model_->Count(static_cast<DifferenceKind>(kind)))));
    const bool compared = !compared_.empty();
    // Three states: not compared yet, compared with no difference, and the counts.
    if (!compared) {
        lblResumo->setText(QString::fromUtf8("Escolha o plano padrão e clique em Comparar."));
    } else if (model_->rowCount() == 0) {
        lblResumo->setText(QString::fromUtf8("Nenhuma diferença: o plano de contas está de acordo com o plano padrão."));
    } else {
        // Example: 12 differences, 10 of them applicable and 4 ticked give "Diferenças: 12
        // Marcadas para aplicar: 4 de 10".
        lblResumo->setText(Qs(Format("Diferenças: %d   Marcadas para aplicar: %d de %d", model_->rowCount(),
                                     model_->TickedCount(), model_->ApplicableCount())));
    }
    // Marcar and Desmarcar follow the total rows, so they stay enabled even when the filters show
    // none.
    btnMarcar->setEnabled(model_->rowCount() > 0);
    btnDesmarcar->setEnabled(model_->rowCount() > 0);
    btnExportar->setEnabled(compared);
    btnImprimir->setEnabled(compared);
    // Aplicar needs at least one tick; btnAplicarClick still checks the chosen list.
    btnAplicar->setEnabled(model_->TickedCount() > 0);
}

void TDlgCompararPlanoPadrao::ShowSelected() {
    // No current row, or one the filters removed, gives an invalid index and clears both panes;
    // true asks for the standard's side.
    const QModelIndex current = filter_->mapToSource(grdDiferencas->currentIndex());
    mmoAtual->setHtml(current.isValid() ? model_->DetailHtml(current.row(), false) : QString());
    mmoPadrao->setHtml(current.isValid() ? model_->DetailHtml(current.row(), true) : QString());
}

bool ShowStandardComparisonDialog(const StandardComparisonContext& context, QWidget* parent) {
    // The dialog lives only for the modal run; true means Aplicar changed the chart.
    TDlgCompararPlanoPadrao dialog(context, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace orvel::exchange
