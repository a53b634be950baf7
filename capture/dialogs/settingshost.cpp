/*
 * Adapts the main window to the SettingsHost interface the settings dialog calls. Setting reads
 * and writes pass straight to TMainSettings, and the password digest goes to a TProfile. The two
 * printouts operations go to callbacks given at construction. SettingsFieldsOf binds the dialog's
 * SettingsFieldRefs to TMainSettings fields plus two values the caller owns.
 */
#include "capture/dialogs/settingshost.h"

#include "capture/datamodule/settingsfile.h"
#include "common/profile.h"
#include "platform/inifile.h"

namespace vimago {

TMainSettingsHost::TMainSettingsHost(TMainSettings& settings, TProfile& iniPassword,
                                     std::function<void()> loadPrintouts,
                                     std::function<void(const QString&)> setPrintoutsFile)
    : m_settings(settings),
      m_password(iniPassword),
      m_loadPrintouts(std::move(loadPrintouts)),
      m_setPrintoutsFile(std::move(setPrintoutsFile))
{
}

QString TMainSettingsHost::ReadSettingText(const QString& key, const QString& defaultText,
                                           bool writeBack)
{
    return m_settings.ReadSettingText(key, defaultText, writeBack);
}

int TMainSettingsHost::ReadSettingInt(const QString& key, int defaultValue, bool writeBack)
{
    return m_settings.ReadSettingInt(key, defaultValue, writeBack);
}

void TMainSettingsHost::WriteSettingText(const QString& key, const QString& text)
{
    m_settings.WriteSettingText(key, text);
}

void TMainSettingsHost::WriteSettingInt(const QString& key, int value)
{
    m_settings.WriteSettingInt(key, value);
}

void TMainSettingsHost::WriteTogether(const std::function<void()>& writes)
{
    // The batch is made before the callback runs and handed to CommitWrites after it, so every
    // write the callback makes falls within its lifetime.
    IniWriteBatch batch;
    writes();
    m_settings.CommitWrites(batch);
}

void TMainSettingsHost::SaveQualitySettings()
{
    m_settings.SaveQualitySettings();
}

void TMainSettingsHost::SaveApertureIndex()
{
    m_settings.SaveApertureIndex();
}

void TMainSettingsHost::LoadPrintouts()
{
    // An empty callback makes this a no-op; SetPrintoutsFile behaves the same way.
    if (m_loadPrintouts)
        m_loadPrintouts();
}

void TMainSettingsHost::SetPrintoutsFile(const QString& path)
{
    if (m_setPrintoutsFile)
        m_setPrintoutsFile(path);
}

QString TMainSettingsHost::ReadPasswordDigest()
{
    return m_password.text();
}

bool TMainSettingsHost::WritePasswordDigest(const QString& digest, QString* error)
{
    // A password file that is not ready fails before any write, with a fixed reason; error may be
    // null, so each use of it is checked.
    if (!m_password.ready()) {
        if (error)
            *error = QStringLiteral("no password file");
        return false;
    }
    const bool written = m_password.setText(digest);
    if (!written && error)
        *error = m_password.lastError();
    return written;
}

SettingsFieldRefs SettingsFieldsOf(TMainSettings& s, const bool& newerEOS,
                                   const QString& languageFile)
{
    // Braced initialisation binds the references in SettingsFieldRefs declaration order, so this
    // list must keep that order; newerEOS and languageFile belong to the caller and must outlive
    // whatever holds the result.
    return {s.UseZarvDevice,     s.UseZarvLEDDevice,  s.UseOtherFlash,        s.UseCamera,
            s.UseViewControl,    s.InitCameraFromFile, s.FocusMode,           s.CameraOrientation,
            s.OnlineViewEnabled, s.StudioAddress,     s.JpegQuality,          s.FileNameFormat,
            s.FilePathStructure, s.ZarvApertureIndex, s.PhotoFolder,          s.LiveBrightnessIndex,
            s.ZarvISOIndex,      s.ZarvLEDISOIndex,   s.ZarvLEDApertureShift, newerEOS,
            languageFile};
}

}  // namespace vimago
