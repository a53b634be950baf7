#pragma once
#include <QString>

namespace vimago {

class TProfile;

// "password.ini" in the program folder, section "Autoryzacja", key "Haslo": the SHA-1 digest of
// the settings password, 40 upper-case hexadecimal digits.
QString PasswordFile();
// Points the ini-entry component at that key.
void SetupPasswordEntry(TProfile& iniPassword);
// The installation setting "DefaultPasswordDigest": the digest of the password the
// installation starts with. Empty when it is missing or not a digest.
QString DefaultPasswordDigest();

// The settings password question. True when the settings may be opened: at once when the
// stored digest is the installation's default one (then *passwordFree is set), or when the
// password typed into the password dialog has the stored digest. A wrong password shows
// "BadPassword"; a cancelled dialog shows nothing. A missing file or key matches no password.
bool CheckPassword(TProfile& iniPassword, bool& passwordFree);

// What opening the settings needs of the main window.
class TSettingsWindow {
public:
    virtual ~TSettingsWindow() = default;
    virtual bool CheckPassword() = 0;
    virtual bool UseCamera() const = 0;
    virtual bool LiveViewPressed() const = 0;
    // The live-view button takes the state and its handler runs.
    virtual void SetLiveView(bool pressed) = 0;
    // Shows the settings dialog modally, frees it, and returns its restart flag.
    virtual bool RunSettingsDialog() = 0;
    virtual void LoadSettings() = 0;
    virtual void CloseMainWindow() = 0;
    virtual void ClearPhotoArea() = 0;
    virtual void FormResize() = 0;
    virtual void InitCamera() = 0;
    virtual void ShowPanel(int which) = 0;
    virtual void ShowGuideLines() = 0;
};

// The settings button: the password, the dialog with the live view off, the settings read
// again, then the end of the program when a change needs a restart, otherwise the photo
// area, the camera and the live view as they were. Errors travel to the caller.
void OpenSettings(TSettingsWindow& window);

}  // namespace vimago
