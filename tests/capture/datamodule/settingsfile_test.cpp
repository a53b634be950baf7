/*
 * Tests how TMainSettings reads the Ustawienia section of the settings file, writes back defaults
 * for missing keys, and turns texts into flags and numbers. LoadSettings reads its keys in a fixed
 * order. Lenient integer keys read true-like texts as 1 and other non-numbers as 0. Strict keys
 * throw EConvertError and end the load at that key, so later fields stay unread. Each test builds
 * a fresh data module in SetUp, destroys it in TearDown, and inspects the file through IniDocument
 * after loading. The JPEG quality is kept enciphered in FQuality and is replaced by its default
 * when it does not decipher to a number.
 */
#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/settingsfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vimago;

namespace {

const QString kSection = QStringLiteral("Ustawienia");

// A program folder with the shipped installation file, a data module and the settings.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // An ASSERT in SetUp skips the test body when the data module cannot be created, and the
        // message gives the reason.
        ASSERT_TRUE(CreateDataModule(&error)) << error.toStdString();
    }
    void TearDown() override { DestroyDataModule(); }

    // Replaces the whole file, so each call starts from only the keys given.
    void writeIni(const QByteArray& lines) { folder.write("vimago.ini", "[Ustawienia]\n" + lines); }
    std::optional<QString> stored(const QString& key) const
    {
        // nullopt means the key is absent, which is different from a key that is present with an
        // empty value.
        return IniDocument::load(folder.file("vimago.ini")).value(kSection, key);
    }
    std::string storedText(const char* key) const
    {
        // An absent key shows as (absent), which no stored value in these tests equals, so one
        // string comparison covers both cases.
        return stored(QLatin1String(key)).value_or(QStringLiteral("(absent)")).toStdString();
    }

    test::ProgramFolder folder{{QStringLiteral("installation.ini")}};
    // One object serves every row of a test, so a field whose key a load does not set keeps the
    // value from the row before.
    TMainSettings settings;
};

