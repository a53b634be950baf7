/*
 * Tests the language switch against a fake window and four language files written into a program
 * folder, and the free functions behind it that find a language, choose its printouts file and
 * build the lens captions. The fixture writes Polish, English, French and Dutch files with the
 * same keys, so cases differ only in their texts. The fake records each setting written, each
 * printouts load and each caption, so a test can assert both what a switch changed and what it
 * left alone. SetLanguage with a name applies and stores it; without one it reads the stored
 * "Language" setting.
 */
#include "capture/mainwindow/languageswitch.h"
#include "common/langfile.h"
#include "platform/programfolder.h"
#include "tests/support/testsupport.h"

#include <QMap>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

using namespace vimago;
using test::ProgramFolder;

namespace {

// A main window reduced to what the language switch touches: a settings map, a window
// "frmMain" with a translated button, the lens buttons, and records of the rest.
class FakeWindow : public TLanguageWindow {
public:
    // Builds a widget "frmMain" with three buttons whose object names match the keys the language
    // files use, e.g. "frmMain.btnUstawienia.Caption", so applying a file can reach them by window
    // and button name. The starting captions are the Polish texts, the same as Polish.ini.
    FakeWindow()
    {
        form.setObjectName("frmMain");
        settingsButton = new QPushButton(QStringLiteral("Ustawienia..."), &form);
        settingsButton->setObjectName("btnUstawienia");
        nearer = new QPushButton(QStringLiteral("Bliżej"), &form);
        nearer->setObjectName("btnBlizej");
        farther = new QPushButton(QStringLiteral("Dalej"), &form);
        farther->setObjectName("btnDalej");
    }

    QString ReadSettingText(const QString& key, const QString& defaultText, bool writeBack) override
    {
        // The switch must only read settings and never write defaults back; a write-back here
        // would also break the checks that the only key written is "Language".
        EXPECT_FALSE(writeBack) << key.toStdString();
        const QString v = settings.value(key);
        // An empty value and a missing key act the same: both give the default, e.g. no "Language"
        // key returns defaultText.
        return v.isEmpty() ? defaultText : v;
    }
    void WriteSettingText(const QString& key, const QString& text) override
    {
        settings[key] = text;
        // Keeps every written key in order, so a test can assert that exactly one write, of
        // "Language", happened.
        writes << key;
    }
    // The list ends with a null pointer, so the switch is exercised with a null entry among the
    // translated windows.
    QList<QWidget*> TranslatedWindows() override { return {&form, nullptr}; }
    QString LensCaption(bool isNearer) const override
    {
        // Reads the button's own text, so the arrow line added by one switch is what the next
        // switch is given.
        return (isNearer ? nearer : farther)->text();
    }
    void SetLensCaption(bool isNearer, const QString& caption) override
    {
        (isNearer ? nearer : farther)->setText(caption);
    }
    void SetLanguageButtonCaption(const QString& caption) override { languageButton = caption; }
    void SetPrintoutsFile(const QString& path) override { printoutsFile = path; }
    QString StatusText() const override { return status; }
    void SetStatusText(const QString& text) override { status = text; }
    bool PhotoReceived() const override { return photoReceived; }
    // Fixed at 1200 x 1600, the size the status-text cases expect in texts such as "Photo
    // 1200x1600 pixels".
    QSize PhotoSize() const override { return QSize(1200, 1600); }
    // Records the printouts file in force at the moment of loading, so a test sees both that the
    // list was refilled and from which file.
    void LoadPrintouts() override { loadedWith << printoutsFile; }
    void ClearConnectButtonCaption() override { connectCaption.clear(); }

