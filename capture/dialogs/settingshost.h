#pragma once
#include "capture/dialogs/settingslogic.h"

#include <functional>

namespace vimago {

class TMainSettings;
class TProfile;

// The settings dialog's view of the main window: its settings file through TMainSettings,
// the password entry, and the two printouts routines of the main window.
class TMainSettingsHost : public SettingsHost {
public:
    TMainSettingsHost(TMainSettings& settings, TProfile& iniPassword,
                      std::function<void()> loadPrintouts,
                      std::function<void(const QString&)> setPrintoutsFile);

    QString ReadSettingText(const QString& key, const QString& defaultText,
                            bool writeBack) override;
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) override;
    void WriteSettingText(const QString& key, const QString& text) override;
    void WriteSettingInt(const QString& key, int value) override;
    void WriteTogether(const std::function<void()>& writes) override;
    void SaveQualitySettings() override;
    void SaveApertureIndex() override;
    void LoadPrintouts() override;
    void SetPrintoutsFile(const QString& path) override;
    QString ReadPasswordDigest() override;
    bool WritePasswordDigest(const QString& digest, QString* error) override;

private:
    TMainSettings& m_settings;
    TProfile& m_password;
    std::function<void()> m_loadPrintouts;
    std::function<void(const QString&)> m_setPrintoutsFile;
};

// The main window's settings fields, as the dialog works on them.
SettingsFieldRefs SettingsFieldsOf(TMainSettings& settings, const bool& newerEOS,
                                   const QString& languageFile);

}  // namespace vimago
