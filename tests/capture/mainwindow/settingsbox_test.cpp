// The capture program's box for settings it cannot save, in each of its four languages: the
// program started on a read-only vimago.ini or on a full disk shows the real box, and every word
// of it is in the language of the program.
#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/languageswitch.h"
#include "common/langfile.h"
#include "common/qttexts.h"
#include "platform/inifile.h"
#include "tests/support/answeredboxes.h"
#include "tests/support/pump.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vimago::test {
namespace {

// One run, made of the language file the program starts in and whether saving fails for lack of
// space or because the file is read-only. name becomes the test's suffix.
struct SettingsBoxCase {
    const char* name;
    const char* language;
    bool fullDisk;  // else the file is read-only
};

class SettingsNotSavedBox : public ::testing::TestWithParam<SettingsBoxCase> {
protected:
    // Besides the window and the data module, Qt's own texts go back to English and the language
    // file name loses its source, so the next case starts with no language.
    void TearDown() override
    {
        window.reset();
        OpenLanguageFile(QString());
        UseQtTexts(QLocale::English);
        SetLanguageFileName(QString());
        setLanguageFileNameSource(nullptr);
        DestroyDataModule();
    }

    // Reads the expected text from the language file in the source tree, not the folder's copy,
    // and removes its quotes. A missing key gives an empty string, which the test rejects.
    QString misc(const char* key) const
    {
        return IniDocument::fromText(readFile(sourceDataFile(QString::fromLatin1(GetParam().language))))
            .value(QStringLiteral("Misc"), QLatin1String(key))
            .value_or(QString())
            .remove(QLatin1Char('"'));
    }

    // All four language files and their printout files are installed, so whichever language
    // vimago.ini names can be loaded.
    ProgramFolder folder{{"installation.ini", "Polish.ini", "English.ini", "French.ini", "Dutch.ini",
                          "VimagoPrintoutsPL.xml", "VimagoPrintoutsEN.xml", "VimagoPrintoutsFR.xml",
                          "VimagoPrintoutsNL.xml", "Podstawowy.wmf"}};
    std::unique_ptr<TfrmMain> window;
};

TEST_P(SettingsNotSavedBox, SaysWhyInTheProgramsLanguage)
{
    const SettingsBoxCase& c = GetParam();
    // Only the full-disk cases mount a small disk on the program folder. Where it cannot be
    // mounted, the case is skipped and gives the reason.
    std::optional<SmallDisk> disk;
    if (c.fullDisk) {
        disk.emplace(folder.path());
        if (!disk->mounted())
            GTEST_SKIP() << disk->why();
    }
    // vimago.ini is written before the disk is filled or the file is made read-only, so the
    // program starts on settings it can read but cannot save. The colour depth and address keep
    // other prompts away.
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth + "\nDaneTeleAdresowe=Foto Studio\n"
                                   "IsCamera=0\nLanguage=" + c.language + "\n");
    if (c.fullDisk)
        ASSERT_TRUE(disk->fill());
    else
        ASSERT_TRUE(QFile::setPermissions(folder.file("vimago.ini"), QFileDevice::ReadOwner
                                                                        | QFileDevice::ReadGroup
                                                                        | QFileDevice::ReadOther));
    // This copy must still match at the end, which shows that the failed saves left the file
    // untouched.
    const QByteArray before = readFile(folder.file("vimago.ini"));

    // Each box answered with Enter through its own window, its text kept.
    AnsweredBoxes boxes;
    const QStringList& texts = boxes.texts;
    // The window is made while AnsweredBoxes is alive, so every box the start shows is answered
    // and its text kept.
    window = std::make_unique<TfrmMain>();
    window->show();
    const QString notSaved = misc("SettingsNotSaved");
    ASSERT_FALSE(notSaved.isEmpty());
    // texts.filter looks for a substring, so the trimmed text matches a box even if the language
    // file pads it with blanks.
    ASSERT_TRUE(pumpUntil([&] { return texts.filter(notSaved.trimmed()).size() > 0; }))
        << texts.join(QLatin1Char('|')).toStdString();
    // The start over: the window is up with no box left open.
    ASSERT_TRUE(pumpUntil([&] {
        return QTest::qWaitForWindowExposed(window.get(), 0) && !QApplication::activeModalWidget();
    }));

    const QString box = texts.filter(notSaved.trimmed()).front();
    // The reason in the box must be that language's own text for a full disk or for a read-only
    // file.
    EXPECT_TRUE(box.contains(misc(c.fullDisk ? "SysErrNoSpace" : "FileReadOnly"))) << box.toStdString();
    EXPECT_EQ(texts.filter(notSaved.trimmed()).size(), 1)
        << "one box for the run of failed writes: " << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(folder.file("vimago.ini")), before);
    // In every language other than English, no common English word may remain. The folder path is
    // removed first because its own words could match.
    if (QLatin1String(c.language) != QLatin1String("English.ini")) {
        static const QRegularExpression english(
            QStringLiteral("\\b(cannot|write|written|disk|space|read-only|only|file|failed|saved|settings|no)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        QString words = box;
        words.remove(QDir::toNativeSeparators(folder.path()));
        EXPECT_FALSE(english.match(words).hasMatch()) << box.toStdString();
    }
}

// Eight cases: each of the four languages with a read-only file and with a full disk, each named
// by its name field.
INSTANTIATE_TEST_SUITE_P(
    Languages, SettingsNotSavedBox,
    ::testing::Values(SettingsBoxCase{"PolishReadOnly", "Polish.ini", false},
                      SettingsBoxCase{"PolishFullDisk", "Polish.ini", true},
                      SettingsBoxCase{"EnglishReadOnly", "English.ini", false},
                      SettingsBoxCase{"EnglishFullDisk", "English.ini", true},
                      SettingsBoxCase{"FrenchReadOnly", "French.ini", false},
                      SettingsBoxCase{"FrenchFullDisk", "French.ini", true},
                      SettingsBoxCase{"DutchReadOnly", "Dutch.ini", false},
                      SettingsBoxCase{"DutchFullDisk", "Dutch.ini", true}),
    [](const ::testing::TestParamInfo<SettingsBoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimago::test
