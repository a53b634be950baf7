/*
 * Keeps the one TdtmMain and the functions that use it. CreateDataModule makes the instance and
 * sets its Blowfish key from the installation key text. EncryptText and DecryptText then run the
 * settings cipher through it, and through requireModule they throw EDataModuleError when there is
 * no instance. ShellFileOperation and Sha1Hex fall back on local objects when there is no
 * instance, and TimeStampHex turns clock time into a hexadecimal stamp.
 */
#include "capture/datamodule/datamodule.h"

#include "capture/datamodule/installation.h"
#include "capture/widgets/waitcursor.h"
#include "common/langfile.h"
#include "common/rounding.h"
#include "platform/codepage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

namespace vimago {
namespace {

std::unique_ptr<TdtmMain>& instance()
{
    static std::unique_ptr<TdtmMain> module;
    return module;
}

// Which characters of the key text make the key, by position. Every installation that
// shares settings files must keep the same selection.
constexpr std::array<int, 16> kKeyPositions = {0, 1, 3, 4, 6, 7, 9, 10,
                                               12, 13, 15, 16, 18, 19, 21, 22};

const QString kBadCharacter = QStringLiteral("Invalid Base64 Character");
const QString kBadFormat = QStringLiteral("Invalid file format");

TdtmMain& requireModule()
{
    if (!instance())
        throw EDataModuleError(QStringLiteral("The data module has not been created"));
    return *instance();
}

// Checks only that every character is a Base64 letter or '='; where '=' stands is left to the
// decoder. An empty text passes.
bool isBase64Text(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                        (u >= '0' && u <= '9') || u == '+' || u == '/' || u == '=';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

TdtmMain* dtmMain()
{
    return instance().get();
}

bool CreateDataModule(QString* error)
{
    WaitCursor cursor;
    try {
        // An existing instance is kept, but the key is read and set again on every call.
        if (!instance())
            instance() = std::make_unique<TdtmMain>();
        SetupCipherKey();
        return true;
    } catch (const EDataModuleError& e) {
        if (error)
            *error = e.message();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    return false;
}

void DestroyDataModule()
{
    instance().reset();
}

void SetupCipherKey()
{
    TdtmMain& module = requireModule();
    QString readError;
    const std::optional<QString> keyText =
        readInstallationSetting(QStringLiteral("CipherKeyText"), &readError);
    const QString where = installationFile();
    // The read error is checked first; otherwise an unreadable file would be reported as a missing
    // key text.
    if (!readError.isEmpty())
        throw EDataModuleError(readError);
    if (!keyText || keyText->isEmpty())
        throw EDataModuleError(MiscText(QString::fromUtf8("%1 nie podaje tekstu klucza szyfru (sekcja "
                                                          "\"Installation\", klucz \"CipherKeyText\")"),
                                        QStringLiteral("InstallationNoKeyText"))
                                   .arg(where));
    if (keyText->size() != CipherKeyTextLength)
        throw EDataModuleError(
            MiscText(QString::fromUtf8("Tekst klucza szyfru w %1 musi mieć %2 znaków, a nie %3"),
                     QStringLiteral("InstallationKeyTextLength"))
                .arg(where)
                .arg(CipherKeyTextLength)
                .arg(keyText->size()));
    const QByteArray text = toCp1250(*keyText);
    QByteArray key(int(kKeyPositions.size()), '\0');
    // Key byte i is text byte kKeyPositions[i], so 16 of the 24 bytes make the key.
    for (size_t i = 0; i < kKeyPositions.size(); ++i)
        key[qsizetype(i)] = text[kKeyPositions[i]];
    try {
        module.cSzyfr.setKey(key);
    } catch (...) {
        // The local key bytes are zeroed whether setKey succeeds or throws; the rethrow keeps the
        // first error.
        key.fill('\0');
        throw;
    }
    key.fill('\0');
}

QString TimeStampHex(TDateTime t)
{
    // The negated test catches NaN as well as negative times.
    if (!(t >= 0))
        t = Now();
    // t = 1.5 gives 150000 units, which is 249F0 in hexadecimal and is returned as 000249F0.
    const double units = t * 100000.0;
    // Stays under the qint64 limit so rounding cannot overflow; infinity fails the test too.
    if (!(units < 9.2e18))
        throw EDataModuleError(QStringLiteral("The time is out of range for a time stamp"));
    const qint64 n = RoundHalfEven(units);
    return QString::number(n, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

bool ShellFileOperation(const QString& source, const QString& destination, int kind,
                        QString* error)
{
    TShellFileOperation spare;
    // Without an instance, a local operation does the work; the kind and both file lists are set
    // anew on each call.
    TShellFileOperation& op = instance() ? instance()->fopFoto : spare;
    op.Operation = kind;
    op.SourceFiles = {source};
    op.DestFiles = {destination};
    return op.Execute(error);
}

QString EncryptText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const TdtmMain& module = requireModule();
    constexpr int B = TBlowfishCipher::BlockSize;
    const QByteArray bytes = toCp1250(text);
    // 11 bytes give whole 8 and rest 3: the first block as it is, then 3 real bytes, four zeros
    // and the count 3. 8 bytes give a second block of zeros with the count 0.
    const qsizetype whole = bytes.size() / B * B;
    const qsizetype rest = bytes.size() - whole;
    // The last block always exists and says how many of its bytes are real.
    QByteArray plain = bytes.left(whole);
    QByteArray last(B, '\0');
    std::copy(bytes.constBegin() + whole, bytes.constEnd(), last.begin());
    last[B - 1] = char(rest);
    plain += last;
    return QString::fromLatin1(module.cSzyfr.encipher(plain).toBase64());
}

QString DecryptText(const QString& text)
{
    if (text.isEmpty())
        return QString();
    const TdtmMain& module = requireModule();
    if (!isBase64Text(text))
        throw EDataModuleError(kBadCharacter);
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EDataModuleError(kBadCharacter);
    constexpr int B = TBlowfishCipher::BlockSize;
    QByteArray cipher = *decoded;
    if (cipher.size() < B)
        throw EDataModuleError(kBadFormat);
    // Bytes past the last whole block are dropped: 20 decoded bytes are deciphered as 16.
    cipher.truncate(cipher.size() / B * B);
    const QByteArray plain = module.cSzyfr.decipher(cipher);
    // The count in the last byte must be 0 to 7; with 16 bytes and the count 3, the text is the
    // first 11 bytes.
    const int count = std::uint8_t(plain[plain.size() - 1]);
    if (count > B - 1)
        throw EDataModuleError(kBadFormat);
    return fromCp1250(plain.left(plain.size() - B + count));
}

bool CipherKeyReady()
{
    return instance() && instance()->cSzyfr.hasKey();
}

QString Sha1Hex(const QString& text)
{
    const TSha1Hash spare;
    // The digest needs no key, so a local hasher serves when there is no instance.
    const TSha1Hash& hash = instance() ? instance()->hSHA1 : spare;
    return QString::fromLatin1(hash.digest(toCp1250(text)).toHex().toUpper());
}

}  // namespace vimago
