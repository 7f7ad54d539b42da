/*
 * Shows a properties panel with three stacked pages: report, band and objects. Refresh picks the
 * page from the document's selection. A selected object shows the object page; otherwise a
 * selected band shows the band page; otherwise the report page is shown. Each widget's signal
 * builds a change and sends it through the document with SetOptions, SetPage, ChangeBand,
 * ChangeObjects or a rename, wrapped in GuardedSlot. The document's changed and selectionChanged
 * signals call Refresh, which writes the model back into the widgets. While Refresh runs,
 * refreshing_ makes the handlers that its updates would fire return without editing.
 */
#include "reports/ui/designer_properties.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QStackedWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "browse/error_boundary.h"
#include "reports/prepared_report.h"
#include "util/errors.h"
#include "util/format.h"

namespace orvel::reports {

using browse::GuardedSlot;

namespace {

QString Utf8(const char* text) { return QString::fromUtf8(text); }

// Millimetre spin box. Keyboard tracking is off, so valueChanged fires on Enter or focus loss
// rather than on each keystroke; typing 25 never commits 2 first. The default range of -1000 to
// 2000 allows negative positions.
QDoubleSpinBox* MmBox(QWidget* parent, const char* name, double minimum = -1000, double maximum = 2000) {
    auto box = new QDoubleSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setSuffix(QStringLiteral(" mm"));
    box->setKeyboardTracking(false);
    return box;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
    auto box = new QCheckBox(Utf8(caption), parent);
    box->setObjectName(name);
    return box;
}

QComboBox* Combo(QWidget* parent, const char* name, const std::vector<std::pair<const char*, QVariant>>& items) {
    auto box = new QComboBox(parent);
    box->setObjectName(name);
    for (const auto& [text, data] : items) box->addItem(Utf8(text), data);
    return box;
}

// The button starts without an icon. ShowColour gives it its swatch during refresh.
QToolButton* ColourButton(QWidget* parent, const char* name, const char* tip) {
    auto button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(Utf8(tip));
    button->setAutoRaise(false);
    return button;
}

// An invalid colour means none. It is drawn transparent with a grey diagonal. The border rectangle
// is shrunk by one pixel so its right and bottom edges fall inside the 16x12 pixmap.
void ShowColour(QToolButton* button, const QColor& colour) {
    QPixmap swatch(16, 12);
    swatch.fill(colour.isValid() ? colour : QColor(Qt::transparent));
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    if (!colour.isValid()) painter.drawLine(swatch.rect().bottomLeft(), swatch.rect().topRight());
    button->setIcon(QIcon(swatch));
}

// The box is written only when its value differs by more than 1e-9. Refresh writing the model's
// own value back therefore emits no valueChanged and makes no new edit.
void SetValue(QDoubleSpinBox* box, double value) {
    if (std::abs(box->value() - value) > 1e-9) box->setValue(value);
}

// Comparing first means setText runs only when the text really differs. This keeps the cursor and
// selection while the user types.
void SetText(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

// Typing emits textChanged, which edits the model, emits changed and calls Refresh. Because the
// text is then equal, setPlainText is skipped and the cursor is not thrown back to the start.
void SetText(QPlainTextEdit* edit, const QString& text) {
    if (edit->toPlainText() != text) edit->setPlainText(text);
}

// Data that is not found leaves the current index as it is.
void SetData(QComboBox* box, const QVariant& data) {
    const int index = box->findData(data);
    if (index >= 0) box->setCurrentIndex(index);
}

// An editable list: its text, with the items listed.
void SetItems(QComboBox* box, const QStringList& items, const QString& current) {
    QStringList listed;
    for (int i = 0; i < box->count(); ++i) listed << box->itemText(i);
    // The list is rebuilt only when its items differ, so most refreshes leave the popup untouched.
    if (listed != items) {
        box->clear();
        box->addItems(items);
    }
    if (box->isEditable()) {
        if (box->currentText() != current) box->setEditText(current);
    } else {
        // findText returns -1 for a missing name, and max clamps that to the first item, which the
        // callers here make the empty entry. A band whose child names a band no longer listed
        // therefore shows the empty entry.
        box->setCurrentIndex(std::max(0, box->findText(current)));
    }
}

// The functions a script defines, which events may name.
QStringList ScriptFunctions(const QString& script) {
    // Capture group 1 is the identifier between "function" and "(". For example, "function
    // Cabecalho_Antes (" yields Cabecalho_Antes. The regex is static, so it is compiled once.
    static const QRegularExpression function(QStringLiteral("\\bfunction\\s+([A-Za-z_$][\\w$]*)\\s*\\("));
    // The leading empty string lets an event box be set back to no function.
    QStringList names{QString()};
    for (auto it = function.globalMatch(script); it.hasNext();) names << it.next().captured(1);
    return names;
}

QString FontText(const ReportFont& font) {
    // For example, a bold Arial of size 10 reads "Arial 10 negrito". The style words follow in a
    // fixed order.
    QString text = QStringLiteral("%1 %2").arg(font.name).arg(font.size);
    if (font.bold) text += Utf8(" negrito");
    if (font.italic) text += Utf8(" itálico");
    if (font.underline) text += Utf8(" sublinhado");
    return text;
}

QFormLayout* Form(QWidget* parent) {
    auto form = new QFormLayout(parent);
    // Fields stretch to the panel's width.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setContentsMargins(4, 4, 4, 4);
    return form;
}

}  // namespace

DesignerProperties::DesignerProperties(DesignerDocument& document, QStringList dataSets, QWidget* parent)
    : QWidget(parent), document_(document), dataSets_(std::move(dataSets)) {
    setObjectName("DesignerProperties");
    pages_ = new QStackedWidget(this);
    // The order here fixes the page indices used by Refresh and CommitPendingEdits: 0 is the
    // report, 1 the band, 2 the objects. Every page is wrapped in a scroll area, and pages_ holds
    // only those scroll areas.
    for (QWidget* page : {BuildReportPage(), BuildBandPage(), BuildObjectPage()}) {
        // The fields at the top, the room left below them.
        auto holder = new QWidget;
        auto column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        column->addStretch(1);
        auto scroll = new QScrollArea(pages_);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(holder);
        pages_->addWidget(scroll);
    }
    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);
    // Wide enough for every page's fields: no scrolling sideways.
    int width = 0;
    // The static_cast relies on every page of pages_ being one of the QScrollArea objects added
    // above. The minimum width is the widest page's hint plus a vertical scrollbar's width plus 4
    // pixels, so a page that scrolls still fits.
    for (int i = 0; i < pages_->count(); ++i)
        width = std::max(width, static_cast<QScrollArea*>(pages_->widget(i))->widget()->minimumSizeHint().width());
    setMinimumWidth(width + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4);

