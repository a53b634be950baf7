#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>

struct gcry_cipher_handle;

namespace vimago {

// Errors of the data module: malformed enciphered text, a missing key.
class EDataModuleError : public std::runtime_error {
public:
    explicit EDataModuleError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Blowfish (the published cipher) in ECB mode on whole 8-byte blocks.
class TBlowfishCipher {
public:
    static constexpr int BlockSize = 8;

    TBlowfishCipher();
    ~TBlowfishCipher();
    TBlowfishCipher(const TBlowfishCipher&) = delete;
    TBlowfishCipher& operator=(const TBlowfishCipher&) = delete;

    // Raises EDataModuleError when the library refuses the key; the cipher then has none.
    void setKey(const QByteArray& key);
    bool hasKey() const { return m_hasKey; }

    // The size must be a multiple of BlockSize; raises EDataModuleError without a key.
    QByteArray encipher(const QByteArray& blocks) const;
    QByteArray decipher(const QByteArray& blocks) const;

private:
    QByteArray run(const QByteArray& blocks, bool encipher) const;

    gcry_cipher_handle* m_handle = nullptr;
    bool m_hasKey = false;
};

// SHA-1 (FIPS 180).
class TSha1Hash {
public:
    static constexpr int DigestSize = 20;
    QByteArray digest(const QByteArray& bytes) const;
};

}  // namespace vimago
