/*
 * Checks that the about dialog shows the product name, a version label ending in the running
 * program's version text, a non-empty description and a contact label with a mail link that opens
 * in an outside program. The test registry macro registers the test.
 */
#include <QLabel>
#include <QTest>

#include "app/about_box.h"
#include "common/qtest_registry.h"
#include "util/version.h"

class AboutBoxTest : public QObject {
    Q_OBJECT
private slots:
    void ShowsNameVersionAndContact() {
        orvel::app::TDlgSobre box;
        QCOMPARE(box.findChild<QLabel*>("lblProduto")->text(), QString("Orvel"));
        QVERIFY(box.findChild<QLabel*>("lblVersao")->text().endsWith(QString::fromStdString(orvel::GetVersionText(""))));
        QVERIFY(!box.findChild<QLabel*>("lblDescricao")->text().isEmpty());
        auto contact = box.findChild<QLabel*>("lblContato");
        QVERIFY(contact->text().contains("href=\"mailto:"));
        QVERIFY(contact->openExternalLinks());
    }
};

ORVEL_REGISTER_QTEST(AboutBoxTest);
#include "about_box_test.moc"