    ChooseColour = [this](const QColor& current, const QString& title) {
        // The dialog opens at white when the current colour is invalid. A cancelled dialog returns
        // an invalid colour, which every caller treats as no change.
        return QColorDialog::getColor(current.isValid() ? current : QColor(Qt::white), this, title);
    };
    // On cancel it returns false and leaves font untouched. On acceptance it copies the family,
    // point size, bold, italic and underline, but not the colour.
    ChooseFont = [this](ReportFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, MakeFont(font), this, Utf8("Fonte"));
        if (!ok) return false;
        font.name = chosen.family();
        font.size = chosen.pointSizeF();
        font.bold = chosen.bold();
        font.italic = chosen.italic();
        font.underline = chosen.underline();
        return true;
    };
    ChoosePicture = [this] {
        const QString file = QFileDialog::getOpenFileName(this, Utf8("Carregar imagem"), QString(),
                                                          Utf8("Imagens (*.png *.jpg *.jpeg *.bmp *.gif)"));
        // An empty array means the dialog was cancelled. A file that cannot be opened raises
        // Error, which leaves through the GuardedSlot of the click handler.
        if (file.isEmpty()) return QByteArray();
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) throw Error(Format("Não foi possível abrir o arquivo \"%s\".", file.toStdString()));
        return in.readAll();
    };

    // Any model change, undo, redo or selection change rewrites the widgets. The first call picks
    // the initial page.
    connect(&document_, &DesignerDocument::changed, this, &DesignerProperties::Refresh);
    connect(&document_, &DesignerDocument::selectionChanged, this, &DesignerProperties::Refresh);
    Refresh();
}

DesignerProperties::~DesignerProperties() = default;

// ------------------------------------------------------------------ report

QWidget* DesignerProperties::BuildReportPage() {
    auto page = new QWidget;
    auto form = Form(page);
    form->addRow(new QLabel(Utf8("<b>Relatório</b>"), page));
    edtReportName = new QLineEdit(page);
    edtReportName->setObjectName("edtReportName");
    edtReportName->setToolTip(Utf8("O nome com que o relatório aparece na lista de relatórios"));
    form->addRow(Utf8("&Nome:"), edtReportName);
    mmoDescription = new QPlainTextEdit(page);
    mmoDescription->setObjectName("mmoDescription");
    mmoDescription->setTabChangesFocus(true);
    mmoDescription->setMaximumHeight(80);
    form->addRow(Utf8("&Descrição:"), mmoDescription);
    ckbDotMatrix = Check(page, "ckbDotMatrix", "Impressora &matricial");
    form->addRow(QString(), ckbDotMatrix);

    form->addRow(new QLabel(Utf8("<b>Página</b>"), page));
    cmbPaper = new QComboBox(page);
    cmbPaper->setObjectName("cmbPaper");
    for (const PaperSize& size : PaperSizes()) cmbPaper->addItem(QLatin1String(size.name), QLatin1String(size.name));
    cmbPaper->addItem(Utf8("Personalizado"), QStringLiteral("Custom"));
    form->addRow(Utf8("&Papel:"), cmbPaper);
    cmbOrientation = Combo(page, "cmbOrientation", {{"Retrato", static_cast<int>(Orientation::Portrait)},
                                                    {"Paisagem", static_cast<int>(Orientation::Landscape)}});
    form->addRow(Utf8("&Orientação:"), cmbOrientation);
    spnPageWidth = MmBox(page, "spnPageWidth", 10, 2000);
    spnPageHeight = MmBox(page, "spnPageHeight", 10, 2000);
    form->addRow(Utf8("Largura:"), spnPageWidth);
    form->addRow(Utf8("Altura:"), spnPageHeight);
    spnMarginLeft = MmBox(page, "spnMarginLeft", 0, 500);
    spnMarginTop = MmBox(page, "spnMarginTop", 0, 500);
    spnMarginRight = MmBox(page, "spnMarginRight", 0, 500);
    spnMarginBottom = MmBox(page, "spnMarginBottom", 0, 500);
    form->addRow(Utf8("Margem esquerda:"), spnMarginLeft);
    form->addRow(Utf8("Margem superior:"), spnMarginTop);
    form->addRow(Utf8("Margem direita:"), spnMarginRight);
    form->addRow(Utf8("Margem inferior:"), spnMarginBottom);

    // textEdited is emitted only for user typing, never by setText in Refresh, so this handler
    // needs no refreshing_ check. The key "name" merges successive keystrokes into one undo step.
    connect(edtReportName, &QLineEdit::textEdited, this, GuardedSlot(this, [this](const QString& text) {
                ReportOptions options = document_.Template().options;
                options.name = text;
                document_.SetOptions(options, QStringLiteral("name"));
            }));
    // textChanged is also emitted by setPlainText during Refresh, hence the check. An empty text
    // gives an empty list, because split on "" would give one empty line.
    connect(mmoDescription, &QPlainTextEdit::textChanged, this, GuardedSlot(this, [this] {
                if (refreshing_) return;
                ReportOptions options = document_.Template().options;
                const QString text = mmoDescription->toPlainText();
                options.description = text.isEmpty() ? QStringList() : text.split('\n');
                document_.SetOptions(options, QStringLiteral("description"));
            }));
    // toggled also fires when Refresh calls setChecked. With no merge key, each toggle is its own
    // undo step.
    connect(ckbDotMatrix, &QCheckBox::toggled, this, GuardedSlot(this, [this](bool on) {
                if (refreshing_) return;
                ReportOptions options = document_.Template().options;
                options.dotMatrix = on;
                document_.SetOptions(options);
            }));
    // activated fires only on a user choice. The chosen paper name is passed together with the
    // page's current orientation.
    connect(cmbPaper, &QComboBox::activated, this, GuardedSlot(this, [this] {
                ChangePage([this](PageSettings& page) { page.SetPaper(cmbPaper->currentData().toString(), page.orientation); },
                           {});
            }));
    connect(cmbOrientation, &QComboBox::activated, this, GuardedSlot(this, [this] {
                ChangePage([this](PageSettings& page) {
                    page.SetPaper(page.paper, static_cast<Orientation>(cmbOrientation->currentData().toInt()));
                }, {});
            }));
    // This helper also serves width and height, not only margins. The member pointer picks the
    // field, and the key keeps steps apart: typing in the left margin merges only with earlier
    // left-margin edits.
    const auto margin = [this](QDoubleSpinBox* box, double PageSettings::*field, const char* key) {
        connect(box, &QDoubleSpinBox::valueChanged, this, GuardedSlot(this, [this, box, field, key] {
                    if (refreshing_) return;
                    ChangePage([&](PageSettings& page) { page.*field = box->value(); }, QLatin1String(key));
                }));
    };
    margin(spnPageWidth, &PageSettings::width, "width");
    margin(spnPageHeight, &PageSettings::height, "height");
    margin(spnMarginLeft, &PageSettings::leftMargin, "left");
    margin(spnMarginTop, &PageSettings::topMargin, "top");
    margin(spnMarginRight, &PageSettings::rightMargin, "right");
    margin(spnMarginBottom, &PageSettings::bottomMargin, "bottom");
    return page;
}

