/*
 * Checks, for each language in test::kLanguages, that the errors of the file operations, the
 * settings cipher, data-module creation and the EXIF writer use that language's Misc texts. Each
 * language file is opened for the program with OpenLanguageFile and also read directly as an
 * IniDocument, so the expected pattern comes from the same file the program reads. isFilledIn
 * compares each error with a pattern whose %1, %2... placeholders have been filled in.
 */
#include "capture/datamodule/cipher.h"
#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/shellfileop.h"
#include "common/langfile.h"
#include "picture/exifphoto.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// Whether `text` is the language file's text `pattern` with its %1, %2... filled in.
bool isFilledIn(const QString& text, const QString& pattern)
{
    // An empty pattern, meaning a missing key, must not match every text.
    if (pattern.isEmpty())
        return false;
    qsizetype from = 0;
    // The literal pieces must appear in order. For example, "File %1 not found" needs "File "
    // followed later by " not found". Only single-digit placeholders are split.
    for (const QString& part : pattern.split(QRegularExpression(QStringLiteral("%\\d")))) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}

}  // namespace

// The errors of the file operations, the settings cipher, the installation file and the EXIF
// writer in the language in force, as the operator reads them in the boxes.
TEST(OperatorTexts, ErrorsInTheLanguageInForce)
{
    test::ProgramFolder folder({"Polish.ini", "English.ini", "French.ini", "Dutch.ini", "FExifTest.jpg"});
    for (const char* language : test::kLanguages) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(OpenLanguageFile(QString::fromLatin1(language)));
        const IniDocument file = IniDocument::load(folder.file(language));
        const auto misc = [&](const char* key) { return file.value("Misc", key).value_or(QString()); };

        TShellFileOperation op;
        op.Operation = foCopy;
        op.SourceFiles = {folder.file("none.jpg")};
        op.DestFiles = {folder.file("copy.jpg")};
        QString error;
        EXPECT_FALSE(op.Execute(&error));
        EXPECT_TRUE(isFilledIn(error, misc("FileOpNotFound"))) << error.toStdString();
        // 7 matches no operation, so the unknown-operation text is expected.
        op.Operation = 7;
        EXPECT_FALSE(op.Execute(&error));
        EXPECT_TRUE(isFilledIn(error, misc("FileOpUnknown"))) << error.toStdString();

        try {
            TBlowfishCipher().encipher(QByteArray(8, 'a'));
            ADD_FAILURE() << "no error";
        } catch (const EDataModuleError& e) {
            EXPECT_EQ(e.message(), misc("CipherNoKey"));
        }

        // No installation file.
        EXPECT_FALSE(CreateDataModule(&error));
        // No installation file was written, so creation fails with the translated no-key-text
        // report.
        EXPECT_TRUE(isFilledIn(error, misc("InstallationNoKeyText"))) << error.toStdString();
        DestroyDataModule();

        TExifPhoto photo;
        photo.FileName = folder.file("FExifTest.jpg");
        ASSERT_EQ(photo.ReadExif(false, false), 0);
        const QImage picture(64, 48, QImage::Format_RGB32);
        photo.Bitmap = &picture;
        // 70000 characters cannot fit in one JPEG APP1 segment, which is limited to 64 KiB, so
        // saving must throw ExifError.
        photo.UserComment = QString(70000, QLatin1Char('c'));
        try {
            photo.SaveJpegWithExif(folder.file("out.jpg"));
            ADD_FAILURE() << "no error";
        } catch (const ExifError& e) {
            EXPECT_TRUE(isFilledIn(QString::fromUtf8(e.what()), misc("ExifDoesNotFit"))) << e.what();
        }
    }
    // An empty name resets the language, so later tests do not run with the last language still
    // open.
    OpenLanguageFile(QString());
}