TEST_F(SettingsFile, FirstLoadWritesEveryDefaultItReads)
{
    // With no stored keys, each key that LoadSettings reads with write-back is filled in with its
    // default.
    settings.LoadSettings();
    struct Row {
        const char* key;
        QString text;
    };
    const Row rows[] = {
        {"PathFoto", QDir(folder.path()).absolutePath() + QLatin1Char('/')},
        {"ZarvDevice", "1"},
        {"ZarvLEDDevice", "0"},
        {"ZarvLEDDeviceApertureShift", "-3"},
        {"ZarvDeviceApertureIndexValues",
         "15>5.6, 16>6.4, 17>7.1, 18>8, 19>9, 20>10, 21>11, 22>13, 23>14, 24>16"},
        {"ZarvDeviceApertureIndex", "22"},
        {"ZarvDeviceISOIndexValues", "4>100,  5>125, 6>160, 7>200, 8>250, 9>320, 10>400"},
        {"ZarvDeviceISOIndex", "4"},
        {"ZarvLEDDeviceISOIndex", "10"},
        {"OtherFlash", "1"},
        {"ViewControl", "1"},
        {"IsCamera", "2"},
        {"WakeUpInterval", "300000"},
        {"Canon1100", "Canon EOS 1100D"},
        {"Canon600", "Canon EOS 600D Canon EOS 700D"},
        {"Canon100", "Canon EOS 100D"},
        {"CanonInitSettings", "1"},
        {"CanonLiveBrightness", "16"},
        {"OnlineView", "2"},
        {"CanonFocusMode", "1"},
        {"ProporcjaX", "50"},
        {"ProporcjaY", "50"},
        {"ProporcjaOczy1", "90"},
        {"ProporcjaOczy2", "97"},
        {"OrientacjaAparatu", "0"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(storedText(row.key), row.text.toStdString()) << row.key;
    // FileNameFormat is among these: a missing key leaves the field as it was and is not written
    // back.
    for (const char* absent : {"FileNameFormat", "FilePathStructure", "Language", "Langs",
                               "PrintXMLName", "FQuality", "ColorDepth", "DaneTeleAdresowe"})
        EXPECT_FALSE(stored(QLatin1String(absent))) << absent;
    // The keys are in the file in the order they were read.
    EXPECT_EQ(IniDocument::load(folder.file("vimago.ini")).keys(kSection).first(),
              QStringLiteral("PathFoto"));

    EXPECT_EQ(settings.PhotoFolder, QDir(folder.path()).absolutePath() + QLatin1Char('/'));
    // Flags come from exact texts. Here ZarvDevice 1 and IsCamera 2 give true.
    EXPECT_TRUE(settings.UseZarvDevice);
    EXPECT_FALSE(settings.UseZarvLEDDevice);
    EXPECT_EQ(settings.ZarvLEDApertureShift, -3);
    EXPECT_EQ(settings.ZarvApertureIndex, 22);
    EXPECT_EQ(settings.ZarvISOIndex, 4);
    EXPECT_EQ(settings.ZarvLEDISOIndex, 10);
    EXPECT_TRUE(settings.UseOtherFlash);
    EXPECT_TRUE(settings.UseViewControl);
    EXPECT_TRUE(settings.UseCamera);
    EXPECT_EQ(settings.WakeUpInterval, 300000);
    EXPECT_TRUE(settings.InitCameraFromFile);
    EXPECT_EQ(settings.LiveBrightnessIndex, 16);
    // True because the missing OnlineView key took its default from the IsCamera text, 2.
    EXPECT_TRUE(settings.OnlineViewEnabled);
    EXPECT_EQ(settings.FocusMode, 1);
    EXPECT_EQ(settings.GuideXPercent, 50);
    EXPECT_EQ(settings.EyeLine2Percent, 97);
    EXPECT_EQ(settings.CameraOrientation, 0);
}

TEST_F(SettingsFile, StoredValuesAreReadAndTheFileKeepsThem)
{
    // Every key here is present, so none of them is written over except the two notes.
    writeIni("FileNameFormat=2\nFilePathStructure=1\nZarvDevice=0\nZarvLEDDevice=1\n"
             "ZarvDeviceApertureIndexValues=edited by hand\nIsCamera=0\nOnlineView=0\n"
             "CanonFocusMode=0\nProporcjaX=40\nOrientacjaAparatu=270\nWakeUpInterval=60000\n");
    settings.LoadSettings();
    EXPECT_EQ(settings.FileNameFormat, 2);
    EXPECT_EQ(settings.FilePathStructure, 1);
    EXPECT_FALSE(settings.UseZarvDevice);
    EXPECT_TRUE(settings.UseZarvLEDDevice);
    EXPECT_FALSE(settings.UseCamera);
    EXPECT_FALSE(settings.OnlineViewEnabled);
    EXPECT_EQ(settings.FocusMode, 0);
    EXPECT_EQ(settings.GuideXPercent, 40);
    EXPECT_EQ(settings.CameraOrientation, 270);
    EXPECT_EQ(settings.WakeUpInterval, 60000);
    // The two notes are rewritten at every load.
    EXPECT_EQ(storedText("ZarvDeviceApertureIndexValues"),
              std::string(TMainSettings::kApertureIndexValues));
    // A stored value stays in the file exactly as written.
    EXPECT_EQ(storedText("FileNameFormat"), "2");
}

TEST_F(SettingsFile, FlagsAndCameraChoiceMatchTheirTextsExactly)
{
    struct Row {
        QByteArray zarv;
        QByteArray isCamera;
        bool useZarv;
        bool useCamera;
    };
    // Only the exact text 1 turns the Zarv flag on, and only 2 turns the camera on. True, yes, 01
    // and 20 all read as off, yet 2 with a trailing space still reads as on.
    const Row rows[] = {
        {"1", "2", true, true},   {"True", "1", false, false}, {"yes", "0", false, false},
        {"01", "20", false, false}, {"0", "2 ", false, true},
    };
    for (const Row& row : rows) {
        writeIni("ZarvDevice=" + row.zarv + "\nIsCamera=" + row.isCamera + "\n");
        settings.LoadSettings();
        EXPECT_EQ(settings.UseZarvDevice, row.useZarv) << row.zarv.constData();
        EXPECT_EQ(settings.UseCamera, row.useCamera) << row.isCamera.constData();
    }
}

TEST_F(SettingsFile, FileNameFormatKeepsTheFieldWhenMissing)
{
    // With the key missing, the field stays at 1 and nothing is written.
    settings.FileNameFormat = 1;
    settings.LoadSettings();
    EXPECT_EQ(settings.FileNameFormat, 1);
    // yes is a true-like text, so the lenient read gives 1 and overwrites the 2 set just before.
    writeIni("FileNameFormat=yes\n");
    settings.FileNameFormat = 2;
    settings.LoadSettings();
    EXPECT_EQ(settings.FileNameFormat, 1);
}

TEST_F(SettingsFile, Canon600AlwaysNamesThe700D)
{
    struct Row {
        const char* stored;  // null: missing
        const char* expected;
    };
    // When the stored text lacks the required second model name, that name is appended after a
    // space and the joined text is written back. A text that already holds it, in any position, is
    // kept as it is.
    const Row rows[] = {
        {nullptr, "Canon EOS 600D Canon EOS 700D"},
        {"Canon EOS 600D", "Canon EOS 600D Canon EOS 700D"},
        {"Canon EOS 700D Canon EOS 600D", "Canon EOS 700D Canon EOS 600D"},
        {"Canon EOS 750D", "Canon EOS 750D Canon EOS 700D"},
    };
    for (const Row& row : rows) {
        // No stored text means the built-in default is used and written.
        writeIni(row.stored ? QByteArray("Canon600=") + row.stored + "\n" : QByteArray());
        settings.LoadSettings();
        EXPECT_EQ(settings.Canon600Models.toStdString(), row.expected);
        EXPECT_EQ(storedText("Canon600"), row.expected);
        // A second load leaves it as it is.
        settings.LoadSettings();
        EXPECT_EQ(storedText("Canon600"), row.expected);
    }
}

TEST_F(SettingsFile, PhotoFolderEndsWithASeparatorWhileTheFileKeepsItsText)
{
    struct Row {
        QByteArray stored;
        const char* folder;
    };
    // The field gains a trailing slash, and a trailing backslash becomes one. The D: row shows
    // that inner backslashes turn into slashes too, while the file keeps the text as typed.
    const Row rows[] = {
        {"/srv/zdjecia", "/srv/zdjecia/"},
        {"/srv/zdjecia/", "/srv/zdjecia/"},
        {"/srv/zdjecia\\", "/srv/zdjecia/"},
        {"D:\\Zdjecia", "D:/Zdjecia/"},
    };
    for (const Row& row : rows) {
        writeIni("PathFoto=" + row.stored + "\n");
        settings.LoadSettings();
        EXPECT_EQ(settings.PhotoFolder.toStdString(), row.folder);
        EXPECT_EQ(storedText("PathFoto"), row.stored.toStdString());
    }
}

TEST_F(SettingsFile, OnlineViewNeedsATextBeginningWith2)
{
    struct Row {
        QByteArray isCamera;
        const char* onlineView;  // null: missing
        bool enabled;
        const char* storedAfter;
    };
    // When OnlineView is missing, its default follows the IsCamera text and is written. When
    // present, only a text whose first character is 2 enables it, whatever IsCamera says, so 2abc
    // is on and 02 is off.
    const Row rows[] = {
        {"2", nullptr, true, "2"},     {"0", nullptr, false, "0"}, {"2", "2abc", true, "2abc"},
        {"2", "02", false, "02"},      {"0", "2", true, "2"},      {"2", "0", false, "0"},
    };
    for (const Row& row : rows) {
        QByteArray lines = "IsCamera=" + row.isCamera + "\n";
        if (row.onlineView)
            lines += QByteArray("OnlineView=") + row.onlineView + "\n";
        writeIni(lines);
        settings.LoadSettings();
        EXPECT_EQ(settings.OnlineViewEnabled, row.enabled) << row.isCamera.constData();
        EXPECT_EQ(storedText("OnlineView"), row.storedAfter);
    }
}

TEST_F(SettingsFile, LenientIntegersTakeTrueLikeTextsAsOne)
{
    struct Row {
        QByteArray text;
        int value;
    };
    // Digit texts with an optional minus sign parse as numbers. yes and TRUE give 1. Any other
    // text gives 0, including one with trailing characters such as 12x.
    const Row rows[] = {{"17", 17}, {"-4", -4}, {"yes", 1}, {"TRUE", 1}, {"abc", 0}, {"12x", 0}};
    for (const Row& row : rows) {
        writeIni("ZarvDeviceApertureIndex=" + row.text + "\nCanonFocusMode=" + row.text + "\n");
        settings.LoadSettings();
        EXPECT_EQ(settings.ZarvApertureIndex, row.value) << row.text.constData();
        // Present keys are not rewritten.
        EXPECT_EQ(storedText("ZarvDeviceApertureIndex"), row.text.toStdString());
    }
}

// A strict key that holds no number stops the load there: the keys before it are read,
// the ones after keep the values the fields had.
TEST_F(SettingsFile, StrictIntegerStopsTheLoadAtItsKey)
{
    struct Row {
        const char* key;
        QByteArray text;
    };
    const Row rows[] = {
        {"CanonLiveBrightness", "abc"}, {"ProporcjaX", "5%"},  {"ProporcjaY", "-"},
        {"ProporcjaOczy1", "yes"},      {"ProporcjaOczy2", "9 7"}, {"OrientacjaAparatu", "90.0"},
    };
    // The strict keys in the order LoadSettings reads them. values[] below lists the matching
    // fields in the same order.
    const char* const order[] = {"CanonLiveBrightness", "ProporcjaX", "ProporcjaY",
                                 "ProporcjaOczy1", "ProporcjaOczy2", "OrientacjaAparatu"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        QByteArray lines = "IsCamera=0\n";
        for (const char* key : order)
            lines += QByteArray(key) + "=" + (key == std::string(row.key) ? row.text : "33") + "\n";
        writeIni(lines);
        // A fresh object for each row, with -1 marks in all six fields, so a value left by an
        // earlier row cannot pass for an unread field.
        TMainSettings fresh;
        fresh.LiveBrightnessIndex = fresh.GuideXPercent = fresh.GuideYPercent = -1;
        fresh.EyeLine1Percent = fresh.EyeLine2Percent = fresh.CameraOrientation = -1;
        try {
            fresh.LoadSettings();
            // Reached only when the load did not throw.
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + row.text.toStdString() + "' is not a valid integer value");
        }
        const int values[] = {fresh.LiveBrightnessIndex, fresh.GuideXPercent,
                              fresh.GuideYPercent,       fresh.EyeLine1Percent,
                              fresh.EyeLine2Percent,     fresh.CameraOrientation};
        bool reached = false;
        for (int i = 0; i < 6; ++i) {
            // reached turns true at the bad key and stays true. So the bad key and every key after
            // it must still hold -1, and 33 marks the keys read before it. For ProporcjaY,
            // brightness and X hold 33, and Y onward hold -1.
            reached = reached || order[i] == std::string(row.key);
            EXPECT_EQ(values[i], reached ? -1 : 33) << order[i];
        }
        // The bad text stays in the file for the operator to see.
        EXPECT_EQ(storedText(row.key), row.text.toStdString());
    }
}

TEST_F(SettingsFile, StrictFailureOfTheLiveBrightnessLeavesOnlineViewUnread)
{
    // OnlineView is read after CanonLiveBrightness, so the throw leaves both its field and its key
    // untouched. Canon100 is read earlier, so it has already been written.
    writeIni("IsCamera=2\nCanonLiveBrightness=x\n");
    settings.OnlineViewEnabled = false;
    EXPECT_THROW(settings.LoadSettings(), EConvertError);
    EXPECT_FALSE(settings.OnlineViewEnabled);
    EXPECT_FALSE(stored(QStringLiteral("OnlineView")));
    EXPECT_EQ(storedText("Canon100"), "Canon EOS 100D");
}

TEST_F(SettingsFile, AccessorsReadWithDefaultsAndWriteBackOnRequest)
{
    // Set first, because LoadSettings does not run in this test.
    settings.SetIniFileName();
    writeIni("Text=abc\nYes=yes\nNumber=12\n");
    struct Row {
        const char* key;
        bool writeBack;
        int value;
        const char* storedAfter;
    };
    // ReadSettingInt reads leniently: abc gives 0 and yes gives 1, and the stored text is not
    // rewritten. A missing key gives the default 5 and is written only when write-back is asked
    // for.
    const Row rows[] = {
        {"Text", true, 0, "abc"},     {"Yes", true, 1, "yes"},     {"Number", false, 12, "12"},
        {"Missing", true, 5, "5"},    {"Other", false, 5, "(absent)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(settings.ReadSettingInt(QLatin1String(row.key), 5, row.writeBack), row.value)
            << row.key;
        EXPECT_EQ(storedText(row.key), row.storedAfter) << row.key;
    }
    EXPECT_EQ(settings.ReadSettingText(QStringLiteral("Text"), QStringLiteral("d"), true),
              QStringLiteral("abc"));
    EXPECT_EQ(settings.ReadSettingText(QStringLiteral("NoText"), QStringLiteral("d"), false),
              QStringLiteral("d"));
    EXPECT_FALSE(stored(QStringLiteral("NoText")));
    EXPECT_EQ(settings.ReadSettingText(QStringLiteral("NoText"), QStringLiteral("d"), true),
              QStringLiteral("d"));
    EXPECT_EQ(storedText("NoText"), "d");

    settings.WriteSettingText(QStringLiteral("UsePrinter"), QStringLiteral("PDF"));
    settings.WriteSettingInt(QStringLiteral("PrinterPaperSize"), -1);
    EXPECT_EQ(storedText("UsePrinter"), "PDF");
    EXPECT_EQ(storedText("PrinterPaperSize"), "-1");

    // The save methods write the current field values under the keys LoadSettings reads them from.
    settings.ZarvApertureIndex = 19;
    settings.LiveBrightnessIndex = 12;
    settings.SaveApertureIndex();
    settings.SaveLiveBrightness();
    EXPECT_EQ(storedText("ZarvDeviceApertureIndex"), "19");
    EXPECT_EQ(storedText("CanonLiveBrightness"), "12");
}

TEST_F(SettingsFile, JpegQualityIsStoredEnciphered)
{
    EXPECT_EQ(TMainSettings::QualityPlainText(78), QStringLiteral("   +0000078"));
    EXPECT_EQ(TMainSettings::QualityPlainText(0), QStringLiteral("   +000000"));
    EXPECT_EQ(TMainSettings::QualityPlainText(-5), QStringLiteral("   -000005"));

    // With no FQuality stored, the default 78 is taken and written enciphered, and DecryptText
    // turns it back into the plain form.
    ASSERT_TRUE(settings.LoadQualitySettings());
    EXPECT_EQ(settings.JpegQuality, 78);
    const QString written = stored(QStringLiteral("FQuality")).value_or(QString());
    EXPECT_EQ(DecryptText(written), QStringLiteral("   +0000078"));

    // A value enciphered with EncryptText loads as its number, and a save enciphers the field's
    // new value.
    writeIni("FQuality=" + EncryptText(QStringLiteral("   +0000090")).toLatin1() + "\n");
    settings.LoadQualitySettings();
    EXPECT_EQ(settings.JpegQuality, 90);
    settings.JpegQuality = 95;
    settings.SaveQualitySettings();
    EXPECT_EQ(DecryptText(stored(QStringLiteral("FQuality")).value_or(QString())),
              QStringLiteral("   +0000095"));
}

TEST_F(SettingsFile, JpegQualityThatDoesNotDecipherToANumberIsReportedAndReplaced)
{
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    // Two bad forms: an enciphered non-number, and a text that is not an enciphered value at all.
    // For both, the load still returns true.
    for (const QString& bad : {EncryptText(QStringLiteral("high")), QStringLiteral("***")}) {
        SCOPED_TRACE(bad.toStdString());
        recorder.shown.clear();
        writeIni("FQuality=" + bad.toLatin1() + "\n");
        // Set to 60 so the test can tell that the default 78 was taken rather than the field kept.
        settings.JpegQuality = 60;
        EXPECT_TRUE(settings.LoadQualitySettings());
        EXPECT_EQ(settings.JpegQuality, 78);
        // Exactly one message, an error, for each bad load.
        ASSERT_EQ(recorder.shown.size(), 1u);
        EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
        // The default went back enciphered: the next load is clean.
        EXPECT_EQ(DecryptText(QString::fromStdString(storedText("FQuality"))),
                  QStringLiteral("   +0000078"));
        recorder.shown.clear();
        settings.LoadQualitySettings();
        EXPECT_TRUE(recorder.shown.empty());
    }
}

}  // namespace
