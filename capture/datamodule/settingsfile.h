#pragma once
#include "common/profile.h"
#include "platform/inifile.h"
#include "platform/inttext.h"

#include <optional>

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace vimago {

// The number an enciphered "FQuality" text holds; nullopt, with the reason in *error, when it
// is empty or does not decipher to a number (another installation's key, an earlier cipher).
std::optional<int> DecipheredQuality(const QString& stored, QString* error = nullptr);

// The footer of printed sheets while the settings hold none ("PrintoutInfo"): the program's
// own line in the language in force, short enough for the sheet's footer box.
QString DefaultFooterText();

// The settings of "vimago.ini", section "Ustawienia", that the main window mirrors in
// fields, with the accessors the other windows use. Runs without a screen.
class TMainSettings {
public:
    static constexpr const char* kSection = "Ustawienia";
    static constexpr const char* kFileName = "vimago.ini";
    static constexpr int kDefaultJpegQuality = 78;

    TMainSettings();
    virtual ~TMainSettings() = default;

    // The window's ini-entry component.
    TProfile Ini;

    std::uint8_t FileNameFormat = 0;
    std::uint8_t FilePathStructure = 0;
    QString PhotoFolder;
    bool UseZarvDevice = false;
    bool UseZarvLEDDevice = false;
    int ZarvLEDApertureShift = -3;
    int ZarvApertureIndex = 20;
    int ZarvISOIndex = 4;
    int ZarvLEDISOIndex = 10;
    bool UseOtherFlash = false;
    bool UseViewControl = false;
    bool UseCamera = false;
    int WakeUpInterval = 300000;
    QString Canon1100Models;
    QString Canon600Models;
    QString Canon100Models;
    bool InitCameraFromFile = false;
    int LiveBrightnessIndex = 16;
    bool OnlineViewEnabled = false;
    std::uint8_t FocusMode = 1;
    int GuideXPercent = 50;
    int GuideYPercent = 50;
    int EyeLine1Percent = 90;
    int EyeLine2Percent = 97;
    int CameraOrientation = 0;
    QString StudioAddress;
    int JpegQuality = kDefaultJpegQuality;

    // Sets the file name of Ini and reads the keys into the fields in their fixed order. A
    // strict key that holds no number raises EConvertError; the keys after it keep their
    // values.
    void LoadSettings();
    // "FQuality": deciphered into JpegQuality, then written back. A text that does not
    // decipher to a number is reported and counts as missing (78). Without a cipher key
    // JpegQuality is 78 and nothing is written.
    bool LoadQualitySettings();
    bool SaveQualitySettings();
    void SaveApertureIndex();
    void SaveLiveBrightness();

    QString ReadSettingText(const QString& key, const QString& defaultText, bool writeBack);
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack);
    void WriteSettingText(const QString& key, const QString& text);
    void WriteSettingInt(const QString& key, int value);
    // Writes what `batch` (and the batches around it) changed; a failure gets the box a failed
    // write gets.
    void CommitWrites(IniWriteBatch& batch);
    // The same for the writes of batches that have ended (LoadSettings' defaults): at the start
    // once the language is known.
    void CommitWrites();

    // Ini's file in the program folder.
    void SetIniFileName();
    // PhotoFolder as every writer and reader of photos takes it: a relative folder, a
    // Windows one with a drive letter included, lies in the program folder.
    QString PhotoFolderOnDisk() const;
    // The plain text that "FQuality" enciphers: three blanks, the sign, "00000", the digits.
    static QString QualityPlainText(int quality);

    static const char* const kApertureIndexValues;
    static const char* const kIsoIndexValues;

protected:
    // The entry's stored text, Ini's section and key set on the way.
    QString stored(const QString& key);
    // Missing (empty) keys get the default written before the read.
    QString withDefault(const QString& key, const QString& defaultText);
    int lenient(const QString& key, int defaultValue);
    // Strict integer, written back as read (or the default).
    int strictAlwaysWritten(const QString& key, int defaultValue);

private:
    // Tells the operator of a failed write of the settings file.
    void reportWrite(bool written);
    void reportWrite(bool written, const QString& why);
    bool m_writeFailureShown = false;
};

}  // namespace vimago
