/*
 * Tests the data module's settings cipher, SHA-1 digest and time-stamp helpers against fixed
 * expected values. The DataModule fixture writes an installation.ini whose CipherKeyText keys the
 * module through CreateDataModule, and every test that creates the module destroys it again,
 * because there is one shared instance reached through dtmMain(). The cipher checks start with raw
 * TBlowfishCipher blocks, then cover the Base64 framing of EncryptText/DecryptText with its count
 * byte in the last block, then the inputs it refuses. The creation tests check the reports for a
 * missing or wrong-length key text, and the TimeStampHex tests run against a FixedClock installed
 * by ScopedClock.
 */
#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/installation.h"
#include "platform/clock.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vimago;

namespace {

// Message thrown for any character outside the standard Base64 alphabet, including whitespace and
// '=' before the end.
const char* const kBadCharacter = "Invalid Base64 Character";
// Message thrown when the decoded bytes hold no whole 8-byte block, or when the last block's count
// byte is above 7.
const char* const kBadFormat = "Invalid file format";
// 24 characters, the length creation demands. Positions 2, 5, 8, 11, 14, 17, 20 and 23 are not in
// kKeyPositions, so they do not change the key.
const QString kTestKeyText = QStringLiteral("abcdefghijklmnopqrstuvwx");

// The characters of the key text that form the key; installations that share settings files
// rely on this selection, so it is fixed here as well.
const int kKeyPositions[16] = {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22};

// An empty keyText still writes the CipherKeyText line, and creation reports an empty value the
// same way as a missing one.
QByteArray installationWith(const QString& keyText)
{
    return "[Installation]\nCipherKeyText=" + keyText.toUtf8() + "\n";
}

// Any exception other than EDataModuleError passes through and fails the test. The "(no error)"
// text makes a call that does not throw show up as a mismatch with the expected message.
std::string errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDataModuleError& e) {
        return e.message().toStdString();
    }
    return "(no error)";
}

// A program folder with an installation file and a data module keyed from it.
class DataModule : public ::testing::Test {
protected:
    void SetUp() override { useKeyText(kTestKeyText); }
    // Destroying the module here keeps later tests from inheriting a keyed instance. The
    // DataModuleCreation tests expect "not been created" once it is destroyed.
    void TearDown() override { DestroyDataModule(); }

    // Can be called again in the middle of a test. CreateDataModule then returns the existing
    // instance, yet it rereads the key, as KeyIsMadeOfTheSelectedCharacters relies on.
    void useKeyText(const QString& keyText)
    {
        folder.write("installation.ini", installationWith(keyText));
        QString error;
        ASSERT_TRUE(CreateDataModule(&error)) << error.toStdString();
    }

    test::ProgramFolder folder;
};

QByteArray fromHex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

}  // namespace

// Published Blowfish test vectors (Schneier, Eric Young's set): key, plain, cipher.
TEST(Blowfish, PublishedVectors)
{
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        // The variable-key set at the settings key's length of 16 bytes.
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F", "FEDCBA9876543210", "93142887EE3BE15C"},
    };
    // A fresh cipher for each case, so no key carries over from the previous vector.
    for (const auto& c : cases) {
        TBlowfishCipher cipher;
        cipher.setKey(fromHex(c.key));
        // The hex is made upper case to match the spelling of the table.
        EXPECT_EQ(cipher.encipher(fromHex(c.plain)).toHex().toUpper(), QByteArray(c.cipher))
            << c.key;
        EXPECT_EQ(cipher.decipher(fromHex(c.cipher)).toHex().toUpper(), QByteArray(c.plain))
            << c.key;
    }
    // ECB: equal blocks give equal cipher blocks.
    TBlowfishCipher cipher;
    cipher.setKey(fromHex("0000000000000000"));
    // Two zero blocks give the zero-key vector twice: each block is enciphered alone, with no
    // chaining.
    EXPECT_EQ(cipher.encipher(QByteArray(16, '\0')).toHex().toUpper(),
              QByteArray("4EF997456198DD784EF997456198DD78"));
}

