/*
 * Loads and saves the capture program's main settings in one section of an INI file in the program
 * folder. Everything goes through the Ini cursor: stored() points it at a key of that section and
 * reads the text, and the next setText, setValue or value works on that same key, so every write
 * must follow a stored() of its key. LoadSettings reads each field and writes defaults and fixed
 * lists back inside one IniWriteBatch, and the JPEG quality is kept enciphered by the data
 * module's cipher. Write results go to reportWrite, which shows one message per run of failures.
 */
#include "capture/datamodule/settingsfile.h"

#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/photonames.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"

#include <cstdlib>

namespace vimago {
namespace {

// A flag field reads as true only when its text is exactly "1".
QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

QString DefaultFooterText()
{
    return LangText(QStringLiteral("Vimago - zdjęcia do dokumentów - VuvuviZedavado"),
                    QStringLiteral("DefaultPrintoutInfo"));
}

// Written over the stored lists on every LoadSettings.
const char* const TMainSettings::kApertureIndexValues =
    "15>5.6, 16>6.4, 17>7.1, 18>8, 19>9, 20>10, 21>11, 22>13, 23>14, 24>16";
const char* const TMainSettings::kIsoIndexValues =
    "4>100,  5>125, 6>160, 7>200, 8>250, 9>320, 10>400";

TMainSettings::TMainSettings() = default;

void TMainSettings::SetIniFileName()
{
    Ini.setFileName(folderWithSlash(programFolder()) + QLatin1String(kFileName));
}

QString TMainSettings::PhotoFolderOnDisk() const
{
    return PhotoFolderPath(PhotoFolder);
}

QString TMainSettings::stored(const QString& key)
{
    Ini.setSection(QLatin1String(kSection));
    Ini.setEntry(key);
    return Ini.text();
}

// Only an empty entry gets the default written; the text returned is read back from the entry
// after that.
QString TMainSettings::withDefault(const QString& key, const QString& defaultText)
{
    if (stored(key).isEmpty())
        Ini.setText(defaultText);
    return Ini.text();
}

// A non-empty stored text is kept as it is and read through Ini.value().
int TMainSettings::lenient(const QString& key, int defaultValue)
{
    withDefault(key, QString::number(defaultValue));
    return Ini.value();
}

// Always writes: the default for an empty entry, otherwise StrToInt of the stored text.
int TMainSettings::strictAlwaysWritten(const QString& key, int defaultValue)
{
    const QString text = stored(key);
    const int value = text.isEmpty() ? defaultValue : StrToInt(text);
    Ini.setValue(value);
    return value;
}

void TMainSettings::LoadSettings()
{
    // The defaults written on the way reach the file in one write: a large file is not
    // written again for every key.
    IniWriteBatch batch;
    // Points Ini at the file before the first stored().
    SetIniFileName();
    // Neither entry is written. An empty FileNameFormat keeps the field's value and an empty
    // FilePathStructure gives 0; both pass through uint8_t, so 258 would read as 2.
    if (!stored(QStringLiteral("FileNameFormat")).isEmpty())
        FileNameFormat = std::uint8_t(Ini.value());
    FilePathStructure = stored(QStringLiteral("FilePathStructure")).isEmpty()
                            ? 0
                            : std::uint8_t(Ini.value());
    // The stored text stays as written; the field is a folder to put file names behind.
    PhotoFolder = folderWithSlash(
        withDefault(QStringLiteral("PathFoto"), folderWithSlash(programFolder())));
    UseZarvDevice = withDefault(QStringLiteral("ZarvDevice"), flagText(true)) == flagText(true);
    UseZarvLEDDevice =
        withDefault(QStringLiteral("ZarvLEDDevice"), flagText(false)) == flagText(true);
    ZarvLEDApertureShift = lenient(QStringLiteral("ZarvLEDDeviceApertureShift"), -3);
    // Here stored() only points the cursor; the fixed list then replaces whatever text the entry
    // held.
    stored(QStringLiteral("ZarvDeviceApertureIndexValues"));
    Ini.setText(QLatin1String(kApertureIndexValues));
    ZarvApertureIndex = lenient(QStringLiteral("ZarvDeviceApertureIndex"), 22);
    stored(QStringLiteral("ZarvDeviceISOIndexValues"));
    Ini.setText(QLatin1String(kIsoIndexValues));
    ZarvISOIndex = lenient(QStringLiteral("ZarvDeviceISOIndex"), 4);
    ZarvLEDISOIndex = lenient(QStringLiteral("ZarvLEDDeviceISOIndex"), 10);
    UseOtherFlash = withDefault(QStringLiteral("OtherFlash"), flagText(true)) == flagText(true);
    UseViewControl = withDefault(QStringLiteral("ViewControl"), flagText(true)) == flagText(true);
    // UseCamera is true only for the text "2", which is also its default.
    UseCamera = withDefault(QStringLiteral("IsCamera"), QStringLiteral("2")) == QLatin1String("2");
    WakeUpInterval = lenient(QStringLiteral("WakeUpInterval"), 300000);
    Canon1100Models = withDefault(QStringLiteral("Canon1100"), QStringLiteral("Canon EOS 1100D"));
    Canon600Models = withDefault(QStringLiteral("Canon600"), QStringLiteral("Canon EOS 600D"));
    // A fixed model name missing from the list is appended and written back, so the next load
    // finds it there.
    if (!Canon600Models.contains(QLatin1String("Canon EOS 700D"))) {
        Canon600Models += QLatin1String(" Canon EOS 700D");
        Ini.setText(Canon600Models);
    }
    Canon100Models = withDefault(QStringLiteral("Canon100"), QStringLiteral("Canon EOS 100D"));
    InitCameraFromFile =
        withDefault(QStringLiteral("CanonInitSettings"), flagText(true)) == flagText(true);
    LiveBrightnessIndex = strictAlwaysWritten(QStringLiteral("CanonLiveBrightness"), 16);
    // Needs UseCamera from above: an empty entry gets "2" with a camera and "0" without.
    // Ini.text() then reads the entry, whether stored or just written.
    if (stored(QStringLiteral("OnlineView")).isEmpty()) {
        Ini.setText(QStringLiteral("0"));
        if (UseCamera)
            Ini.setText(QStringLiteral("2"));
    }
    OnlineViewEnabled = Ini.text().startsWith(QLatin1Char('2'));
    FocusMode = std::uint8_t(lenient(QStringLiteral("CanonFocusMode"), 1));
    GuideXPercent = strictAlwaysWritten(QStringLiteral("ProporcjaX"), 50);
    GuideYPercent = strictAlwaysWritten(QStringLiteral("ProporcjaY"), 50);
    EyeLine1Percent = strictAlwaysWritten(QStringLiteral("ProporcjaOczy1"), 90);
    EyeLine2Percent = strictAlwaysWritten(QStringLiteral("ProporcjaOczy2"), 97);
    CameraOrientation = strictAlwaysWritten(QStringLiteral("OrientacjaAparatu"), 0);
}

QString TMainSettings::QualityPlainText(int quality)
{
    // abs is taken in long long, so INT_MIN does not overflow. 78 gives "   +0000078" and -5 gives
    // "   -000005".
    const QString digits = QString::number(std::abs(static_cast<long long>(quality)));
    return QStringLiteral("   ") + (quality < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("00000") + digits;
}

// Three outcomes: the number; nullopt with *error set when deciphering fails; nullopt with *error
// cleared for an empty text.
std::optional<int> DecipheredQuality(const QString& stored, QString* error)
{
    try {
        if (!stored.isEmpty())
            return StrToInt(DecryptText(stored));
    } catch (const EDataModuleError& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return std::nullopt;
    }
    if (error)
        error->clear();
    return std::nullopt;
}

bool TMainSettings::LoadQualitySettings()
{
    SetIniFileName();
    const QString text = stored(QStringLiteral("FQuality"));
    // Set first, so every way out below leaves the default unless a number was read.
    JpegQuality = kDefaultJpegQuality;
    // Without a key the data module has said so already; nothing is enciphered then.
    if (!CipherKeyReady())
        return true;
    QString error;
    if (const std::optional<int> quality = DecipheredQuality(text, &error)) {
        JpegQuality = *quality;
    } else if (!text.isEmpty()) {
        // Reported once: the default written back below makes the next start clean.
        showMessage(MiscText(QString::fromUtf8("Zapisanej jakości JPEG (FQuality) nie można "
                                               "odczytać, przyjęto wartość domyślną 78: "),
                             QStringLiteral("QualityUnreadable"))
                        + error,
                    MsgKind::Error);
    }
    // With a key, the quality is enciphered and written back on every load, whether it was read
    // well or not.
    return SaveQualitySettings();
}

bool TMainSettings::SaveQualitySettings()
{
    stored(QStringLiteral("FQuality"));
    // "   +0000078" is 11 bytes, which are enciphered as two blocks of 16 bytes in all, giving 24
    // Base64 characters.
    Ini.setText(EncryptText(QualityPlainText(JpegQuality)));
    return true;
}

void TMainSettings::SaveApertureIndex()
{
    WriteSettingInt(QStringLiteral("ZarvDeviceApertureIndex"), ZarvApertureIndex);
}

void TMainSettings::SaveLiveBrightness()
{
    WriteSettingText(QStringLiteral("CanonLiveBrightness"), QString::number(LiveBrightnessIndex));
}

// An empty entry counts as missing; with writeBack false the method only reads.
QString TMainSettings::ReadSettingText(const QString& key, const QString& defaultText,
                                       bool writeBack)
{
    const QString text = stored(key);
    if (!text.isEmpty())
        return text;
    if (writeBack)
        Ini.setText(defaultText);
    return defaultText;
}

int TMainSettings::ReadSettingInt(const QString& key, int defaultValue, bool writeBack)
{
    if (!stored(key).isEmpty())
        return Ini.value();
    if (writeBack)
        Ini.setValue(defaultValue);
    return defaultValue;
}

void TMainSettings::WriteSettingText(const QString& key, const QString& text)
{
    stored(key);
    reportWrite(Ini.setText(text));
}

void TMainSettings::WriteSettingInt(const QString& key, int value)
{
    stored(key);
    // When setValue refuses the value, the entry gets 0, and the result of that second write is
    // what gets reported.
    if (!Ini.setValue(value))
        reportWrite(Ini.setValue(0));
    else
        reportWrite(true);
}

void TMainSettings::reportWrite(bool written)
{
    // Ini's last error is fetched only for a failed write.
    reportWrite(written, written ? QString() : Ini.lastError());
}

void TMainSettings::CommitWrites(IniWriteBatch& batch)
{
    QString error;
    // The batch's one commit is reported like a single write.
    const bool written = batch.commit(&error);
    reportWrite(written, error);
}

void TMainSettings::CommitWrites()
{
    IniWriteBatch batch;
    CommitWrites(batch);
}

void TMainSettings::reportWrite(bool written, const QString& why)
{
    // One box for a run of failed writes (a full disk fails them all), the next after a success;
    // a write a batch only noted is none yet.
    if (written && ProfileWritesDeferred())
        return;
    // Fail, fail, success, fail shows two boxes: the second failure is silent and the success
    // clears m_writeFailureShown. A success while writes are deferred returns above and leaves the
    // flag set.
    if (written || m_writeFailureShown) {
        m_writeFailureShown = !written && m_writeFailureShown;
        return;
    }
    m_writeFailureShown = true;
    showMessage(MiscText(QStringLiteral("Nie można zapisać ustawień; plik pozostał bez zmian: "),
                         QStringLiteral("SettingsNotSaved")) +
                    why,
                MsgKind::Error);
}

}  // namespace vimago
