/*
 * Tests the password dialog and the module functions around it. ShowPasswordDialog makes a
 * TPasswordDlg through a replaceable factory when none is kept, shows it modally under an arrow
 * cursor, and returns whether it was confirmed. PasswordDlg() gives the kept instance, so the
 * caller can read the typed text, and FreePasswordDialog releases it. Texts come from the language
 * file named by a replaceable source. TearDown frees the dialog and resets the factory, the name
 * source and the language file, so no test leaves state for the next.
 */
#include "capture/dialogs/passworddialog.h"
#include "common/background.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace vimago;

namespace {

using test::kLanguages;
using test::key;
using test::type;

// Runs `answer` on the modal dialog once it is up, then shows it through ShowPasswordDialog.
bool answerWith(const std::function<void(TPasswordDlg&)>& answer)
{
    // BlankCursor means no override was seen; the check expects the arrow override while the
    // dialog is modal.
    Qt::CursorShape shownWith = Qt::BlankCursor;
    // whenModal runs the lambda once the dialog is up and modal; the lambda records the cursor,
    // then answers.
    test::whenModal<TPasswordDlg>([&](TPasswordDlg& dlg) {
        if (QApplication::overrideCursor())
            shownWith = QApplication::overrideCursor()->shape();
        answer(dlg);
    });
    const bool result = ShowPasswordDialog();
    EXPECT_EQ(shownWith, Qt::ArrowCursor);
    return result;
}

class PasswordDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        FreePasswordDialog();
        setPasswordDialogFactory(nullptr);
        setLanguageFileNameSource(nullptr);
        OpenLanguageFile(QString());
    }
    RecordingMessages shown;
    ScopedMessageService service{&shown};
};

}  // namespace

TEST_F(PasswordDialog, WindowDefinition)
{
    TPasswordDlg dlg;
    EXPECT_EQ(dlg.objectName(), "PasswordDlg");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Formatka ustawień - hasło"));
    EXPECT_EQ(dlg.lblPassword->text(), QStringLiteral("Podaj hasło"));
    EXPECT_EQ(dlg.btnOK->text(), "OK");
    EXPECT_EQ(dlg.btnCancel->text(), "Anuluj");
    EXPECT_TRUE(dlg.btnOK->isDefault());
    EXPECT_FALSE(dlg.btnCancel->isDefault());
    // Each listed child must be findable by its object name.
    for (const char* name : {"ePassword", "lblPassword", "btnOK", "btnCancel", "bgTop",
                             "bgBottom", "imgLogo"}) {
        EXPECT_TRUE(dlg.findChild<QWidget*>(name)) << name;
    }
    // Typed characters are hidden behind "*".
    EXPECT_EQ(dlg.ePassword->echoMode(), QLineEdit::Password);
    QStyleOptionFrame option;
    option.initFrom(dlg.ePassword);
    // The frame style decides the mask character; it must be '*'.
    EXPECT_EQ(dlg.ePassword->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &option,
                                                dlg.ePassword),
              '*');
    // Two line gradients, and a logo.
    const auto backgrounds = dlg.findChildren<TBackground*>();
    ASSERT_EQ(backgrounds.size(), 2);
    for (const TBackground* b : backgrounds) {
        EXPECT_EQ(b->BackObj().BackStyle(), bgGradient);
        EXPECT_EQ(b->BackObj().Gradient().GradientStyle(), gsLine);
    }
    EXPECT_FALSE(dlg.imgLogo->pixmap().isNull());
    // A dialog border: its size is fixed.
    dlg.show();
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    // Focus is checked only when the window is active, since focus follows activation.
    EXPECT_TRUE(dlg.ePassword->hasFocus() || !dlg.isActiveWindow());
}