// The change works on a copy. If the result leaves no printable width or height, Refresh puts the
// widgets back to the model's values and Error is raised, so the model is never touched. The
// "page-" prefix keeps these keys apart from equally named object keys such as "width".
void DesignerProperties::ChangePage(const std::function<void(PageSettings&)>& change, const QString& mergeKey) {
    PageSettings page = document_.Template().page;
    change(page);
    if (page.PrintableWidth() <= 0 || page.PrintableHeight() <= 0) {
        Refresh();
        throw Error("As margens não deixam espaço para imprimir na página.");
    }
    document_.SetPage(page, mergeKey.isEmpty() ? QString() : QStringLiteral("page-") + mergeKey);
}

void DesignerProperties::RefreshReport() {
    const ReportTemplate& model = document_.Template();
    SetText(edtReportName, model.options.name);
    SetText(mmoDescription, model.options.description.join('\n'));
    ckbDotMatrix->setChecked(model.options.dotMatrix);
    SetData(cmbPaper, model.page.paper);
    SetData(cmbOrientation, static_cast<int>(model.page.orientation));
    // Width and height can be typed only for the custom paper. Otherwise they still show the
    // values the model holds.
    const bool custom = model.page.paper == QLatin1String("Custom");
    spnPageWidth->setEnabled(custom);
    spnPageHeight->setEnabled(custom);
    SetValue(spnPageWidth, model.page.width);
    SetValue(spnPageHeight, model.page.height);
    SetValue(spnMarginLeft, model.page.leftMargin);
    SetValue(spnMarginTop, model.page.topMargin);
    SetValue(spnMarginRight, model.page.rightMargin);
    SetValue(spnMarginBottom, model.page.bottomMargin);
}

// ------------------------------------------------------------------ band

QComboBox* DesignerProperties::EventBox(QWidget* parent, const char* name, bool band) {
    auto box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(Utf8("A função do script executada antes de imprimir"));
    const auto apply = [this, box, band] {
        if (refreshing_) return;
        const QString function = box->currentText().trimmed();
        if (band) {
            document_.ChangeBand(document_.Selection().band, Utf8("Evento"),
                                 [&](Band& b) { b.onBeforePrint = function; });
        } else {
            ChangeObjects(Utf8("Evento"), [&](ReportObject& o) { o.onBeforePrint = function; });
        }
    };
    connect(box, &QComboBox::activated, this, GuardedSlot(this, apply));
    connect(box->lineEdit(), &QLineEdit::editingFinished, this, GuardedSlot(this, apply));
    return box;
}

namespace {

// The event box with its button that opens the function in the script.
QWidget* EventRow(QWidget* parent, QComboBox* box, QToolButton*& button) {
    // The button is handed back through the reference so the caller can connect it.
    auto row = new QWidget(parent);
    auto layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box, 1);
    button = new QToolButton(row);
    button->setText(QStringLiteral("..."));
    button->setToolTip(Utf8("Editar a função no script (criada quando ainda não existe)"));
    layout->addWidget(button);
    return row;
}

}  // namespace

