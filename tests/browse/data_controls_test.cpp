/*
 * Tests for the data-aware controls DBEdit, DBMemo, DBCheckBox, DBRadioGroup and DBText, together
 * with the helpers that turn the chart's edit mask into a Qt input mask and strip a masked display
 * back to digits. Each test binds a control to the company's dtsPlano and a field name, then moves
 * the cursor with Select or types into the control. It then checks the control's text against the
 * field and the table's state, Edit or Browse.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include "browse/data_controls.h"
#include "common/browse_fixture.h"

using namespace orvel;
using namespace orvel::browse;
using orvel::testing::BrowseCompany;

// Each mask's '9' becomes Qt's optional digit '0' and the blank spec ";0" becomes ";_". A leading
// '!' is dropped and its '0' digits become Qt's required digit '9'. An empty mask stays empty.
TEST(DataControls, EditMasksBecomeQtInputMasks) {
    struct Case {
        std::string mask;
        QString qt;
    };
    const Case cases[] = {
        {"9.9.99;0", "0.0.00;_"},
        {"9.9.9.9.9.9.99.9.9.9.99.9999;0", "0.0.0.0.0.0.00.0.0.0.00.0000;_"},
        {"!000.000.000-00;0", "999.999.999-99;_"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QtInputMask(c.mask), c.qt) << c.mask;
}

// Separators and blanks are removed. A blank between two typed digits becomes a space instead of
// closing the gap.
TEST(DataControls, MaskedTextGivesThePlainDigits) {
    struct Case {
        QString display;
        std::string digits;
    };
    const Case cases[] = {
        {"3.1.1.2.05._._", "311205"},
        {"3._._._.__._._", "3"},
        {"_._._._.__._._", ""},
        {"3._.1._.__._._", "3 1"},  // a gap stays a gap, for the validation to refuse
    };
    for (const Case& c : cases) EXPECT_EQ(UnmaskedText("9.9.9.9.99.9.9;0", c.display), c.digits) << c.display.toStdString();
}

// Unfocused, the edit shows the masked text with no input mask. The mask is set only when the edit
// takes the focus.
TEST(DataControls, EditShowsTheMaskedClassificationAndHandsThePlainDigits) {
    BrowseCompany company;
    DBEdit edit;
    edit.SetDataSource(&company.dtsPlano);
    edit.SetDataField("Classificacao");
    company.Select("311205");
    EXPECT_EQ(edit.text(), "3.1.1.2.05");
    EXPECT_EQ(edit.inputMask(), "");

    // Typing goes through the mask, and the field receives the digits.
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(edit.hasFocus());
    EXPECT_EQ(edit.inputMask(), "0.0.0.0.00.0.0;_");
    EXPECT_EQ(edit.displayText(), "3.1.1.2.05._._");
    edit.selectAll();
    // Typing over the selection puts the table in Edit. The display keeps the mask's empty slots,
    // and the post writes only the digits "41".
    QTest::keyClicks(&edit, "41");
    EXPECT_EQ(company.store.tblPlano.State(), store::DataSetState::Edit);
    EXPECT_EQ(edit.displayText(), "4.1._._.__._._");
    company.store.tblPlano.Post();
    EXPECT_EQ(company.store.tblPlanoClassificacao->AsString(), "41");
    edit.clearFocus();
    QApplication::processEvents();
    // Once the focus leaves, the mask is dropped and the trailing empty groups go with it.
    EXPECT_EQ(edit.text(), "4.1");
}

TEST(DataControls, TypingIntoAReadOnlyOrUnboundEditChangesNothing) {
    BrowseCompany company;
    DBEdit edit;
    edit.SetDataSource(&company.dtsPlano);
    edit.SetDataField("Nome");
    edit.setReadOnly(true);
    edit.show();
    edit.setFocus();
    // A read-only edit leaves the table in Browse and keeps the field text. An unbound edit takes
    // no typing at all.
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(company.store.tblPlano.State(), store::DataSetState::Browse);
    EXPECT_EQ(edit.text(), "Receitas");

    DBEdit unbound;
    unbound.show();
    QTest::keyClicks(&unbound, "x");
    EXPECT_EQ(unbound.text(), "");
}

TEST(DataControls, EscapeDropsTheTypedTextAndCancelShowsTheFieldAgain) {
    BrowseCompany company;
    DBEdit edit;
    edit.SetDataSource(&company.dtsPlano);
    edit.SetDataField("Nome");
    edit.show();
    edit.setFocus();
    edit.end(false);
    QTest::keyClicks(&edit, " novas");
    EXPECT_EQ(edit.text(), "Receitas novas");
    // Cancel on the table discards the typed suffix, and the edit shows the stored name again.
    company.store.tblPlano.Cancel();
    EXPECT_EQ(edit.text(), "Receitas");
    EXPECT_EQ(company.store.tblPlanoNome->AsString(), "Receitas");
}

// A person loses no typed text to the post: the editor of a text field stops
// at the field's size, and the classification editor at its mask.
TEST(DataControls, EditStopsAtTheSizeOfItsTextField) {
    BrowseCompany company;
    DBEdit edit;
    edit.SetDataSource(&company.dtsPlano);
    edit.SetDataField("Nome");
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    edit.selectAll();
    // 120 characters are typed into a 100-character field. The edit stops at 100, and all 100
    // reach the field on post.
    QTest::keyClicks(&edit, QString(120, QLatin1Char('x')));
    EXPECT_EQ(edit.text().size(), 100);
    company.store.tblPlano.Post();
    EXPECT_EQ(company.store.tblPlanoNome->AsString(), std::string(100, 'x'));

    edit.SetDataField("Classificacao");
    edit.selectAll();
    // The mask has eight digit slots (1+1+1+1+2+1+1), so the ninth typed digit is lost.
    QTest::keyClicks(&edit, "123456789");
    EXPECT_EQ(UnmaskedText("9.9.9.9.99.9.9;0", edit.displayText()), "12345678");
}

TEST(DataControls, MemoFollowsTheRecordAndWritesItsTextOnPost) {
    BrowseCompany company;
    DBMemo memo;
    memo.SetDataSource(&company.dtsPlano);
    memo.SetDataField("Funcao");
    // Account 312 has a Funcao text and account 3 has none, so the memo empties when the cursor
    // moves. Typing then puts the table in editing.
    company.Select("312");
    EXPECT_EQ(memo.toPlainText(), "Função da zeladoria");
    company.Select("3");
    EXPECT_EQ(memo.toPlainText(), "");
    memo.show();
    memo.setFocus();
    QTest::keyClicks(&memo, "Nova");
    EXPECT_TRUE(company.store.tblPlano.Editing());
    company.store.tblPlano.Post();
    EXPECT_EQ(company.store.tblPlanoFuncao->AsString(), "Nova");
}

TEST(DataControls, CheckBoxTicksByTheBooleanAndWritesItWhenClicked) {
    BrowseCompany company;
    DBCheckBox check("Analítica");
    check.SetDataSource(&company.dtsPlano);
    check.SetDataField("Analitica");
    // 311205 is analytic and 311 is not. A click writes true and starts editing, and Cancel brings
    // back the stored false.
    company.Select("311205");
    EXPECT_TRUE(check.isChecked());
    company.Select("311");
    EXPECT_FALSE(check.isChecked());
    check.click();
    EXPECT_TRUE(company.store.tblPlano.Editing());
    EXPECT_TRUE(company.store.tblPlanoAnalitica->AsBoolean());
    company.store.tblPlano.Cancel();
    EXPECT_FALSE(check.isChecked());

    // Read-only, a click changes neither the box nor the table.
    check.SetReadOnly(true);
    check.click();
    EXPECT_FALSE(check.isChecked());
    EXPECT_FALSE(company.store.tblPlano.Editing());
}

TEST(DataControls, CheckBoxOnATextFieldComparesItsValueTexts) {
    BrowseCompany company;
    DBCheckBox check("Natureza devedora");
    // The checked value holds alternatives separated by ";". The stored "D" matches "d" because
    // the comparison ignores case, and a click writes the unchecked value "C".
    check.SetValueChecked("d;x");
    check.SetValueUnchecked("C");
    check.SetDataSource(&company.dtsPlano);
    check.SetDataField("Natureza");
    EXPECT_TRUE(check.isChecked());  // "D", compared without case
    check.click();
    EXPECT_EQ(company.store.tblPlanoNatureza->AsString(), "C");
}

TEST(DataControls, RadioGroupChecksTheItemOfTheValueAndWritesTheChosenOne) {
    BrowseCompany company;
    DBRadioGroup group("Natureza");
    // Captions and stored values are paired by position: "D" selects item 0 and "C" item 1.
    group.SetItems({"Devedora", "Credora"}, {"D", "C"});
    group.SetDataSource(&company.dtsPlano);
    group.SetDataField("Natureza");
    group.show();
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_TRUE(group.Button(0)->isChecked());
    // A click writes the chosen value at once, and Cancel moves the group back to the stored
    // value.
    QTest::mouseClick(group.Button(1), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_FALSE(group.Button(0)->isChecked());
    EXPECT_EQ(company.store.tblPlanoNatureza->AsString(), "C");
    company.store.tblPlano.Cancel();
    EXPECT_EQ(group.ItemIndex(), 0);

    group.SetReadOnly(true);
    QTest::mouseClick(group.Button(1), Qt::LeftButton);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_FALSE(company.store.tblPlano.Editing());
}

TEST(DataControls, TextShowsTheDisplayTextOfItsField) {
    BrowseCompany company;
    DBText text;
    text.SetDataSource(&company.dtsPlano);
    text.SetDataField("Sintetica");
    company.store.tblPlano.Edit();
    // The text shows the field's display text, here 3112 put through the mask.
    company.store.tblPlanoSintetica->SetAsString("3112");
    EXPECT_EQ(text.text(), "3.1.1.2");
}

TEST(DataControls, AControlLetGoOfItsSourceShowsNothing) {
    BrowseCompany company;
    DBEdit edit;
    edit.SetDataSource(&company.dtsPlano);
    edit.SetDataField("Nome");
    EXPECT_EQ(edit.text(), "Receitas");
    // Unbinding clears the shown text.
    edit.SetDataSource(nullptr);
    EXPECT_EQ(edit.text(), "");
}
