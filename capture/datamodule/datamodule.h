#pragma once
#include "capture/datamodule/cipher.h"
#include "capture/datamodule/shellfileop.h"
#include "platform/clock.h"

#include <QString>

namespace vimago {

// The capture program's non-visual components: the settings cipher, the password digest and
// the file operation of the photo workflow. One instance, made by CreateDataModule and kept
// for the program's life.
class TdtmMain {
public:
    TBlowfishCipher cSzyfr;
    TSha1Hash hSHA1;
    TShellFileOperation fopFoto;
};

// The instance, or null before CreateDataModule.
TdtmMain* dtmMain();

// Makes the data module when there is none and sets its cipher key. False on any error, the
// reason in *error (it never holds the key text).
bool CreateDataModule(QString* error = nullptr);
// Ends the instance; for the program's end and for tests.
void DestroyDataModule();

// The key text: 24 characters, installation setting "CipherKeyText" (capture/datamodule/installation.h).
constexpr int CipherKeyTextLength = 24;
// Builds the 16-byte key from the key text and sets it on cSzyfr. Raises EDataModuleError
// when there is no data module, no key text or one of another length.
void SetupCipherKey();

// At least 8 upper-case hexadecimal digits of t in units of 1/100000 day (0.864 s), rounded
// to the nearest unit, ties to even. A negative t or NaN means the clock's current time.
QString TimeStampHex(TDateTime t);

// Copies, deletes, moves or renames one file with the data module's fopFoto (kind foCopy,
// foDelete, foMove or foRename; it keeps the kind). False, with the reason in *error, when
// the operation failed.
bool ShellFileOperation(const QString& source, const QString& destination, int kind,
                        QString* error = nullptr);

// The settings-value cipher: Blowfish in ECB mode over the text's Windows-1250 bytes, with a
// final block that carries the count of its real bytes in its eighth byte, in Base64. An
// empty text gives an empty text. Both raise EDataModuleError without a key; DecryptText
// raises "Invalid Base64 Character" and "Invalid file format" on malformed input.
QString EncryptText(const QString& text);
QString DecryptText(const QString& text);
// True when the data module exists and its cipher has a key.
bool CipherKeyReady();

// SHA-1 of the text's Windows-1250 bytes, as 40 upper-case hexadecimal digits.
QString Sha1Hex(const QString& text);

}  // namespace vimago