QWidget* DesignerProperties::BuildBandPage() {
    auto page = new QWidget;
    auto form = Form(page);
    lblBandType = new QLabel(page);
    lblBandType->setObjectName("lblBandType");
    form->addRow(lblBandType);
    edtBandName = new QLineEdit(page);
    edtBandName->setObjectName("edtBandName");
    form->addRow(Utf8("&Nome:"), edtBandName);
    spnBandHeight = MmBox(page, "spnBandHeight", 0, 2000);
    form->addRow(Utf8("&Altura:"), spnBandHeight);
    ckbBandVisible = Check(page, "ckbBandVisible", "&Visível");
    form->addRow(QString(), ckbBandVisible);
    ckbStartNewPage = Check(page, "ckbStartNewPage", "Começa uma nova &página");
    form->addRow(QString(), ckbStartNewPage);
    ckbPrintOnFirstPage = Check(page, "ckbPrintOnFirstPage", "Também na &primeira página");
    form->addRow(QString(), ckbPrintOnFirstPage);
    cmbChild = new QComboBox(page);
    cmbChild->setObjectName("cmbChild");
    cmbChild->setToolTip(Utf8("A banda impressa logo depois desta"));
    form->addRow(Utf8("Banda &filha:"), cmbChild);
    cmbDataSet = new QComboBox(page);
    cmbDataSet->setObjectName("cmbDataSet");
    // The empty first entry stands for no data set.
    cmbDataSet->addItem(QString());
    cmbDataSet->addItems(dataSets_);
    form->addRow(Utf8("&Conjunto de dados:"), cmbDataSet);
    spnRowCount = new QSpinBox(page);
    spnRowCount->setObjectName("spnRowCount");
    spnRowCount->setRange(0, 100000);
    spnRowCount->setKeyboardTracking(false);
    spnRowCount->setToolTip(Utf8("Quantas vezes a banda é impressa quando não tem conjunto de dados"));
    form->addRow(Utf8("&Linhas:"), spnRowCount);
    edtFilter = new QLineEdit(page);
    edtFilter->setObjectName("edtFilter");
    edtFilter->setToolTip(Utf8("Só os registros para os quais esta expressão é verdadeira"));
    form->addRow(Utf8("Fi&ltro:"), edtFilter);
    edtSort = new QLineEdit(page);
    edtSort->setObjectName("edtSort");
    edtSort->setToolTip(Utf8("Expressões separadas por ; que ordenam os registros"));
    form->addRow(Utf8("&Ordenação:"), edtSort);
    edtCondition = new QLineEdit(page);
    edtCondition->setObjectName("edtCondition");
    edtCondition->setToolTip(Utf8("A expressão cuja mudança começa um novo grupo"));
    form->addRow(Utf8("Con&dição:"), edtCondition);
    cmbBandEvent = EventBox(page, "cmbBandEvent", true);
    QToolButton* editEvent = nullptr;
    form->addRow(Utf8("&Evento:"), EventRow(page, cmbBandEvent, editEvent));

    // Shared by the band handlers. It skips updates made by Refresh and applies the change to the
    // selected band's index.
    const auto band = [this](const QString& text, const std::function<void(Band&)>& change, const QString& key = {}) {
        if (refreshing_) return;
        document_.ChangeBand(document_.Selection().band, text, change, key);
    };
    // Names are committed on Enter or focus loss, through RenameBand, which may refuse a name.
    connect(edtBandName, &QLineEdit::editingFinished, this, GuardedSlot(this, [this] { RenameBand(); }));
    connect(spnBandHeight, &QDoubleSpinBox::valueChanged, this, GuardedSlot(this, [=, this](double value) {
                band(Utf8("Altura da banda"), [&](Band& b) { b.height = value; }, QStringLiteral("band-height"));
            }));
    connect(ckbBandVisible, &QCheckBox::toggled, this, GuardedSlot(this, [=](bool on) {
                band(Utf8("Visível"), [&](Band& b) { b.visible = on; });
            }));
    connect(ckbStartNewPage, &QCheckBox::toggled, this, GuardedSlot(this, [=](bool on) {
                band(Utf8("Nova página"), [&](Band& b) { b.startNewPage = on; });
            }));
    connect(ckbPrintOnFirstPage, &QCheckBox::toggled, this, GuardedSlot(this, [=](bool on) {
                band(Utf8("Primeira página"), [&](Band& b) { b.printOnFirstPage = on; });
            }));
    // The child is stored by name. The empty entry clears it.
    connect(cmbChild, &QComboBox::activated, this, GuardedSlot(this, [=, this] {
                const QString child = cmbChild->currentText();
                band(Utf8("Banda filha"), [&](Band& b) { b.child = child; });
            }));
    connect(cmbDataSet, &QComboBox::activated, this, GuardedSlot(this, [=, this] {
                const QString dataSet = cmbDataSet->currentText();
                band(Utf8("Conjunto de dados"), [&](Band& b) { b.dataSet = dataSet; });
            }));
    connect(spnRowCount, &QSpinBox::valueChanged, this, GuardedSlot(this, [=](int value) {
                band(Utf8("Linhas"), [&](Band& b) { b.rowCount = value; }, QStringLiteral("rows"));
            }));
    connect(edtFilter, &QLineEdit::textEdited, this, GuardedSlot(this, [=](const QString& text) {
                band(Utf8("Filtro"), [&](Band& b) { b.filter = text; }, QStringLiteral("filter"));
            }));
    connect(edtSort, &QLineEdit::textEdited, this, GuardedSlot(this, [=](const QString& text) {
                band(Utf8("Ordenação"), [&](Band& b) { b.sort = text; }, QStringLiteral("sort"));
            }));
    connect(edtCondition, &QLineEdit::textEdited, this, GuardedSlot(this, [=](const QString& text) {
                band(Utf8("Condição"), [&](Band& b) { b.condition = text; }, QStringLiteral("condition"));
            }));
    // Emits the trimmed function name, possibly empty, together with the band's name.
    connect(editEvent, &QToolButton::clicked, this, GuardedSlot(this, [this] {
                const Band* selected = document_.SelectedBand();
                if (selected) emit eventEditRequested(cmbBandEvent->currentText().trimmed(), selected->name);
            }));
    return page;
}