// Enter and OK confirm; Escape, Cancel and closing the window cancel.
TEST_F(PasswordDialog, Answers)
{
    const struct {
        const char* what;
        std::function<void(TPasswordDlg&)> answer;
        bool result;
    } cases[] = {
        {"Enter", [](TPasswordDlg& d) { key(d.ePassword, Qt::Key_Return); }, true},
        {"OK", [](TPasswordDlg& d) { d.btnOK->click(); }, true},
        {"Escape", [](TPasswordDlg& d) { key(d.ePassword, Qt::Key_Escape); }, false},
        {"Cancel", [](TPasswordDlg& d) { d.btnCancel->click(); }, false},
        {"close", [](TPasswordDlg& d) { d.close(); }, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(answerWith(c.answer), c.result) << c.what;
        // The override cursor is removed again after each answer.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        // FreePasswordDialog returns true and leaves no kept instance.
        EXPECT_TRUE(FreePasswordDialog()) << c.what;
        EXPECT_EQ(PasswordDlg(), nullptr) << c.what;
    }
    EXPECT_TRUE(shown.shown.empty());
}

TEST_F(PasswordDialog, TheCallerReadsTheTypedTextAndAShowingWithoutFreeingKeepsIt)
{
    EXPECT_TRUE(answerWith([](TPasswordDlg& d) {
        EXPECT_TRUE(d.ePassword->text().isEmpty());
        type(d.ePassword, QStringLiteral("tajne hasło"));
        key(d.ePassword, Qt::Key_Return);
    }));
    // The dialog outlives the showing, so the caller can read the typed text afterwards.
    ASSERT_NE(PasswordDlg(), nullptr);
    EXPECT_EQ(PasswordDlg()->ePassword->text(), QStringLiteral("tajne hasło"));
    TPasswordDlg* first = PasswordDlg();
    // Showing again without freeing reuses the same instance; the text is still there, and
    // cancelling does not clear it.
    EXPECT_FALSE(answerWith([](TPasswordDlg& d) {
        EXPECT_EQ(d.ePassword->text(), QStringLiteral("tajne hasło"));
        key(d.ePassword, Qt::Key_Escape);
    }));
    EXPECT_EQ(PasswordDlg(), first);
    EXPECT_TRUE(FreePasswordDialog());
    // Freeing when nothing is kept still returns true.
    EXPECT_TRUE(FreePasswordDialog());
    // A new dialog starts empty.
    EXPECT_TRUE(answerWith([](TPasswordDlg& d) {
        EXPECT_TRUE(d.ePassword->text().isEmpty());
        d.btnOK->click();
    }));
}

// The texts come from the language file in use at every showing; its message keys name the
// failure to open the dialog.
TEST_F(PasswordDialog, LanguageFile)
{
    test::ProgramFolder folder({"English.ini", "French.ini"});
    QString language = QStringLiteral("English.ini");
    // The source is read at each showing, so changing `language` switches the texts.
    setLanguageFileNameSource([&] { return language; });
    EXPECT_TRUE(answerWith([](TPasswordDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Settings form - password");
        EXPECT_EQ(d.lblPassword->text(), "Enter password");
        EXPECT_EQ(d.btnCancel->text(), "Cancel");
        d.btnOK->click();
    }));
    // Showing also opens the named language file as the current one.
    ASSERT_TRUE(CurrentLanguageFile());
    EXPECT_TRUE(CurrentLanguageFile()->path().endsWith("English.ini"));
    FreePasswordDialog();

    language = QStringLiteral("French.ini");
    // A factory that throws makes ShowPasswordDialog return false and report one error with an OK
    // button. No cursor override or kept instance is left behind.
    setPasswordDialogFactory([]() -> std::unique_ptr<TPasswordDlg> {
        throw std::runtime_error("no window");
    });
    // The French file is opened directly, so the failure text comes from it.
    OpenLanguageFile(language);
    EXPECT_FALSE(ShowPasswordDialog());
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(shown.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(shown.shown[0].text,
              QStringLiteral("Impossible d'ouvrir la fenêtre de l'utilisateur et du mot de "
                             "passe !"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(PasswordDlg(), nullptr);
}

TEST_F(PasswordDialog, FailureToOpenInPolish)
{
    // A throwing factory and one returning a null pointer end the same way: false and the built-in
    // Polish failure text.
    for (const PasswordDialogFactory& f :
         {PasswordDialogFactory([]() -> std::unique_ptr<TPasswordDlg> {
              throw std::runtime_error("no window");
          }),
          PasswordDialogFactory([] { return std::unique_ptr<TPasswordDlg>(); })}) {
        shown.shown.clear();
        setPasswordDialogFactory(f);
        // The caller's own CrossCursor override must still be on top after the failed showing.
        QApplication::setOverrideCursor(Qt::CrossCursor);
        EXPECT_FALSE(ShowPasswordDialog());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();
        ASSERT_EQ(shown.texts(),
                  QStringList{QStringLiteral("Niepowodzenie przy otwarciu formularza z pytaniem "
                                             "o użytkownika i hasło!")});
        EXPECT_TRUE(FreePasswordDialog());
    }
}

// Every language file carries the dialog's section; each key names one of its components.
TEST(PasswordDialogTexts, LanguageFileSections)
{
    TPasswordDlg dlg;
    for (const char* file : kLanguages) {
        // Each language file's PasswordDlg section has exactly 4 keys, each prefixed with the
        // dialog name. A three-part key names a child that must exist in the dialog, and every
        // value is non-empty.
        const IniDocument ini = IniDocument::load(test::sourceDataFile(file));
        const QStringList keys = ini.keys("PasswordDlg");
        EXPECT_EQ(keys.size(), 4) << file;
        for (const QString& key : keys) {
            const QStringList parts = key.split('.');
            ASSERT_GE(parts.size(), 2) << file;
            EXPECT_EQ(parts[0], "PasswordDlg") << file;
            if (parts.size() == 3) {
                EXPECT_TRUE(dlg.findChild<QObject*>(parts[1])) << file << " " << key.toStdString();
            }
            EXPECT_FALSE(ini.value("PasswordDlg", key)->isEmpty()) << file;
        }
    }
    // The Polish file's texts equal the built-in texts the dialog shows with no language file.
    const IniDocument polish = IniDocument::load(test::sourceDataFile("Polish.ini"));
    EXPECT_EQ(polish.value("PasswordDlg", "PasswordDlg.Caption"), dlg.windowTitle());
    EXPECT_EQ(polish.value("PasswordDlg", "PasswordDlg.lblPassword.Caption"),
              dlg.lblPassword->text());
}
