#pragma once
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/frmmain_topics.h"

#include <QString>
#include <memory>

namespace vimago {

class TCurrentPhoto;
class TMainSettings;
class TProfile;

// The main window's language switching, settings password and help, and the photo sources
// besides the camera (samples, printer calibration, the photo browser, colour correction).
class TMainLanguage : public TLanguageTopic {
public:
    TMainLanguage(TMainWindowSide& window, TMainSettings& settings, const TLanguageControls& form,
                  TMainEngine& engine, TCurrentPhoto& photo, TCameraTopic& camera,
                  TPhotoAreaTopic& photoArea, TOutputTopic& output, TDialogsTopic& dialogs);
    ~TMainLanguage() override;

    // ---- TLanguageTopic ----
    const QString& LanguageFile() const override { return m_languageFile; }
    void RestoreSample(const QString& marker) override;
    int BrowserRotation() const override { return m_browserRotation; }

    // Applies a language file and stores it in "Language"; without one, the stored language.
    void SetLanguage(const QString& fileName = QString());
    void PLPolski1Click();
    void FRFranais1Click();
    void ENEnglish1Click();
    void NLNederlands1Click();
    // True when the settings may be opened (IniPassword against the default digest or the
    // typed password); sets PasswordFree.
    bool CheckPassword();
    void btnUstawieniaClick();
    void SpeedButton1Click();
    void Zdjcietestowe1Click();
    void Przykadzdjdoprawajazdy1Click();
    void Kalibracjadrukrki1Click();
    // The report variables: "foto1" the selection file, "fotoKal" the calibration photo.
    void frReportGetValue(const QString& name, QString& value);
    void btnReadFileClick();
    void btnKorektaKoloruClick();

    // "Haslo" of "password.ini".
    TProfile& IniPassword() { return *m_iniPassword; }
    bool PasswordFree = true;

    class LanguageWindowOfMain;
    class SettingsWindowOfMain;
    class PhotoSourcesOfMain;

private:
    TMainWindowSide& m_window;
    TMainSettings& m_settings;
    const TLanguageControls m_form;
    TMainEngine& m_engine;
    TCurrentPhoto& m_photo;
    TCameraTopic& m_camera;
    TPhotoAreaTopic& m_photoArea;
    TOutputTopic& m_output;
    TDialogsTopic& m_dialogs;
    QString m_languageFile;
    int m_browserRotation = 0;
    TProfile* m_iniPassword;
    std::unique_ptr<LanguageWindowOfMain> m_languageWindow;
    std::unique_ptr<SettingsWindowOfMain> m_settingsWindow;
    std::unique_ptr<PhotoSourcesOfMain> m_photoSourcesWindow;
};

}  // namespace vimago