void DesignerProperties::RenameBand() {
    // Nothing happens during refresh, without a selected band, or for an unchanged name.
    if (refreshing_ || !document_.SelectedBand()) return;
    const QString name = edtBandName->text().trimmed();
    if (name == document_.SelectedBand()->name) return;
    // Again runs Refresh on every way out of the rename, including when RenameBand raises Error
    // for an empty, invalid or taken name. The field then shows the band's real name while the
    // error still propagates.
    struct Again {
        DesignerProperties* self;
        ~Again() { self->Refresh(); }  // a refused name gives way to the band's own
    } again{this};
    document_.RenameBand(document_.Selection().band, name);
}

void DesignerProperties::RefreshBand(const Band& band) {
    const ReportTemplate& model = document_.Template();
    lblBandType->setText(QStringLiteral("<b>%1</b>").arg(BandCaption(band.type)));
    SetText(edtBandName, band.name);
    SetValue(spnBandHeight, band.height);
    ckbBandVisible->setChecked(band.visible);
    ckbStartNewPage->setChecked(band.startNewPage);
    ckbPrintOnFirstPage->setChecked(band.printOnFirstPage);
    // The value is always written, but only a page header lets it be changed.
    ckbPrintOnFirstPage->setEnabled(band.type == BandType::PageHeader);
    // The child choices are every other band, after an empty entry. A band can never name itself.
    QStringList names{QString()};
    for (const Band& other : model.bands)
        if (&other != &band) names << other.name;
    SetItems(cmbChild, names, band.child);
    const bool data = band.type == BandType::MasterData;
    cmbDataSet->setEnabled(data);
    SetItems(cmbDataSet, QStringList{QString()} + dataSets_, band.dataSet);
    // The row count applies only to a master data band with no data set.
    spnRowCount->setEnabled(data && band.dataSet.isEmpty());
    // Writing only on a difference keeps valueChanged, and with it a "rows" edit, from firing.
    if (spnRowCount->value() != band.rowCount) spnRowCount->setValue(band.rowCount);
    edtFilter->setEnabled(data);
    edtSort->setEnabled(data);
    SetText(edtFilter, band.filter);
    SetText(edtSort, band.sort);
    edtCondition->setEnabled(band.type == BandType::GroupHeader);
    SetText(edtCondition, band.condition);
    // The event choices are rebuilt from the script on each refresh, so newly written functions
    // appear.
    SetItems(cmbBandEvent, ScriptFunctions(model.script), band.onBeforePrint);
}

// ------------------------------------------------------------------ objects