    QMap<QString, QString> settings;
    QStringList writes;
    QWidget form;
    QPushButton* settingsButton;
    QPushButton* nearer;
    QPushButton* farther;
    // Starts as "PL" so a test can see that the caption stays when no language is stored.
    QString languageButton = QStringLiteral("PL");
    QString printoutsFile;
    QString status;
    bool photoReceived = false;
    QStringList loadedWith;
    // Starts non-empty so that ClearConnectButtonCaption can be observed.
    QString connectCaption = QStringLiteral("Połącz");
};

// Builds the text of a language file: a [frmMain] section with the three button captions and a
// [Misc] section with five texts; e.g. the English call gives
// "[frmMain]\nfrmMain.btnUstawienia.Caption=Settings...\n..." up to
// "sCalibrationPhoto=Calibration\n".
QByteArray languageFile(const char* settings, const char* nearer, const char* farther,
                        const char* noPhoto, const char* photo, const char* pixels,
                        const char* sample, const char* calibration)
{
    return QByteArray("[frmMain]\nfrmMain.btnUstawienia.Caption=") + settings +
           "\nfrmMain.btnBlizej.Caption=" + nearer + "\nfrmMain.btnDalej.Caption=" + farther +
           "\n[Misc]\nsNoPhoto=" + noPhoto + "\nsPhotoSpace=" + photo + "\nsPixels=" + pixels +
           "\nsPassPhotoExample=" + sample + "\nsCalibrationPhoto=" + calibration + "\n";
}

class LanguageSwitch : public ::testing::Test {
protected:
    LanguageSwitch()
    {
        // The Polish texts equal the fake's starting captions and the Polish defaults that the
        // status-text cases start from.
        folder.write("Polish.ini", languageFile("Ustawienia...", "Bliżej", "Dalej", "Brak zdjęcia",
                                                "Zdjęcie", "pikseli", "Przykład", "Kalibracja"));
        folder.write("English.ini", languageFile("Settings...", "Closer", "Further", "No photo",
                                                 "Photo", "pixels", "Sample", "Calibration"));
        folder.write("French.ini", languageFile("Paramètres...", "Plus près", "Plus loin",
                                                "Pas de photo", "Photo", "pixels", "Exemple", "Étalonnage"));
        folder.write("Dutch.ini", languageFile("Instellingen...", "Dichterbij", "Verder",
                                               "Geen foto", "Foto", "pixels", "Voorbeeld", "Kalibratie"));
    }
    void TearDown() override
    {
        // The open language file and its name are global and outlive the fixture; without this
        // reset a language chosen in one test would still be in force in the next, e.g. LangText
        // would keep returning English.
        OpenLanguageFile(QString());
        SetLanguageFileName(QString());
    }

    ProgramFolder folder;
    FakeWindow window;
    // Declared after window, so members are built in that order and the switch is given a window
    // that already exists.
    TLanguageSwitch languages{window};
};

}  // namespace

// Languages() is the menu table; the cases follow its order, and with an empty setting each
// language gets "VimagoPrintouts" plus its caption plus ".xml".
TEST(LanguageTable, FilesCaptionsMenuItemsAndPrintouts)
{
    const struct {
        const char* file;
        const char* caption;
        const char* item;
        const char* printouts;
    } cases[] = {
        {"Polish.ini", "PL", "PLPolski1", "VimagoPrintoutsPL.xml"},
        {"French.ini", "FR", "FRFranais1", "VimagoPrintoutsFR.xml"},
        {"English.ini", "EN", "ENEnglish1", "VimagoPrintoutsEN.xml"},
        {"Dutch.ini", "NL", "NLNederlands1", "VimagoPrintoutsNL.xml"},
    };
    ASSERT_EQ(Languages().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        const TLanguage* language = FindLanguage(cases[i].file);
        // Comparing pointers checks that FindLanguage returns the table entry itself at index i,
        // so the cases must stay in table order.
        ASSERT_EQ(language, &Languages()[i]);  // menu order: PL, FR, EN, NL
        EXPECT_STREQ(language->caption, cases[i].caption);
        EXPECT_STREQ(language->menuItem, cases[i].item);
        EXPECT_EQ(PrintoutsFileFor(cases[i].file, QString()), cases[i].printouts);
    }
    // Names compare exactly.
    for (const char* other : {"english.ini", "Custom.ini", "", "English", "/tmp/English.ini"}) {
        // A lower-case name, a name without ".ini" or a full path is not found, and with no
        // language no printouts file is given.
        EXPECT_EQ(FindLanguage(other), nullptr) << other;
        EXPECT_EQ(PrintoutsFileFor(other, QString()), QString()) << other;
    }
}