TEST(Blowfish, RefusesWithoutKeyOrWholeBlocks)
{
    TBlowfishCipher cipher;
    EXPECT_FALSE(cipher.hasKey());
    // Without setKey, even a whole block is refused with the no-key message.
    EXPECT_EQ(errorOf([&] { cipher.encipher(QByteArray(8, 'a')); }),
              "Szyfr ustawień nie ma klucza");
    cipher.setKey(QByteArray(16, 'k'));
    // Seven bytes are not a multiple of the 8-byte block.
    EXPECT_EQ(errorOf([&] { cipher.encipher(QByteArray(7, 'a')); }),
              "Dane do szyfru nie składają się z pełnych bloków");
}

// Sha1Hex encodes the text as Windows-1250 before hashing and returns upper-case hex. An empty
// QString hashes zero bytes.
TEST(Sha1Hex, DigestsOfTheWindows1250Bytes)
{
    const struct {
        QString text;
        const char* digest;
    } cases[] = {
        {QString(), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},  // no bytes, not no text
        {QStringLiteral("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
         "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        // Reference digests of the Windows-1250 bytes, made with Python's cp1250 codec.
        {QStringLiteral("zażółć gęślą jaźń"), "7E47745426BE64D839D0C0A3751DCB49733F8417"},
        {QStringLiteral("Hasło123"), "1BCEA8CDAFD68133C1348437F5A9C44C9D91D811"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sha1Hex(c.text), QString::fromLatin1(c.digest)) << c.text.toStdString();
    }
    // The same with the data module's component.
    test::ProgramFolder folder;
    // A keyed module does not change the digest, so Sha1Hex does not depend on the cipher key.
    folder.write("installation.ini", installationWith(kTestKeyText));
    ASSERT_TRUE(CreateDataModule());
    EXPECT_EQ(Sha1Hex(QStringLiteral("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    DestroyDataModule();
}

TEST_F(DataModule, CipherLengthsAndRoundTrips)
{
    // Each text of n bytes becomes n/8 whole blocks plus one last block holding the n%8 leftover
    // bytes, zero-filled to 7, and a count byte. For example, 8 bytes give 16 bytes, which is 24
    // Base64 characters, and 16 bytes give 24 bytes, which is 32 characters. "Zażółć" fits one
    // block, so each character takes one byte.
    const struct {
        QString text;
        int base64Length;
    } cases[] = {
        {QStringLiteral("a"), 12},
        {QStringLiteral("1234567"), 12},   // 7 bytes: one block
        {QStringLiteral("12345678"), 24},  // 8 bytes: a block and one holding the count 0
        {QStringLiteral("   +0000078"), 24},
        {QStringLiteral("123456789012345"), 24},
        {QStringLiteral("1234567890123456"), 32},
        {QString::fromLatin1("abc\0\0", 5), 12},          // trailing zero bytes kept
        {QString::fromLatin1("abcdefg\0", 8), 24},
        {QString::fromLatin1("\0\0\0\0\0\0\0\0\0", 9), 24},
        {QStringLiteral("Zażółć"), 12},
    };
    for (const auto& c : cases) {
        const QString enciphered = EncryptText(c.text);
        EXPECT_EQ(enciphered.size(), c.base64Length) << c.text.toStdString();
        EXPECT_EQ(QByteArray::fromBase64(enciphered.toLatin1()).size() % 8, 0);
        const QString back = DecryptText(enciphered);
        // Comparing sizes catches trailing zero characters that were lost. The count byte, not a
        // trim of zeros, decides how many bytes come back.
        EXPECT_EQ(back.size(), c.text.size()) << c.text.toStdString();
        EXPECT_EQ(back, c.text) << c.text.toStdString();
    }
    // The empty text is the one exception to the one-extra-block rule: it maps to empty both ways.
    EXPECT_EQ(EncryptText(QString()), QString());
    EXPECT_EQ(DecryptText(QString()), QString());
}

// The blocks are the published Blowfish over the selected key characters: checked against
// fixed values made with OpenSSL's bf-ecb, and against OpenSSL itself where it is installed.
TEST_F(DataModule, CipherMatchesAnIndependentBlowfish)
{
    const struct {
        QString text;
        const char* base64;
    } cases[] = {
        {QStringLiteral("   +0000078"), "rKnuOMrM4JaIC9GOHzYPDg=="},
        {QStringLiteral("12345678"), "Ga0GdquknyJXJkbTPSg2GQ=="},
        {QStringLiteral("abc"), "SMUKWKm/yUM="},
    };
    QByteArray key;
    // The key bytes are the 16 selected characters, passed to openssl in hex through -K.
    for (int p : kKeyPositions)
        key += char(kTestKeyText[p].unicode());
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptText(c.text), QString::fromLatin1(c.base64)) << c.text.toStdString();
        EXPECT_EQ(DecryptText(QString::fromLatin1(c.base64)), c.text);
        // Without openssl only the fixed Base64 values are checked.
        if (!test::haveTool("openssl"))
            continue;
        const QByteArray bytes = c.text.toLatin1();
        QByteArray plain = bytes.left(bytes.size() / 8 * 8);
        // This repeats the module's padding by hand: "abc" becomes "abc" plus four zero bytes and
        // the count byte 3.
        QByteArray last = bytes.mid(plain.size()).leftJustified(7, '\0');
        last += char(bytes.size() % 8);
        plain += last;
        const QString in = folder.file("plain.bin");
        test::writeFile(in, plain);
        QByteArray out;
        // -nopad is needed because the plain text is already whole blocks and must not get
        // OpenSSL's own padding.
        const int rc = test::runTool("openssl", {"enc", "-bf-ecb", "-provider", "legacy",
                                                 "-provider", "default", "-nopad", "-K",
                                                 QString::fromLatin1(key.toHex()), "-in", in},
                                     &out);
        if (rc != 0)
            continue;  // an OpenSSL without its legacy provider
        EXPECT_EQ(EncryptText(c.text).toLatin1(), out.toBase64()) << c.text.toStdString();
    }
}

TEST_F(DataModule, KeyIsMadeOfTheSelectedCharacters)
{
    const QString reference = EncryptText(QStringLiteral("   +0000078"));
    QString unused = kTestKeyText;
    // Positions 2 and 23 are outside kKeyPositions, so the enciphered text must stay equal to the
    // reference.
    unused[2] = QLatin1Char('#');
    unused[23] = QLatin1Char('#');
    useKeyText(unused);
    EXPECT_EQ(EncryptText(QStringLiteral("   +0000078")), reference);
    QString used = kTestKeyText;
    // Position 22 is selected, so changing it must change the enciphered text.
    used[22] = QLatin1Char('#');
    useKeyText(used);
    EXPECT_NE(EncryptText(QStringLiteral("   +0000078")), reference);
    // Another key reads the old value as something else or refuses it.
    QString read;
    // Under the wrong key the last block's count byte comes out arbitrary. A value above 7 throws
    // kBadFormat, so the test accepts either a refusal or a different text.
    try {
        read = DecryptText(reference);
    } catch (const EDataModuleError&) {
        read = QStringLiteral("refused");
    }
    EXPECT_NE(read, QStringLiteral("   +0000078"));
}

TEST_F(DataModule, MalformedCipherTexts)
{
    // 8 bytes become two blocks, which is 24 Base64 characters, so the index 12 edits below land
    // inside the second block.
    const QString good = EncryptText(QStringLiteral("12345678"));  // 24 characters
    const struct {
        QString text;
        const char* error;
    } cases[] = {
        {good.left(12) + QLatin1Char(' ') + good.mid(12), kBadCharacter},
        {good.left(12) + QLatin1Char('\n') + good.mid(12), kBadCharacter},
        {good + QStringLiteral("\r\n"), kBadCharacter},
        {QLatin1Char(' ') + good, kBadCharacter},
        {good.left(4) + QLatin1Char('*') + good.mid(5), kBadCharacter},
        {good.left(4) + QLatin1Char('-') + good.mid(5), kBadCharacter},  // URL alphabet
        {QStringLiteral("AB=CDEFG"), kBadCharacter},                     // padding inside
        {good.left(4) + QChar(0x0105) + good.mid(5), kBadCharacter},
        {QStringLiteral("QUJD"), kBadFormat},          // 3 bytes: no whole block
        {QStringLiteral("QUJDREVGRw=="), kBadFormat},  // 7 bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf([&] { DecryptText(c.text); }), c.error) << c.text.toStdString();
    }

    // A last block whose count byte is above 7.
    for (int count : {8, 9, 255}) {
        QByteArray block("abcdefg");
        block += char(count);
        // The block is enciphered with the module's own cipher, which skips EncryptText's padding
        // so that the count byte can be set above 7.
        const QString text =
            QString::fromLatin1(dtmMain()->cSzyfr.encipher(block).toBase64());
        EXPECT_EQ(errorOf([&] { DecryptText(text); }), kBadFormat) << count;
    }

    // Bytes after the last whole block are left out.
    QByteArray bytes = QByteArray::fromBase64(good.toLatin1());
    // 16 bytes plus 3 extra: the 3 do not fill a block, and decryption uses only the first 16.
    bytes += "xyz";
    EXPECT_EQ(DecryptText(QString::fromLatin1(bytes.toBase64())), QStringLiteral("12345678"));
}

TEST(DataModuleCreation, ReportsAMissingOrWrongKeyText)
{
    const QString secret = QStringLiteral("SECRETsecretSECRETsecr");  // 22 characters
    const struct {
        const char* what;
        // No installation.ini at all; "empty key" covers a file that is present with an empty
        // value.
        QByteArray file;  // empty: no installation file
        const char* expected;
    } cases[] = {
        {"no file", QByteArray(), "nie podaje tekstu klucza szyfru"},
        {"no key", "[Installation]\nOther=1\n", "nie podaje tekstu klucza szyfru"},
        {"empty key", "[Installation]\nCipherKeyText=\n", "nie podaje tekstu klucza szyfru"},
        {"short key", installationWith(secret), "musi mieć 24 znaków, a nie 22"},
        {"long key", installationWith(secret + "abc"), "musi mieć 24 znaków, a nie 25"},
    };
    for (const auto& c : cases) {
        test::ProgramFolder folder;
        if (!c.file.isEmpty())
            folder.write("installation.ini", c.file);
        QString error;
        EXPECT_FALSE(CreateDataModule(&error)) << c.what;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << c.what << ": "
                                                               << error.toStdString();
        // The report must not quote the rejected key text.
        EXPECT_FALSE(error.contains(QStringLiteral("SECRET"))) << c.what;
        // The module stands, but nothing is enciphered without a key.
        ASSERT_NE(dtmMain(), nullptr);
        EXPECT_EQ(errorOf([] { EncryptText(QStringLiteral("   +0000078")); }),
                  "Szyfr ustawień nie ma klucza");
        // Even a failed creation must leave no override cursor pushed.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.what;
        DestroyDataModule();
    }
    // Once destroyed, all three entry points report that the module does not exist.
    EXPECT_EQ(errorOf([] { EncryptText(QStringLiteral("x")); }),
              "The data module has not been created");
    EXPECT_EQ(errorOf([] { DecryptText(QStringLiteral("SMUKWKm/yUM=")); }),
              "The data module has not been created");
    EXPECT_EQ(errorOf([] { SetupCipherKey(); }), "The data module has not been created");
}

TEST(DataModuleCreation, KeepsTheCursorAndTheInstance)
{
    test::ProgramFolder folder;
    folder.write("installation.ini", installationWith(kTestKeyText));
    QApplication::setOverrideCursor(Qt::CrossCursor);
    ASSERT_TRUE(CreateDataModule());
    // Creation leaves the caller's own override cursor in place and unchanged.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::CrossCursor);
    QApplication::restoreOverrideCursor();
    TdtmMain* first = dtmMain();
    ASSERT_TRUE(CreateDataModule());
    // A second CreateDataModule returns the instance that already exists.
    EXPECT_EQ(dtmMain(), first);
    DestroyDataModule();
    EXPECT_EQ(dtmMain(), nullptr);
}

// The shipped installation file keys the cipher; the quality setting's value stays readable.
TEST(DataModuleCreation, ShippedInstallationFile)
{
    test::ProgramFolder folder({"installation.ini"});
    // The shipped file is copied into the folder and read through the same setting lookup the
    // module uses.
    const auto keyText = readInstallationSetting(QStringLiteral("CipherKeyText"));
    ASSERT_TRUE(keyText);
    EXPECT_EQ(keyText->size(), CipherKeyTextLength);
    ASSERT_TRUE(CreateDataModule());
    // These fixed texts pin the shipped key: a different shipped key text would fail them.
    EXPECT_EQ(EncryptText(QStringLiteral("   +0000078")), "9eoR+L9NMeWBWPoSLa3R4g==");
    EXPECT_EQ(DecryptText(QStringLiteral("9eoR+L9NMeWTGcdEJUpbLA==")),
              QStringLiteral("   +00000100"));
    DestroyDataModule();
}

TEST(TimeStampHex, UnitsOfAHundredThousandthDay)
{
    // One unit is 1/100000 day, written in upper-case hex with at least eight digits. For example,
    // 1.0 is 100000 units, which is 186A0. 42949.67296 days is 4294967296 units, the first value
    // with nine digits.
    const struct {
        TDateTime t;
        const char* text;
    } cases[] = {
        {0.0, "00000000"},
        {1.0, "000186A0"},
        {1.0 / 64, "0000061A"},  // 1562.5 units: the tie goes to the even 1562
        {3.0 / 64, "00001250"},  // 4687.5 units: to the even 4688
        {0.4 / 100000, "00000000"},
        {0.6 / 100000, "00000001"},
        {42949.67296, "100000000"},  // 2017-08-02 16:09:03.744: nine digits from here
        {45292.0, "10DF61B80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeStampHex(c.t), QString::fromLatin1(c.text)) << c.t;
    }
    // Infinity and 1e15 cannot be turned into units, so both throw instead of wrapping.
    EXPECT_EQ(errorOf([] { TimeStampHex(std::numeric_limits<double>::infinity()); }),
              "The time is out of range for a time stamp");
    EXPECT_EQ(errorOf([] { TimeStampHex(1e15); }), "The time is out of range for a time stamp");
}

TEST(TimeStampHex, NegativeOrNotANumberMeansTheClocksTime)
{
    FixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    ScopedClock installed(&clock);
    // -1, -0.001 and NaN all take the clock's current time. Here that is the same text as the
    // fixed time 45292.0 above.
    for (TDateTime t : {-1.0, -0.001, std::nan("")}) {
        EXPECT_EQ(TimeStampHex(t), "10DF61B80") << t;
    }
    // Within the same 0.864 s unit the text stays the same.
    clock.set(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 300)));
    EXPECT_EQ(TimeStampHex(-1), "10DF61B80");
    clock.set(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 700)));
    // A unit is 86400 s / 100000 = 0.864 s. 300 ms either side of the instant is less than half a
    // unit, 0.432 s, so both round to the same value.
    EXPECT_EQ(TimeStampHex(-1), "10DF61B80");
    clock.set(QDateTime(QDate(2024, 1, 1), QTime(0, 0, 0, 864)));
    EXPECT_EQ(TimeStampHex(-1), "10DF61B81");

    // Rounded to the nearest unit, the ninth digit appears 0.432 s before the exact instant.
    clock.set(QDateTime(QDate(2017, 8, 2), QTime(16, 9, 3, 300)));
    // 3.300 s is 0.444 s before the exact 2^32nd unit, more than half a unit, so it still rounds
    // down to eight digits.
    EXPECT_EQ(TimeStampHex(-1), "FFFFFFFF");
    clock.set(QDateTime(QDate(2017, 8, 2), QTime(16, 9, 3, 744)));
    EXPECT_EQ(TimeStampHex(-1), "100000000");
}