QWidget* DesignerProperties::BuildObjectPage() {
    auto page = new QWidget;
    auto layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The common fields apply to every object type. The group boxes below are shown or hidden per
    // type by RefreshObjects.
    auto common = new QWidget(page);
    auto form = Form(common);
    lblObjectType = new QLabel(common);
    lblObjectType->setObjectName("lblObjectType");
    form->addRow(lblObjectType);
    edtObjectName = new QLineEdit(common);
    edtObjectName->setObjectName("edtObjectName");
    form->addRow(Utf8("&Nome:"), edtObjectName);
    spnLeft = MmBox(common, "spnLeft");
    spnTop = MmBox(common, "spnTop");
    spnWidth = MmBox(common, "spnWidth", 0);
    spnHeight = MmBox(common, "spnHeight", 0);
    form->addRow(Utf8("&Esquerda:"), spnLeft);
    form->addRow(Utf8("&Topo:"), spnTop);
    form->addRow(Utf8("&Largura:"), spnWidth);
    form->addRow(Utf8("&Altura:"), spnHeight);
    ckbObjectVisible = Check(common, "ckbObjectVisible", "&Visível");
    form->addRow(QString(), ckbObjectVisible);
    cmbObjectEvent = EventBox(common, "cmbObjectEvent", false);
    QToolButton* editEvent = nullptr;
    form->addRow(Utf8("E&vento:"), EventRow(common, cmbObjectEvent, editEvent));
    layout->addWidget(common);

    grpText = new QGroupBox(Utf8("Texto"), page);
    grpText->setObjectName("grpText");
    auto text = Form(grpText);
    mmoText = new QPlainTextEdit(grpText);
    mmoText->setObjectName("mmoText");
    mmoText->setTabChangesFocus(true);
    mmoText->setMaximumHeight(90);
    mmoText->setToolTip(Utf8("Texto com [expressões] entre colchetes: [dstPlano.Nome], [Page]"));
    text->addRow(mmoText);
    ckbAllowExpressions = Check(grpText, "ckbAllowExpressions", "E&xpressões entre colchetes");
    text->addRow(ckbAllowExpressions);
    // The items are format strings with empty data. The combo is editable, so any format can be
    // typed, and the empty first item means no format.
    cmbDisplayFormat = Combo(grpText, "cmbDisplayFormat",
                             {{"", QString()}, {"number:#,##0.00", QString()}, {"number:0", QString()},
                              {"date:dd/mm/yyyy", QString()}, {"date:dd/mm/yyyy hh:nn", QString()},
                              {"text:%s", QString()}});
    cmbDisplayFormat->setEditable(true);
    cmbDisplayFormat->setInsertPolicy(QComboBox::NoInsert);
    text->addRow(Utf8("&Formato:"), cmbDisplayFormat);
    btnFont = new QToolButton(grpText);
    btnFont->setObjectName("btnFont");
    btnFont->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnFont->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnFontColour = ColourButton(grpText, "btnFontColour", "Cor da fonte");
    auto fontRow = new QWidget(grpText);
    auto fontLayout = new QHBoxLayout(fontRow);
    fontLayout->setContentsMargins(0, 0, 0, 0);
    fontLayout->addWidget(btnFont, 1);
    fontLayout->addWidget(btnFontColour);
    text->addRow(Utf8("F&onte:"), fontRow);
    cmbHAlign = Combo(grpText, "cmbHAlign", {{"Esquerda", static_cast<int>(HAlign::Left)},
                                             {"Centro", static_cast<int>(HAlign::Center)},
                                             {"Direita", static_cast<int>(HAlign::Right)}});
    cmbVAlign = Combo(grpText, "cmbVAlign", {{"Topo", static_cast<int>(VAlign::Top)},
                                             {"Centro", static_cast<int>(VAlign::Center)},
                                             {"Base", static_cast<int>(VAlign::Bottom)}});
    text->addRow(Utf8("Alinhamento &horizontal:"), cmbHAlign);
    text->addRow(Utf8("Alinhamento ve&rtical:"), cmbVAlign);
    ckbWordWrap = Check(grpText, "ckbWordWrap", "&Quebra de linha");
    ckbStretch = Check(grpText, "ckbStretch", "E&sticar para caber o texto");
    text->addRow(ckbWordWrap);
    text->addRow(ckbStretch);
    layout->addWidget(grpText);

    grpFrame = new QGroupBox(Utf8("Moldura e preenchimento"), page);
    grpFrame->setObjectName("grpFrame");
    auto frame = new QGridLayout(grpFrame);
    ckbFrameLeft = Check(grpFrame, "ckbFrameLeft", "Esquerda");
    ckbFrameTop = Check(grpFrame, "ckbFrameTop", "Topo");
    ckbFrameRight = Check(grpFrame, "ckbFrameRight", "Direita");
    ckbFrameBottom = Check(grpFrame, "ckbFrameBottom", "Base");
    frame->addWidget(ckbFrameLeft, 0, 0);
    frame->addWidget(ckbFrameTop, 0, 1);
    frame->addWidget(ckbFrameRight, 1, 0);
    frame->addWidget(ckbFrameBottom, 1, 1);
    spnFrameWidth = MmBox(grpFrame, "spnFrameWidth", 0, 20);
    spnFrameWidth->setSingleStep(0.1);
    frame->addWidget(new QLabel(Utf8("Espessura:"), grpFrame), 2, 0);
    auto widthRow = new QHBoxLayout;
    widthRow->addWidget(spnFrameWidth, 1);
    btnFrameColour = ColourButton(grpFrame, "btnFrameColour", "Cor da moldura ou da linha");
    widthRow->addWidget(btnFrameColour);
    frame->addLayout(widthRow, 2, 1);
    ckbFill = Check(grpFrame, "ckbFill", "&Preenchimento");
    btnFillColour = ColourButton(grpFrame, "btnFillColour", "Cor do preenchimento");
    frame->addWidget(ckbFill, 3, 0);
    frame->addWidget(btnFillColour, 3, 1, Qt::AlignLeft);
    layout->addWidget(grpFrame);

    grpPicture = new QGroupBox(Utf8("Imagem"), page);
    grpPicture->setObjectName("grpPicture");
    auto picture = new QVBoxLayout(grpPicture);
    btnLoadPicture = new QToolButton(grpPicture);
    btnLoadPicture->setObjectName("btnLoadPicture");
    btnLoadPicture->setText(Utf8("Carregar imagem..."));
    ckbKeepAspectRatio = Check(grpPicture, "ckbKeepAspectRatio", "Manter as &proporções");
    picture->addWidget(btnLoadPicture);
    picture->addWidget(ckbKeepAspectRatio);
    layout->addWidget(grpPicture);

    // Geometry.
    const auto bounds = [this](QDoubleSpinBox* box, const char* key, void (*set)(QRectF&, double)) {
        connect(box, &QDoubleSpinBox::valueChanged, this, GuardedSlot(this, [this, box, key, set] {
                    const double value = box->value();
                    ChangeObjects(Utf8("Posição e tamanho"), [&](ReportObject& o) { set(o.bounds, value); },
                                  QLatin1String(key));
                }));
    };
    bounds(spnLeft, "left", [](QRectF& r, double v) { r.moveLeft(v); });
    bounds(spnTop, "top", [](QRectF& r, double v) { r.moveTop(v); });
    bounds(spnWidth, "width", [](QRectF& r, double v) { r.setWidth(v); });
    bounds(spnHeight, "height", [](QRectF& r, double v) { r.setHeight(v); });
    // The rename goes through RenameObject, which acts only when exactly one object is selected.
    connect(edtObjectName, &QLineEdit::editingFinished, this, GuardedSlot(this, [this] { RenameObject(); }));
    connect(ckbObjectVisible, &QCheckBox::toggled, this, GuardedSlot(this, [this](bool on) {
                ChangeObjects(Utf8("Visível"), [&](ReportObject& o) { o.visible = on; });
            }));
    // Emits the trimmed function name together with the primary object's name. Nothing happens
    // without a primary object.
    connect(editEvent, &QToolButton::clicked, this, GuardedSlot(this, [this] {
                if (const ReportObject* object = document_.PrimaryObject())
                    emit eventEditRequested(cmbObjectEvent->currentText().trimmed(), object->name);
            }));

    // Text: only texts take these.
    const auto texts = [this](const QString& caption, const std::function<void(ReportObject&)>& change,
                              const QString& key = {}) {
        ChangeObjects(caption, [&](ReportObject& o) {
            if (o.type == ObjectType::Text) change(o);
        }, key);
    };
    // Fires on each keystroke and under Refresh, whose updates the ChangeObjects member ignores.
    // The key "text" makes a typing run one step.
    connect(mmoText, &QPlainTextEdit::textChanged, this, GuardedSlot(this, [=, this] {
                const QString value = mmoText->toPlainText();
                texts(Utf8("Texto"), [&](ReportObject& o) { o.text = value; }, QStringLiteral("text"));
            }));
    connect(ckbAllowExpressions, &QCheckBox::toggled, this, GuardedSlot(this, [=](bool on) {
                texts(Utf8("Expressões"), [&](ReportObject& o) { o.allowExpressions = on; });
            }));
    // Used both for choosing an item and for typing, under one merge key, so a typed format is a
    // single undo step.
    const auto format = [=, this] {
        const QString value = cmbDisplayFormat->currentText().trimmed();
        texts(Utf8("Formato"), [&](ReportObject& o) { o.displayFormat = value; }, QStringLiteral("format"));
    };
    connect(cmbDisplayFormat, &QComboBox::activated, this, GuardedSlot(this, format));
    connect(cmbDisplayFormat->lineEdit(), &QLineEdit::textEdited, this, GuardedSlot(this, format));
    // The dialog starts from the primary object's font. The chosen font is applied to every
    // selected text.
    connect(btnFont, &QToolButton::clicked, this, GuardedSlot(this, [=, this] {
                const ReportObject* object = document_.PrimaryObject();
                if (!object) return;
                ReportFont font = object->font;
                if (!ChooseFont(font)) return;
                // The colour is the colour button's.
                texts(Utf8("Fonte"), [&](ReportObject& o) {
                    const QColor colour = o.font.color;
                    o.font = font;
                    o.font.color = colour;
                });
            }));
    // The dialog starts at the primary object's colour. A cancel returns an invalid colour and
    // changes nothing.
    connect(btnFontColour, &QToolButton::clicked, this, GuardedSlot(this, [=, this] {
                const ReportObject* object = document_.PrimaryObject();
                if (!object) return;
                const QColor colour = ChooseColour(object->font.color, Utf8("Cor da fonte"));
                if (colour.isValid()) texts(Utf8("Cor da fonte"), [&](ReportObject& o) { o.font.color = colour; });
            }));
    connect(cmbHAlign, &QComboBox::activated, this, GuardedSlot(this, [=, this] {
                const auto align = static_cast<HAlign>(cmbHAlign->currentData().toInt());
                texts(Utf8("Alinhamento"), [&](ReportObject& o) { o.hAlign = align; });
            }));
    connect(cmbVAlign, &QComboBox::activated, this, GuardedSlot(this, [=, this] {
                const auto align = static_cast<VAlign>(cmbVAlign->currentData().toInt());
                texts(Utf8("Alinhamento"), [&](ReportObject& o) { o.vAlign = align; });
            }));
    connect(ckbWordWrap, &QCheckBox::toggled, this, GuardedSlot(this, [=](bool on) {
                texts(Utf8("Quebra de linha"), [&](ReportObject& o) { o.wordWrap = on; });
            }));
    connect(ckbStretch, &QCheckBox::toggled, this, GuardedSlot(this, [=](bool on) {
                texts(Utf8("Esticar"), [&](ReportObject& o) { o.stretch = on; });
            }));

    // Frame and fill: texts and rectangles have sides and a fill; lines
    // take the width and the colour as their pen.
    const auto side = [this](QCheckBox* box, bool Frame::*field) {
        connect(box, &QCheckBox::toggled, this, GuardedSlot(this, [this, field](bool on) {
                    ChangeObjects(Utf8("Moldura"), [&](ReportObject& o) {
                        if (o.type == ObjectType::Text || o.type == ObjectType::Rectangle) o.frame.*field = on;
                    });
                }));
    };
    side(ckbFrameLeft, &Frame::left);
    side(ckbFrameTop, &Frame::top);
    side(ckbFrameRight, &Frame::right);
    side(ckbFrameBottom, &Frame::bottom);
    // Unlike the sides, the width is set on every selected type, since lines use it as their pen.
    // Steps merge under "frame-width".
    connect(spnFrameWidth, &QDoubleSpinBox::valueChanged, this, GuardedSlot(this, [this](double value) {
                ChangeObjects(Utf8("Espessura da moldura"), [&](ReportObject& o) { o.frame.width = value; },
                              QStringLiteral("frame-width"));
            }));
    connect(btnFrameColour, &QToolButton::clicked, this, GuardedSlot(this, [this] {
                const ReportObject* object = document_.PrimaryObject();
                if (!object) return;
                const QColor colour = ChooseColour(object->frame.color, Utf8("Cor da moldura"));
                if (colour.isValid())
                    ChangeObjects(Utf8("Cor da moldura"), [&](ReportObject& o) { o.frame.color = colour; });
            }));
    // An invalid QColor stands for no fill. Only texts and rectangles take it.
    const auto fill = [this](const QColor& colour) {
        ChangeObjects(Utf8("Preenchimento"), [&](ReportObject& o) {
            if (o.type == ObjectType::Text || o.type == ObjectType::Rectangle) o.fill = colour;
        });
    };
    connect(ckbFill, &QCheckBox::toggled, this, GuardedSlot(this, [=, this](bool on) {
                // This check matters here because, without it, setChecked in Refresh would open
                // the colour dialog.
                if (refreshing_) return;
                if (!on) {
                    fill(QColor());
                    return;
                }
                // Checking the box asks for a colour, starting at white. A cancelled dialog calls
                // Refresh, which unchecks the box again because the model still has no fill.
                const QColor colour = ChooseColour(QColor(Qt::white), Utf8("Cor do preenchimento"));
                if (colour.isValid()) {
                    fill(colour);
                } else {
                    Refresh();
                }
            }));
    connect(btnFillColour, &QToolButton::clicked, this, GuardedSlot(this, [=, this] {
                const ReportObject* object = document_.PrimaryObject();
                if (!object) return;
                const QColor colour = ChooseColour(object->fill, Utf8("Cor do preenchimento"));
                if (colour.isValid()) fill(colour);
            }));
    connect(btnLoadPicture, &QToolButton::clicked, this, GuardedSlot(this, [this] {
                const QByteArray data = ChoosePicture();
                if (data.isEmpty()) return;
                // The data is checked by decoding it before any change, so a non-image raises
                // Error and the model is untouched. Only Picture objects take the data.
                if (QImage::fromData(data).isNull()) throw Error("O arquivo escolhido não é uma imagem.");
                ChangeObjects(Utf8("Imagem"), [&](ReportObject& o) {
                    if (o.type == ObjectType::Picture) o.picture = data;
                });
            }));
    connect(ckbKeepAspectRatio, &QCheckBox::toggled, this, GuardedSlot(this, [this](bool on) {
                ChangeObjects(Utf8("Proporções"), [&](ReportObject& o) { o.keepAspectRatio = on; });
            }));
    return page;
}

