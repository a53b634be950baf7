/*
 * Builds the settings password dialog and keeps one instance of it in a file-level guarded pointer
 * from ShowPasswordDialog until FreePasswordDialog or the application's end. ShowPasswordDialog
 * makes the dialog on first use, through an installed factory when there is one, ties its deletion
 * to aboutToQuit, and runs it modally under a wait cursor that turns into the arrow while the
 * dialog waits for input. Each showing re-reads the language file named by the installed source,
 * or the one currently open, then fits and centres the window.
 */
#include "capture/dialogs/passworddialog.h"

#include "common/background.h"
#include "common/formparts.h"
#include "common/logo.h"
#include "common/langfile.h"
#include "platform/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace vimago {
namespace {

// A plain pointer, not a static owner: a dialog still there at the very end must not be
// destroyed after the application object. Normal ends free it on aboutToQuit.
QPointer<TPasswordDlg>& dialog()
{
    // A QPointer clears itself when the dialog is deleted, so this never points at a destroyed
    // dialog.
    static QPointer<TPasswordDlg> d;
    return d;
}

void destroyDialog()
{
    // Deleting null does nothing, so freeing when there is no dialog is allowed.
    delete dialog().data();
    dialog().clear();
}

std::function<QString()>& languageSource()
{
    // Empty until setLanguageFileNameSource installs one.
    static std::function<QString()> source;
    return source;
}

PasswordDialogFactory& factory()
{
    static PasswordDialogFactory f;
    return f;
}

QString passwordLanguageFile()
{
    // An empty source falls back to the language file currently open.
    if (languageSource())
        return languageSource()();
    return CurrentLanguageFileName();
}

}  // namespace

TPasswordDlg::TPasswordDlg(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Formatka ustawień - hasło"));
    setModal(true);

    const HeaderedColumn layout = MakeHeaderedColumn(this, 48);
    QVBoxLayout* column = layout.column;
    // The window's size follows its contents, which matters after translation changes the texts.
    column->setSizeConstraint(QLayout::SetFixedSize);
    bgTop = layout.strip;
    imgLogo = layout.logo;
    // Both halves are 300 wide so strip and body line up.
    bgTop->setFixedWidth(300);

    bgBottom = MakeDialogGround(this, "bgBottom");
    bgBottom->setFixedWidth(300);
    auto* body = new QVBoxLayout(bgBottom);
    body->setContentsMargins(12, 10, 12, 12);
    body->setSpacing(6);
    lblPassword = named(new QLabel(QStringLiteral("Podaj hasło"), bgBottom), "lblPassword");
    ePassword = PasswordEdit(bgBottom, "ePassword");
    lblPassword->setBuddy(ePassword);
    body->addWidget(lblPassword);
    body->addWidget(ePassword);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = named(new QPushButton(QStringLiteral("OK"), bgBottom), "btnOK");
    // OK is the default button, so Enter confirms from the password field.
    btnOK->setDefault(true);
    btnOK->setAutoDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Anuluj"), bgBottom), "btnCancel");
    // Cancel does not become the default when it has focus, so Enter keeps going to OK.
    btnCancel->setAutoDefault(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    body->addLayout(buttons);
    column->addWidget(bgBottom);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ePassword->setFocus();
}

void TPasswordDlg::FormShow()
{
    const LanguageFilePtr file = OpenLanguageFile(passwordLanguageFile());
    if (file)
        TranslateForms({this}, file);
    // Sized again after translation because the translated texts can be longer.
    adjustSize();
    CentreOnScreen(this);
}

void TPasswordDlg::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
    // Focus is set again after the base handler, so every showing, reuse included, starts in the
    // password field.
    ePassword->setFocus();
}

TPasswordDlg* PasswordDlg()
{
    return dialog().data();
}

bool ShowPasswordDialog()
{
    // The wait cursor covers making the dialog, which can take a moment on first use.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool result = false;
    try {
        // Made only when there is none; a later call shows the same dialog with the text it still
        // holds.
        if (!dialog()) {
            std::unique_ptr<TPasswordDlg> made =
                factory() ? factory()() : std::make_unique<TPasswordDlg>();
            // A factory that returns nothing is handled like one that throws.
            if (!made)
                throw std::runtime_error("no dialog");
            // The dialog itself is the connection's context, so the connection goes away if the
            // dialog is freed first.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, made.get(), destroyDialog);
            // Ownership passes to the file-level pointer; aboutToQuit or FreePasswordDialog
            // deletes it.
            dialog() = made.release();
        }
        // The arrow is shown while the modal dialog waits for the operator.
        QApplication::changeOverrideCursor(Qt::ArrowCursor);
        // Any result other than Rejected counts as a confirmation.
        result = dialog()->exec() != QDialog::Rejected;
    } catch (const std::exception&) {
        // The cursor is restored before the error box so it does not show the wait pointer.
        QApplication::restoreOverrideCursor();
        LangErrorBox(QStringLiteral("Niepowodzenie przy otwarciu formularza z pytaniem o "
                                    "użytkownika i hasło!"),
                     QStringLiteral("LoginOpenFailure"));
        // The cursor has been restored already, so this path leaves before the restore below.
        return false;
    }
    QApplication::restoreOverrideCursor();
    return result;
}

bool FreePasswordDialog()
{
    try {
        // destroyDialog also clears the pointer, so PasswordDlg returns null afterwards.
        destroyDialog();
        return true;
    } catch (const std::exception&) {
        LangErrorBox(QStringLiteral("Niepowodzenie przy zwalnianiu zasobów formularza z pytaniem "
                                    "o użytkownika i hasło!"),
                     QStringLiteral("LoginCloseFailure"));
        return false;
    }
}

void setLanguageFileNameSource(std::function<QString()> source)
{
    languageSource() = std::move(source);
}

void setPasswordDialogFactory(PasswordDialogFactory factory_)
{
    factory() = std::move(factory_);
}

}  // namespace vimago