// For Polish the setting is taken only as a bare file name; empty, or any value with a directory
// part, backslash or "..", falls back to VimagoPrintoutsPL.xml.
TEST(LanguageTable, PolishPrintoutsFromTheSetting)
{
    const struct {
        const char* setting;
        const char* file;
    } cases[] = {
        {"", "VimagoPrintoutsPL.xml"},
        {"VimagoPrintoutsPoziomo.xml", "VimagoPrintoutsPoziomo.xml"},
        {"VimagoPrintouts.xml", "VimagoPrintouts.xml"},
        // A path is not taken from the settings file.
        {"../VimagoPrintouts.xml", "VimagoPrintoutsPL.xml"},
        {"/etc/passwd", "VimagoPrintoutsPL.xml"},
        {"C:\\Vimago\\Moje.xml", "VimagoPrintoutsPL.xml"},
        {"..", "VimagoPrintoutsPL.xml"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrintoutsFileFor("Polish.ini", c.setting), c.file) << c.setting;
        // Only the Polish file is named by the setting.
        EXPECT_EQ(PrintoutsFileFor("English.ini", c.setting), "VimagoPrintoutsEN.xml");
    }
}

// The nearer caption keeps the text before the first line break and adds "\n<<<|<<| < "; the
// farther caption keeps the text after the last line break and puts " > |>>|>>>\n" before it. E.g.
// "Closer\n<<<|<<| < " gives "Closer" for nearer but the arrow line itself for farther; an empty
// text gives an empty word.
TEST(LanguageTable, LensCaptionsKeepOneArrowLine)
{
    const struct {
        const char* given;
        const char* nearer;
        const char* farther;
    } cases[] = {
        {"Bliżej", "Bliżej\n<<<|<<| < ", " > |>>|>>>\nBliżej"},
        // An arrow line left by an earlier switch is replaced, not added to.
        {"Closer\n<<<|<<| < ", "Closer\n<<<|<<| < ", " > |>>|>>>\n<<<|<<| < "},
        {" > |>>|>>>\nFurther", " > |>>|>>>\n<<<|<<| < ", " > |>>|>>>\nFurther"},
        {"", "\n<<<|<<| < ", " > |>>|>>>\n"},
    };
    for (const auto& c : cases) {
        const QString given = QString::fromUtf8(c.given);
        EXPECT_EQ(NearerLensCaption(given), QString::fromUtf8(c.nearer)) << c.given;
        EXPECT_EQ(FartherLensCaption(given), QString::fromUtf8(c.farther)) << c.given;
        // Applying either function to its own result changes nothing, so repeated switches never
        // pile up arrow lines.
        EXPECT_EQ(NearerLensCaption(NearerLensCaption(given)), NearerLensCaption(given));
        EXPECT_EQ(FartherLensCaption(FartherLensCaption(given)), FartherLensCaption(given));
    }
}