void DesignerProperties::ChangeObjects(const QString& text, const std::function<void(ReportObject&)>& change,
                                       const QString& mergeKey) {
    // This is the single point where object edits are dropped while Refresh writes the widgets.
    if (refreshing_) return;
    document_.ChangeObjects(text, change, mergeKey);
}

void DesignerProperties::RenameObject() {
    const ReportObject* object = document_.PrimaryObject();
    // Nothing happens during refresh, without a primary object, with several objects selected, or
    // for an unchanged name.
    if (refreshing_ || !object || document_.Selection().objects.size() != 1) return;
    const QString name = edtObjectName->text().trimmed();
    if (name == object->name) return;
    // As in RenameBand, the refresh on exit puts the object's real name back after a refused name.
    struct Again {
        DesignerProperties* self;
        ~Again() { self->Refresh(); }
    } again{this};
    document_.RenameObject(document_.Selection().objects.front(), name);
}

void DesignerProperties::RefreshObjects(const ReportObject& object) {
    const size_t count = document_.Selection().objects.size();
    // kTypes is indexed by the ObjectType's integer value, so its order must follow the enum's.
    static const char* const kTypes[] = {"Texto", "Linha", "Retângulo", "Imagem"};
    QString caption = Utf8(kTypes[static_cast<int>(object.type)]);
    // With several objects selected, the fields show the primary object's values. The caption
    // gives the count and that object's name.
    if (count > 1) caption = Utf8("%1 objetos (valores de %2)").arg(count).arg(object.name);
    lblObjectType->setText(QStringLiteral("<b>%1</b>").arg(caption));
    edtObjectName->setEnabled(count == 1);
    SetText(edtObjectName, object.name);
    SetValue(spnLeft, object.bounds.left());
    SetValue(spnTop, object.bounds.top());
    SetValue(spnWidth, object.bounds.width());
    SetValue(spnHeight, object.bounds.height());
    ckbObjectVisible->setChecked(object.visible);
    SetItems(cmbObjectEvent, ScriptFunctions(document_.Template().script), object.onBeforePrint);

    const bool text = object.type == ObjectType::Text;
    grpText->setVisible(text);
    if (text) {
        SetText(mmoText, object.text);
        ckbAllowExpressions->setChecked(object.allowExpressions);
        // The edit text is written only when it differs, so a format being typed is not reset.
        if (cmbDisplayFormat->currentText() != object.displayFormat) cmbDisplayFormat->setEditText(object.displayFormat);
        btnFont->setText(FontText(object.font));
        ShowColour(btnFontColour, object.font.color);
        SetData(cmbHAlign, static_cast<int>(object.hAlign));
        SetData(cmbVAlign, static_cast<int>(object.vAlign));
        ckbWordWrap->setChecked(object.wordWrap);
        ckbStretch->setChecked(object.stretch);
    }
    const bool sides = text || object.type == ObjectType::Rectangle;
    // The frame group is hidden only for pictures. For lines, only the width and colour stay
    // visible, because the loop below hides the sides and fill for them.
    grpFrame->setVisible(object.type != ObjectType::Picture);
    for (QWidget* widget : std::initializer_list<QWidget*>{ckbFrameLeft, ckbFrameTop, ckbFrameRight, ckbFrameBottom,
                                                            ckbFill, btnFillColour})
        widget->setVisible(sides);
    ckbFrameLeft->setChecked(object.frame.left);
    ckbFrameTop->setChecked(object.frame.top);
    ckbFrameRight->setChecked(object.frame.right);
    ckbFrameBottom->setChecked(object.frame.bottom);
    SetValue(spnFrameWidth, object.frame.width);
    ShowColour(btnFrameColour, object.frame.color);
    // The fill box is checked exactly when the fill colour is valid.
    ckbFill->setChecked(object.fill.isValid());
    ShowColour(btnFillColour, object.fill);
    grpPicture->setVisible(object.type == ObjectType::Picture);
    ckbKeepAspectRatio->setChecked(object.keepAspectRatio);
}

