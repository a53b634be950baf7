#pragma once
#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vimago {

class TBackground;

// The settings password question: "Podaj hasło", the typed text shown as "*", OK and Cancel.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);

    TBackground* bgTop;
    TBackground* bgBottom;
    QLabel* imgLogo;
    QLabel* lblPassword;
    QLineEdit* ePassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // Texts of the language file in use, then the window centred on the screen.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};

// The one dialog, or null outside ShowPasswordDialog ... FreePasswordDialog.
TPasswordDlg* PasswordDlg();

// Shows the dialog modally, made when there is none (a second call reuses it with its text).
// True unless it was cancelled (button, Escape, closing) or could not be shown; the latter
// shows "LoginOpenFailure". The caller reads PasswordDlg()->ePassword after a true result
// and calls FreePasswordDialog whatever the result.
bool ShowPasswordDialog();
// Frees the dialog; false after showing "LoginCloseFailure" when that failed.
bool FreePasswordDialog();

// The name of the language file in use; the language switching installs it. Until then
// the dialog takes the file currently open.
void setLanguageFileNameSource(std::function<QString()> source);

// Makes the dialog for ShowPasswordDialog; tests install one that fails. Null: the default.
using PasswordDialogFactory = std::function<std::unique_ptr<TPasswordDlg>()>;
void setPasswordDialogFactory(PasswordDialogFactory factory);

}  // namespace vimago
