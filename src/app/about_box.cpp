/*
 * Builds the modal about dialog: a bold, enlarged product label, the version text, a wrapped
 * description and a clickable mail link, stacked over a single OK button. The layout's fixed-size
 * constraint makes the dialog take exactly the size its contents need. ShowAboutBox runs it
 * modally on the stack, so it is destroyed once the user closes it.
 */
#include "app/about_box.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QLabel>
#include <QVBoxLayout>

#include "app/ui_helpers.h"
#include "util/version.h"

namespace orvel::app {

namespace {
const char* const kDescription =
    "Consulta e manutenção de planos de contas de operadoras de planos de saúde, com o plano "
    "padrão da ANS e os comentários da ANS, da Dodoza Brasil e da Vurarezev: inclusão e "
    "alteração de contas, importação, exportação, relatórios e cópias de segurança.";
const char* const kContactLink = "<a href=\"mailto:suporte@lorvantix.example\">Lorvantix - suporte@lorvantix.example</a>";
}  // namespace

TDlgSobre::TDlgSobre(QWidget* parent) : QDialog(parent) {
    setObjectName("DlgSobre");
    setWindowTitle(QStringLiteral("Sobre o %1").arg(ApplicationTitle()));

    auto product = new QLabel(QStringLiteral("Orvel"), this);
    product->setObjectName("lblProduto");
    QFont big = product->font();
    // The name is 1.8 times the inherited point size, so it scales with the system font instead of
    // using a fixed size.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    product->setFont(big);

    auto version = new QLabel(QString::fromUtf8("Versão %1").arg(QString::fromStdString(GetVersionText(""))), this);
    version->setObjectName("lblVersao");

    auto description = new QLabel(QString::fromUtf8(kDescription), this);
    description->setObjectName("lblDescricao");
    description->setWordWrap(true);
    description->setFixedWidth(380);  // a fixed width lets the wrapped text take its full height

    auto contact = new QLabel(QString::fromUtf8(kContactLink), this);
    contact->setObjectName("lblContato");
    contact->setTextFormat(Qt::RichText);
    contact->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // A click on the link opens the mail address with the desktop's default handler instead of
    // only emitting linkActivated.
    contact->setOpenExternalLinks(true);

    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addWidget(product);
    layout->addWidget(version);
    layout->addSpacing(8);
    layout->addWidget(description);
    layout->addSpacing(8);
    layout->addWidget(contact);
    layout->addWidget(buttons);
    // The user cannot resize the dialog, and it follows its contents' size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget* parent) {
    TDlgSobre box(parent);
    box.exec();
}

}  // namespace orvel::app
