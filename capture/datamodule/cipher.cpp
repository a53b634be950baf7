/*
 * Wraps libgcrypt for Blowfish in ECB mode and for SHA-1. initLibrary runs once per process before
 * the first cipher or digest, and it leaves alone an initialization that another part of the
 * program has already finished. A TBlowfishCipher owns its cipher handle from construction to
 * destruction; setKey must succeed before encipher and decipher, which share run. Each library
 * failure becomes an EDataModuleError with its text in the current language.
 */
#include "capture/datamodule/cipher.h"

#include "common/langfile.h"

#include <gcrypt.h>
#include <mutex>

namespace vimago {
namespace {

void initLibrary()
{
    // call_once keeps a first cipher and a first digest created on two threads from initializing
    // twice.
    static std::once_flag once;
    std::call_once(once, [] {
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return;
        // Initializes the library; it has to come before the other controls.
        gcry_check_version(GCRYPT_VERSION);
        // The key lives only as long as the program; no secure memory pool is needed for it.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

QString libraryText(gcry_error_t e)
{
    return QString::fromUtf8(gcry_strerror(e));
}

// An error in the language in force: the Polish text, the key in section "Misc".
QString errorText(const char* polish, const char* key)
{
    return MiscText(QString::fromUtf8(polish), QString::fromLatin1(key));
}

}  // namespace

EDataModuleError::EDataModuleError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

TBlowfishCipher::TBlowfishCipher()
{
    initLibrary();
    const gcry_error_t e =
        gcry_cipher_open(&m_handle, GCRY_CIPHER_BLOWFISH, GCRY_CIPHER_MODE_ECB, 0);
    if (e) {
        m_handle = nullptr;
        throw EDataModuleError(errorText("Szyfr Blowfish jest niedostępny: %1", "CipherUnavailable")
                .arg(libraryText(e)));
    }
}

TBlowfishCipher::~TBlowfishCipher()
{
    gcry_cipher_close(m_handle);
}

void TBlowfishCipher::setKey(const QByteArray& key)
{
    // Cleared first, so a refused key leaves the cipher with no key, even after an earlier good
    // one.
    m_hasKey = false;
    const gcry_error_t e = gcry_cipher_setkey(m_handle, key.constData(), size_t(key.size()));
    if (e)
        throw EDataModuleError(errorText("Klucz szyfru został odrzucony: %1", "CipherKeyRefused")
                .arg(libraryText(e)));
    m_hasKey = true;
}

QByteArray TBlowfishCipher::encipher(const QByteArray& blocks) const
{
    return run(blocks, true);
}

QByteArray TBlowfishCipher::decipher(const QByteArray& blocks) const
{
    return run(blocks, false);
}

QByteArray TBlowfishCipher::run(const QByteArray& blocks, bool forward) const
{
    if (!m_hasKey)
        throw EDataModuleError(errorText("Szyfr ustawień nie ma klucza", "CipherNoKey"));
    // 12 bytes are refused; 16 go through as two blocks.
    if (blocks.size() % BlockSize != 0)
        throw EDataModuleError(
            errorText("Dane do szyfru nie składają się z pełnych bloków", "CipherPartialBlock"));
    QByteArray out(blocks.size(), '\0');
    // Empty input gives empty output without a library call.
    if (blocks.isEmpty())
        return out;
    const gcry_error_t e =
        forward ? gcry_cipher_encrypt(m_handle, out.data(), size_t(out.size()),
                                      blocks.constData(), size_t(blocks.size()))
                : gcry_cipher_decrypt(m_handle, out.data(), size_t(out.size()),
                                      blocks.constData(), size_t(blocks.size()));
    if (e)
        throw EDataModuleError(errorText("Błąd szyfru Blowfish: %1", "CipherFailed")
                .arg(libraryText(e)));
    return out;
}

QByteArray TSha1Hash::digest(const QByteArray& bytes) const
{
    // Initializes here as well, since a digest can come before any cipher.
    initLibrary();
    QByteArray out(DigestSize, '\0');
    gcry_md_hash_buffer(GCRY_MD_SHA1, out.data(), bytes.constData(), size_t(bytes.size()));
    return out;
}

}  // namespace vimago
