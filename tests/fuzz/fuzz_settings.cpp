// Feeds arbitrary bytes to the capture program's settings file ("vimago.ini") in a program folder
// with the shipped installation file: the settings read at the start with their defaults written
// back, the enciphered JPEG quality ("FQuality") deciphered and enciphered again, and every value
// of the section taken through the cipher as an enciphered text. What deciphers, enciphered
// again, deciphers back the same.
#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/settingsfile.h"
#include "platform/codepage.h"
#include "platform/inifile.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>

#include <cstdlib>

namespace {

using namespace vimago;

void decipherEach(const QString& path)
{
    const IniDocument doc = IniDocument::load(path);
    for (const QString& key : doc.keys(QLatin1String(TMainSettings::kSection))) {
        const QString stored = doc.value(QLatin1String(TMainSettings::kSection), key).value_or(QString());
        QString plain;
        try {
            plain = DecryptText(stored);
        } catch (const EDataModuleError&) {
            continue;
        }
        // The cipher takes the text's Windows-1250 bytes; a text they cannot carry may differ.
        if (fromCp1250(toCp1250(plain)) != plain)
            continue;
        if (DecryptText(EncryptText(plain)) != plain)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    qputenv("VIMAGO_HOME", fuzz::workFolder().path().toLocal8Bit());
    QFile::copy(QStringLiteral(VIMAGO_FUZZ_DATA "/installation.ini"),
                fuzz::workFolder().filePath(QStringLiteral("installation.ini")));
    QString error;
    if (!CreateDataModule(&error))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::QuietMessages quiet;
    const QString path =
        fuzz::writeInput(QLatin1String(TMainSettings::kFileName), fuzz::bytesOf(data, size));
    if (path.isEmpty())
        return 0;
    TMainSettings settings;
    try {
        settings.LoadSettings();
    } catch (const std::exception&) {
        // A strict key that holds no number: the start reports it.
    }
    settings.LoadQualitySettings();
    settings.PhotoFolderOnDisk();
    // The quality written back reads back as it was taken.
    const int quality = settings.JpegQuality;
    settings.LoadQualitySettings();
    if (settings.JpegQuality != quality)
        std::abort();
    decipherEach(path);
    return 0;
}
