/*
 * Guards the settings behind a password whose SHA-1 digest, as hexadecimal text, sits in an ini
 * entry, and drives the main window through opening the settings. CheckPassword lets the settings
 * open without asking only when the stored digest equals the installation's default digest.
 * Otherwise it asks through the password dialog and compares the digest of the typed text with the
 * stored one. OpenSettings calls the window's steps in a fixed order: the password, live view off,
 * the dialog, the settings read again, then either the end of the program or the photo area,
 * camera and live view put back.
 */
#include "capture/dialogs/settingsguard.h"

#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/installation.h"
#include "capture/dialogs/passworddialog.h"
#include "common/langfile.h"
#include "common/profile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace vimago {
namespace {

// Exactly 40 upper-case hexadecimal digits; lower-case digits or any other length do not count as
// a digest.
bool isDigest(const QString& text)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9A-F]{40}$"));
    return digest.match(text).hasMatch();
}

// Frees the password dialog however the question ends.
struct FreeDialogAtEnd {
    // The destructor runs on every exit after the dialog was asked for, including when
    // PasswordDlg() is null or an exception passes through.
    ~FreeDialogAtEnd() { FreePasswordDialog(); }
};

}  // namespace

QString PasswordFile()
{
    return resolveInProgramFolder(QStringLiteral("password.ini"));
}

void SetupPasswordEntry(TProfile& iniPassword)
{
    iniPassword.setFileName(PasswordFile());
    iniPassword.setSection(QStringLiteral("Autoryzacja"));
    iniPassword.setEntry(QStringLiteral("Haslo"));
    iniPassword.setDefaultText(QString());
}

QString DefaultPasswordDigest()
{
    const QString digest =
        readInstallationSetting(QStringLiteral("DefaultPasswordDigest")).value_or(QString());
    return isDigest(digest) ? digest : QString();
}

bool CheckPassword(TProfile& iniPassword, bool& passwordFree)
{
    SetupPasswordEntry(iniPassword);
    const QString stored = iniPassword.text();

    // Without a default digest of the installation nothing is free: a missing password file
    // must not open the settings.
    const QString defaultDigest = DefaultPasswordDigest();
    // The default digest is either empty or a valid digest, so an empty stored entry never opens
    // the settings here.
    if (!defaultDigest.isEmpty() && stored == defaultDigest) {
        passwordFree = true;
        return true;
    }

    const FreeDialogAtEnd freeDialog;
    // A cancelled dialog returns false without any message.
    if (!ShowPasswordDialog() || !PasswordDlg())
        return false;
    passwordFree = false;
    // An empty stored entry rejects every password. The comparison is exact text, so letter case
    // counts.
    if (!stored.isEmpty() && Sha1Hex(PasswordDlg()->ePassword->text()) == stored)
        return true;
    messages().show(MsgKind::Error, QString(),
                    LangText(QStringLiteral("Niepoprawne hasło!"), QStringLiteral("BadPassword")),
                    MsgButtons::Ok);
    return false;
}

void OpenSettings(TSettingsWindow& window)
{
    if (!window.CheckPassword())
        return;

    // Remembered only when the camera is used; otherwise the live view is not touched at all.
    bool liveViewWasOn = false;
    if (window.UseCamera()) {
        liveViewWasOn = window.LiveViewPressed();
        window.SetLiveView(false);
    }

    const bool restart = window.RunSettingsDialog();
    // The settings are read again even when the program is about to end.
    window.LoadSettings();

    if (restart) {
        messages().show(MsgKind::Information, QString(),
                        LangText(QStringLiteral("Program zakończy teraz pracę."),
                                 QStringLiteral("ProgramEndsNow")),
                        MsgButtons::Ok);
        window.CloseMainWindow();
        return;
    }

    // Rebuilds the photo area and the camera from the settings just read, then shows panel 0 and
    // the guide lines before the live view returns.
    window.ClearPhotoArea();
    window.FormResize();
    window.InitCamera();
    window.ShowPanel(0);
    window.ShowGuideLines();
    if (window.UseCamera())
        window.SetLiveView(liveViewWasOn);
}

}  // namespace vimago
