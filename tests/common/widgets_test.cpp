/*
 * Drives the shared widgets directly: a radio group's selection, signal and grid layout, the
 * message service's question, warning and input boxes, and the dialog-building helpers. Each
 * message box or input dialog is answered by a handler passed to test::whenModal before the call
 * that opens it, since show and input return only once the box is closed. The helpers are checked
 * through the object names, parents, sizes and fonts of the widgets they create.
 */
#include "common/background.h"
#include "common/formparts.h"
#include "common/logo.h"
#include "common/radiogroup.h"
#include "tests/support/testsupport.h"
#include "common/widgetmessages.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vimago;

TEST(RadioGroupWidget, ItemsIndexAndColumns)
{
    // The group starts with no button checked, so the index is -1.
    RadioGroup rg("Wyjście", {"a", "b", "c", "d", "e"});
    std::vector<int> changed;
    QObject::connect(&rg, &RadioGroup::itemIndexChanged, [&](int i) { changed.push_back(i); });
    EXPECT_EQ(rg.itemIndex(), -1);
    EXPECT_EQ(rg.count(), 5);

    rg.setItemIndex(2);
    EXPECT_TRUE(rg.button(2)->isChecked());
    rg.button(4)->click();  // the user's choice
    EXPECT_EQ(rg.itemIndex(), 4);
    EXPECT_FALSE(rg.button(2)->isChecked());
    rg.setItemIndex(-1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(rg.button(i)->isChecked());
    rg.setItemIndex(9);  // beyond the list: none
    EXPECT_EQ(rg.itemIndex(), -1);
    // The signal fires once per actual change. Setting 9 after -1 leaves the index at -1, so no
    // fourth value is recorded.
    EXPECT_EQ(changed, std::vector<int>({2, 4, -1}));

    // Columns fill top to bottom: 5 items in 2 columns -> 3 rows.
    rg.setColumns(2);
    auto* grid = qobject_cast<QGridLayout*>(rg.layout());
    ASSERT_TRUE(grid);
    // Three rows for five items put item i at row i % 3 and column i / 3, so item 3 lands at row
    // 0, column 1.
    const int expected[5][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 5; ++i) {
        int row, col, rs, cs;
        grid->getItemPosition(grid->indexOf(rg.button(i)), &row, &col, &rs, &cs);
        EXPECT_EQ(row, expected[i][0]) << i;
        EXPECT_EQ(col, expected[i][1]) << i;
    }
    // A count below one is held at one column.
    rg.setColumns(0);
    EXPECT_EQ(rg.columns(), 1);

    rg.setItemIndex(1);
    rg.setItem(1, "B");
    // An index past the last button changes no text and no selection.
    rg.setItem(7, "ignored");
    EXPECT_EQ(rg.button(1)->text(), QString("B"));
    EXPECT_EQ(rg.itemIndex(), 1);
    // Replacing the items rebuilds the buttons. Index 1 does not exist in a one-item list, so the
    // selection falls back to -1 and only one button is left.
    rg.setItems({"only"});  // the index no longer exists
    EXPECT_EQ(rg.itemIndex(), -1);
    EXPECT_EQ(rg.findChildren<QRadioButton*>().size(), 1);
}

TEST(WidgetMessageService, ButtonsAnswersAndInput)
{
    WidgetMessages service;
    QString shownText;
    test::whenModal<QMessageBox>([&](QMessageBox& box) {
        shownText = box.text();
        EXPECT_EQ(box.icon(), QMessageBox::Question);
        box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(service.show(MsgKind::Confirmation, "T", "one\r\ntwo", MsgButtons::YesNo),
              MsgResult::No);
    // The CRLF pair in the message reaches the box as a single newline.
    EXPECT_EQ(shownText, QString("one\ntwo"));

    // Rejecting the box answers Cancel.
    test::whenModal<QMessageBox>([](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(service.show(MsgKind::Warning, "T", "x", MsgButtons::OkCancel), MsgResult::Cancel);

    // Enter on a box whose default is No answers No; a plain box has no icon.
    test::whenModal<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::NoIcon);
        ASSERT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&box, &enter);
    });
    EXPECT_EQ(service.show(MsgKind::Plain, "T", "x", MsgButtons::YesNoDefaultNo), MsgResult::No);

    test::whenModal<QInputDialog>([](QInputDialog& d) {
        // The true last argument asks for masked entry.
        EXPECT_EQ(d.textEchoMode(), QLineEdit::Password);
        d.setTextValue("secret");
        d.accept();
    });
    EXPECT_EQ(service.input("Hasło", "Podaj hasło", "", true), std::optional<QString>("secret"));

    test::whenModal<QInputDialog>([](QInputDialog& d) { d.reject(); });
    // A rejected dialog returns nullopt, not the initial text.
    EXPECT_EQ(service.input("T", "P", "initial", false), std::nullopt);
}

TEST(DialogParts, HeaderColumnGroundLabelsAndPasswordBox)
{
    QDialog dialog(nullptr, kFixedDialogFlags);
    const HeaderedColumn layout = MakeHeaderedColumn(&dialog, 48);
    ASSERT_EQ(dialog.layout(), layout.column);
    // The column has no margins or spacing, and the header strip is its only item, with its height
    // fixed at 48.
    EXPECT_EQ(layout.column->contentsMargins(), QMargins());
    EXPECT_EQ(layout.column->spacing(), 0);
    ASSERT_EQ(layout.column->count(), 1);
    EXPECT_EQ(layout.column->itemAt(0)->widget(), layout.strip);
    EXPECT_EQ(layout.strip->objectName(), "bgTop");
    EXPECT_EQ(layout.strip->minimumHeight(), 48);
    EXPECT_EQ(layout.strip->maximumHeight(), 48);
    EXPECT_EQ(layout.logo->objectName(), "imgLogo");
    EXPECT_EQ(layout.logo->parent(), layout.strip);
    EXPECT_FALSE(layout.logo->pixmap().isNull());

    TBackground* ground = MakeDialogGround(&dialog, "bgMain");
    EXPECT_EQ(ground->objectName(), "bgMain");
    EXPECT_EQ(ground->parent(), &dialog);

    for (const bool bold : {false, true}) {
        QLabel* label = GroundLabel("Papier", "lblPaper", ground, bold);
        EXPECT_EQ(label->objectName(), "lblPaper");
        EXPECT_EQ(label->text(), "Papier");
        EXPECT_TRUE(label->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_EQ(label->font().bold(), bold);
    }
    // With a null object name, the label's object name stays empty.
    EXPECT_EQ(GroundLabel("R", nullptr, ground)->objectName(), QString());

    QLineEdit* password = PasswordEdit(ground, "ePassword");
    EXPECT_EQ(password->objectName(), "ePassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);

    dialog.resize(301, 120);
    // The dialog's frame centre must equal the centre of the primary screen's available area.
    CentreOnScreen(&dialog);
    EXPECT_EQ(dialog.frameGeometry().center(),
              QGuiApplication::primaryScreen()->availableGeometry().center());
}