// ------------------------------------------------------------------ refresh

void DesignerProperties::Refresh() {
    refreshing_ = true;
    // Done clears the flag on every exit, including when a refresh step throws, so later user
    // edits are never blocked.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{refreshing_};
    // The object page takes precedence over the band page. The report page shows only when neither
    // an object nor a band is selected.
    if (const ReportObject* object = document_.PrimaryObject()) {
        pages_->setCurrentIndex(2);
        RefreshObjects(*object);
    } else if (const Band* band = document_.SelectedBand()) {
        pages_->setCurrentIndex(1);
        RefreshBand(*band);
    } else {
        pages_->setCurrentIndex(0);
        RefreshReport();
    }
}

// Names are otherwise applied only on editingFinished. This lets a caller commit a name still
// being typed in the current page's name field.
void DesignerProperties::CommitPendingEdits() {
    if (pages_->currentIndex() == 1) RenameBand();
    if (pages_->currentIndex() == 2) RenameObject();
}

void DesignerProperties::EditText() {
    // This works only when the primary object is a text. It focuses the text box and puts the
    // cursor at its end.
    if (!document_.PrimaryObject() || document_.PrimaryObject()->type != ObjectType::Text) return;
    mmoText->setFocus();
    mmoText->moveCursor(QTextCursor::End);
}

}  // namespace orvel::reports