// Each language: its texts applied, its button caption, its printouts file, the name stored.
TEST_F(LanguageSwitch, ChosenLanguageIsAppliedAndStored)
{
    const struct {
        const char* file;
        const char* settingsCaption;
        const char* nearer;
        const char* button;
        const char* printouts;
    } cases[] = {
        {"English.ini", "Settings...", "Closer", "EN", "VimagoPrintoutsEN.xml"},
        {"French.ini", "Paramètres...", "Plus près", "FR", "VimagoPrintoutsFR.xml"},
        {"Dutch.ini", "Instellingen...", "Dichterbij", "NL", "VimagoPrintoutsNL.xml"},
        {"Polish.ini", "Ustawienia...", "Bliżej", "PL", "VimagoPrintoutsPL.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Cleared per case, so each case's checks see only the records of its own switch.
        window.writes.clear();
        window.loadedWith.clear();
        languages.SetLanguage(c.file);
        EXPECT_EQ(languages.LanguageFile(), c.file);
        EXPECT_EQ(LanguageFileName(), c.file);
        EXPECT_EQ(window.settings.value("Language"), c.file);
        EXPECT_EQ(window.writes, QStringList{"Language"});  // never "PrintXMLName"
        EXPECT_EQ(window.settingsButton->text(), QString::fromUtf8(c.settingsCaption));
        // The nearer lens button takes the file's word plus the single arrow line.
        EXPECT_EQ(window.nearer->text(), QString::fromUtf8(c.nearer) + "\n<<<|<<| < ");
        EXPECT_EQ(window.languageButton, c.button);
        // The printouts file is given as a path inside the program folder, not as a bare name.
        EXPECT_EQ(window.printoutsFile, folder.file(c.printouts));
        EXPECT_EQ(window.loadedWith, QStringList{folder.file(c.printouts)});
        // Each switch empties the connect button's caption.
        EXPECT_TRUE(window.connectCaption.isEmpty());
    }
}

// The next start applies the stored name without writing it again.
TEST_F(LanguageSwitch, StoredLanguageAtShowing)
{
    // The name is put into the fake settings directly, as a previous run would have stored it;
    // SetLanguage() without a name reads it from there.
    window.settings["Language"] = "English.ini";
    languages.SetLanguage();
    EXPECT_TRUE(window.writes.isEmpty());
    EXPECT_EQ(languages.LanguageFile(), "English.ini");
    EXPECT_EQ(window.settingsButton->text(), "Settings...");
    EXPECT_EQ(window.languageButton, "EN");
    EXPECT_EQ(window.printoutsFile, folder.file("VimagoPrintoutsEN.xml"));
    // LangText looks the key up in the file in force and falls back to its first argument; getting
    // "No photo" shows the English file is open.
    EXPECT_EQ(LangText("Brak zdjęcia", "sNoPhoto"), "No photo");
}

// No stored language: no file, the button and the printouts file stay, the list is refilled.
TEST_F(LanguageSwitch, NoStoredLanguage)
{
    // A file set beforehand shows that without a stored language the printouts file is not
    // replaced.
    window.printoutsFile = "kept.xml";
    languages.SetLanguage();
    EXPECT_EQ(languages.LanguageFile(), QString());
    EXPECT_EQ(CurrentLanguageFile(), nullptr);
    EXPECT_EQ(window.settingsButton->text(), "Ustawienia...");
    EXPECT_EQ(window.languageButton, "PL");
    EXPECT_EQ(window.printoutsFile, "kept.xml");
    // The list is loaded again, from the file kept.
    EXPECT_EQ(window.loadedWith, QStringList{"kept.xml"});
    // Even without a language file the lens captions get their arrow lines.
    EXPECT_EQ(window.nearer->text(), QStringLiteral("Bliżej\n<<<|<<| < "));
    EXPECT_EQ(window.farther->text(), QStringLiteral(" > |>>|>>>\nDalej"));
}

// A language file that is not there: texts stay, messages fall back to Polish, and the
// printouts file is still chosen by the name.
TEST_F(LanguageSwitch, MissingLanguageFile)
{
    // English first, so the captions differ from the fake's Polish starting texts and it shows
    // that a missing file leaves them as they were.
    languages.SetLanguage("English.ini");
    QFile::remove(folder.file("French.ini"));
    languages.SetLanguage("French.ini");
    EXPECT_EQ(window.settingsButton->text(), "Settings...");
    EXPECT_EQ(LangText("Brak zdjęcia", "sNoPhoto"), QStringLiteral("Brak zdjęcia"));
    EXPECT_EQ(window.languageButton, "FR");
    EXPECT_EQ(window.printoutsFile, folder.file("VimagoPrintoutsFR.xml"));
    EXPECT_EQ(window.settings.value("Language"), "French.ini");
}

TEST_F(LanguageSwitch, PolishPrintoutsFileNamedBySetting)
{
    // PrintXMLName applies only while Polish is in force; switching to English picks the English
    // file and leaves the setting unwritten.
    window.settings["PrintXMLName"] = "VimagoPrintoutsPoziomo.xml";
    languages.SetLanguage("Polish.ini");
    EXPECT_EQ(window.printoutsFile, folder.file("VimagoPrintoutsPoziomo.xml"));
    languages.SetLanguage("English.ini");
    EXPECT_EQ(window.printoutsFile, folder.file("VimagoPrintoutsEN.xml"));
    EXPECT_EQ(window.settings.value("PrintXMLName"), "VimagoPrintoutsPoziomo.xml");
    EXPECT_FALSE(window.writes.contains("PrintXMLName"));
}

// The status text: the no-photo text follows the language; with a photo the size text is
// shown in the new language whatever was there, and so is the size text of a photo that did
// not come from the camera, and a sample's or the calibration photo's text; otherwise the text
// stays.
TEST_F(LanguageSwitch, StatusTextFollowsTheLanguage)
{
    // The size text is recognised only for the photo's own size, 1200x1600 here: "Zdjęcie 800x1200
    // pikseli" does not match it and stays unchanged.
    const struct {
        const char* before;
        bool photo;
        const char* after;
    } cases[] = {
        {"Brak zdjęcia", false, "No photo"},
        {"Brak zdjęcia", true, "No photo"},
        {"Zapisano", true, "Photo 1200x1600 pixels"},
        {"Zapisano", false, "Zapisano"},
        {"", false, ""},
        // A photo from a file: its size without a camera photo.
        {"Zdjęcie 1200x1600 pikseli", false, "Photo 1200x1600 pixels"},
        {"Zdjęcie 800x1200 pikseli", false, "Zdjęcie 800x1200 pikseli"},
        // A sample's and the calibration photo's texts, here the Polish defaults.
        {"Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło.", false, "Sample"},
        {"Zdjęcie przeznaczone do kalibracji drukarki", false, "Calibration"},
        {"Zdjęcie przeznaczone do kalibracji drukarki", true, "Photo 1200x1600 pixels"},
        // A key the new file lacks: its default.
        {"Przykład zdjęcia do prawa jazdy. Wymagania 35x45mm jednolite tło.", false,
         "Przykład zdjęcia do prawa jazdy. Wymagania 35x45mm jednolite tło."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // Closes any file before each case, so the text "before" is recognised against the Polish
        // defaults; otherwise every case after the first would be compared with English texts.
        OpenLanguageFile(QString());
        window.status = QString::fromUtf8(c.before);
        window.photoReceived = c.photo;
        languages.SetLanguage("English.ini");
        EXPECT_EQ(window.status, QString::fromUtf8(c.after));
    }
    // From English on, the English no-photo text is the one recognised.
    window.status = "No photo";
    // "No photo" is recognised as the English no-photo text and becomes the Dutch one; likewise
    // "Voorbeeld" is recognised as the Dutch sample text and becomes the French one.
    languages.SetLanguage("Dutch.ini");
    EXPECT_EQ(window.status, "Geen foto");
    window.status = "Voorbeeld";
    languages.SetLanguage("French.ini");
    EXPECT_EQ(window.status, "Exemple");
}

TEST_F(LanguageSwitch, ApplyingTwiceKeepsOneArrowLine)
{
    languages.SetLanguage("Dutch.ini");
    // Applying the same file twice tests that the lens captions keep only one arrow line.
    languages.SetLanguage("Dutch.ini");
    EXPECT_EQ(window.nearer->text(), "Dichterbij\n<<<|<<| < ");
    EXPECT_EQ(window.farther->text(), " > |>>|>>>\nVerder");
    // A file without lens keys leaves the word of the last language.
    folder.write("English.ini", "[Misc]\nsNoPhoto=No photo\n");
    languages.SetLanguage("English.ini");
    languages.SetLanguage("English.ini");
    EXPECT_EQ(window.nearer->text(), "Dichterbij\n<<<|<<| < ");
    EXPECT_EQ(window.farther->text(), " > |>>|>>>\nVerder");
}

// Every item switches to its language, the one in force and Polish included.
TEST_F(LanguageSwitch, MenuItems)
{
    // English appears twice to check that choosing the language already in force still stores it.
    const struct {
        const char* item;
        const char* file;
    } cases[] = {
        {"ENEnglish1", "English.ini"},   {"ENEnglish1", "English.ini"},
        {"FRFranais1", "French.ini"},    {"NLNederlands1", "Dutch.ini"},
        {"PLPolski1", "Polish.ini"},
    };
    for (const auto& c : cases) {
        window.writes.clear();
        languages.MenuItemChosen(c.item);
        EXPECT_EQ(window.settings.value("Language"), c.file) << c.item;
        EXPECT_EQ(window.writes, QStringList{"Language"}) << c.item;
    }
    window.writes.clear();
    // An item name that is not in the table writes nothing.
    languages.MenuItemChosen("speedLanguage");
    EXPECT_TRUE(window.writes.isEmpty());
}
