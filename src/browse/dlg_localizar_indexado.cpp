/*
 * Provides the search along the table's current index and a jump to a synthetic account.
 * RunIndexedSearch passes the classification edit mask only when the table is ordered by one of
 * the two classification indexes, then Prepare labels the dialog from the index name. Each
 * Procurar click reads SearchText and asks the table for the nearest key, turning a conversion
 * error into a hint to type a number. JumpToSynthetic changes to the Classificacao order for a
 * FindKey, and RestoreOrder puts the previous order back on every exit.
 */
#include "browse/dlg_localizar_indexado.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "browse/data_controls.h"
#include "browse/error_boundary.h"
#include "store/dataset.h"
#include "store/schemas.h"
#include "util/errors.h"
#include "util/userinterface.h"

namespace orvel::browse {

// ---------------------------------------------------------------------------

TDlgLocalizarIndexado::TDlgLocalizarIndexado(store::DataSet& table, const std::string& editMask, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), table_(table) {
    setObjectName(QStringLiteral("DlgLocalizarIndexado"));
    setWindowTitle(QStringLiteral("Localizar"));
    setSizeGripEnabled(true);

    Etiqueta = new QLabel(QStringLiteral("Índice usado na localização:"), this);
    Etiqueta->setObjectName(QStringLiteral("Etiqueta"));
    QFont bold = Etiqueta->font();
    bold.setBold(true);
    Etiqueta->setFont(bold);
    Texto = new QLineEdit(this);
    Texto->setObjectName(QStringLiteral("Texto"));
    Etiqueta->setBuddy(Texto);
    BotProcurar = new QPushButton(QStringLiteral("&Procurar"), this);
    BotProcurar->setObjectName(QStringLiteral("BotProcurar"));
    BotProcurar->setDefault(true);
    BotFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    BotFechar->setObjectName(QStringLiteral("BotFechar"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BotProcurar);
    buttons->addWidget(BotFechar);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Etiqueta);
    layout->addWidget(Texto);
    layout->addLayout(buttons);

    connect(BotProcurar, &QPushButton::clicked, this, GuardedSlot(this, [this] { BotProcurarClick(); }));
    connect(BotFechar, &QPushButton::clicked, this, &QDialog::reject);
    SetEditMask(editMask);
    Texto->setFocus();
}

void TDlgLocalizarIndexado::SetEditMask(const std::string& editMask) {
    editMask_ = editMask;
    // QtInputMask converts the mask for Qt, while editMask_ keeps the original form that
    // SearchText reads.
    Texto->setInputMask(QtInputMask(editMask));
}

void TDlgLocalizarIndexado::Prepare() {
    QString description = QString::fromStdString(table_.IndexName());
    // An unnamed or primary-key index shows DefaultDescription, which must be set before Prepare.
    // A leading "por " is dropped, so "por Código" shows as "Código:".
    if (description.isEmpty() || description == QLatin1String("PrimaryKey")) description = DefaultDescription;
    if (description.startsWith(QLatin1String("por "))) description.remove(0, 4);
    Etiqueta->setText(description + ':');
    // A date mask is given only when no mask was passed in.
    if (description.contains(QLatin1String("Data")) && editMask_.empty()) SetEditMask("00/00/0099;1");
}

std::string TDlgLocalizarIndexado::SearchText() const {
    if (editMask_.empty()) return Texto->text().toStdString();
    const std::string typed = UnmaskedText(editMask_, Texto->displayText());
    const size_t semicolon = editMask_.find(';');
    // The suffix after ';' decides whether literals belong to the search text: no suffix, or any
    // suffix but ";0", keeps them and searches Qt's text; ";0" searches only the unmasked
    // characters.
    const bool keepsLiterals = semicolon == std::string::npos || editMask_.compare(semicolon, 2, ";0") != 0;
    // Qt's text of a masked edit is the literals and the characters typed.
    if (!typed.empty() && keepsLiterals) return Texto->text().toStdString();
    return typed;
}

void TDlgLocalizarIndexado::SelectText() {
    Texto->setFocus();
    Texto->selectAll();
}

void TDlgLocalizarIndexado::BotProcurarClick() {
    // Whatever happens, the text is ready to be typed over for the next search.
    struct Reselect {
        TDlgLocalizarIndexado* dialog;
        ~Reselect() { dialog->SelectText(); }
    } reselect{this};
    const std::string text = SearchText();
    // Reselect still runs when this error is raised.
    if (text.empty()) throw Error("Texto a localizar não informado!");
    try {
        // One key value for the index. EConvertError from a value the index cannot take is raised
        // again as a message asking for a number.
        table_.FindNearest({store::Value{text}});
    } catch (const EConvertError&) {
        throw Error("A procura será feita na ordem escolhida. Tente entrar com um número! ");
    }
}

void RunIndexedSearch(store::DataSet& table, const std::string& classificationEditMask, QWidget* parent) {
    std::unique_ptr<TDlgLocalizarIndexado> dialog;
    {
        // The busy cursor covers only construction and is gone before exec shows the dialog.
        BusyCursor busy;
        const std::string& index = table.IndexName();
        const bool classificationOrder = index == store::kIndexClassificacao || index == store::kIndexUltimoNivel;
        dialog = std::make_unique<TDlgLocalizarIndexado>(table, classificationOrder ? classificationEditMask : "",
                                                         parent);
        // Must be set before Prepare, which uses it for an unnamed or primary-key index.
        dialog->DefaultDescription = QStringLiteral("por Código");
    }
    dialog->Prepare();
    dialog->exec();
}

void JumpToSynthetic(store::DataSet& table, const store::Field& sintetica) {
    const std::string wanted = sintetica.AsString();
    table.DisableControls();
    // The copies are declared before RestoreOrder, which holds references to them, so they outlive
    // it.
    const std::string indexName = table.IndexName();
    const std::string indexFields = table.IndexFieldNames();
    struct RestoreOrder {
        store::DataSet& table;
        const std::string& name;
        const std::string& fields;
        ~RestoreOrder() {
            // An order set by field names is restored by them; otherwise the index name is
            // restored.
            if (!fields.empty())
                table.SetIndexFieldNames(fields);
            else
                table.SetIndexName(name);
            table.EnableControls();
        }
    } restore{table, indexName, indexFields};
    // Even on this return RestoreOrder restores the order and re-enables the controls.
    if (wanted.empty()) return;  // a first-level account has none
    table.SetIndexFieldNames("Classificacao");
    table.FindKey({store::Value{wanted}});
}

}  // namespace orvel::browse
