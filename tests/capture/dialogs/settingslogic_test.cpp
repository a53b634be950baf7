/*
 * Tests the settings dialog's logic, TUstawieniaLogic, without widgets: it reads stored keys and
 * fields into plain controls, reacts to the setters and stores everything again at closing. The
 * SettingsLogic fixture builds on SettingsFixture, which supplies the fields, the recording host,
 * the remote window object, the message recorder box and the stored-key helpers. A test sets
 * fields or stored keys, calls open() to build the logic and run FormShow, reads or changes
 * Controls() or calls setters, then calls FormClose and checks the stored keys and fields. The
 * tests also pin which changes are stored at once (footer box, print template, LED aperture,
 * password) and which wait for FormClose.
 */
#include "capture/dialogs/settingslogic.h"
#include "tests/capture/dialogs/settingstest.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <gtest/gtest.h>

using namespace vimago;
using namespace vimago::settingstest;

namespace {

// The keys FormClose is expected to write; the flag keys among them follow the flag rule and are
// checked by value instead.
const QStringList kClosingKeys = {
    "FileNameFormat", "FilePathStructure", "DaneTeleAdresowe", "PathFoto", "ZarvDevice",
    "ZarvLEDDevice",  "OtherFlash",        "ViewControl",      "CanonInitSettings",
    "CanonFocusMode", "IsCamera",          "OnlineView",       "OrientacjaAparatu",
    "PrintoutInfo",   "FQuality"};

// Their stored values are captured before opening, because switching a flag off may leave its old
// text in place.
const QStringList kFlagKeys = {"ZarvDevice", "ZarvLEDDevice", "OtherFlash", "ViewControl",
                               "CanonInitSettings"};

// Exact texts the device switch is expected to show: the first when it refuses the device, the
// second when manual mode cannot be set.
const char* const kManualModeRefused =
    "Dla podłączonego aparatu nie można ustawić współpracy z urządzeniem\njeśli nie zostanie "
    "on przed włączeniem ustawiony w tryb pracy M (Manual mode)";
const char* const kManualModeFailed =
    "Wystąpił problem z ustawieniem aparatu w tryb pracy M (Manual mode).\nPrzed ponownym "
    "uruchomieniem programu ustaw aparat w tryb pracy M (Manual mode).";

class SettingsLogic : public SettingsFixture {
protected:
    TUstawieniaLogic& open()
    {
        // Assigning the unique_ptr destroys any earlier logic without FormClose, so a test can
        // open again with a fresh one.
        logic = std::make_unique<TUstawieniaLogic>(refs(), host, remote, services);
        logic->FormShow();
        return *logic;
    }
    SettingsControls& c() { return logic->Controls(); }
    // "<missing>" marks an absent key so it compares unequal to any stored text.
    QString value(const QString& key) const { return stored(key).value_or("<missing>"); }

    // Tests replace runProgram or browseForFolder here before open(), since the logic gets the
    // services when it is built.
    SettingsServices services;
    std::unique_ptr<TUstawieniaLogic> logic;
};

TEST_F(SettingsLogic, OpeningShowsTheFieldsAndClosingUntouchedStoresThemAgain)
{
    const struct {
        const char* what;
        bool zarv, led, otherFlash, camera, newerEos, online;
        int orientation;
    } cases[] = {
        {"defaults", true, false, true, true, false, false, 0},
        {"LED variant", true, true, true, true, true, true, 90},
        {"no device, no camera", false, false, false, false, false, false, 270},
        {"other flash only", false, false, true, true, true, true, 0},
    };
    // Expected at opening: the LED box is checked only with both device flags, the LED and
    // view-control boxes are enabled only with the device, and the focus-mode group shows only for
    // a camera with a newer EOS.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        fields.UseZarvDevice = k.zarv;
        fields.UseZarvLEDDevice = k.led;
        fields.UseOtherFlash = k.otherFlash;
        fields.UseCamera = k.camera;
        newerEOS = k.newerEos;
        fields.OnlineViewEnabled = k.online;
        fields.CameraOrientation = k.orientation;
        fields.FocusMode = 1;
        // A checked InitFromFile box is why CanonInitSettings is expected to be stored as "1".
        remote.boxes[RemoteBox::InitFromFile].checked = true;
        // 91 lies inside the slider's range, so it is shown and stored unchanged.
        setQuality(91);
        const QString address = fields.StudioAddress;
        const QString photoFolder = fields.PhotoFolder;
        QMap<QString, QString> flagsBefore;
        for (const QString& key : kFlagKeys)
            flagsBefore[key] = value(key);
        // Clearing the written list lets the check below see FormShow's writes alone.
        host.written.clear();

        open();
        EXPECT_EQ(c().eDaneTeleadresowe, fields.StudioAddress);
        EXPECT_EQ(c().eFotoPath, fields.PhotoFolder);
        EXPECT_EQ(c().jtKompresja, 91);
        EXPECT_EQ(c().chkZarvDevice.checked, k.zarv);
        EXPECT_EQ(c().chkLEDlight.checked, k.zarv && k.led);
        EXPECT_EQ(c().chkLEDlight.enabled, k.zarv);
        EXPECT_EQ(c().chkViewControl.enabled, k.zarv);
        EXPECT_EQ(c().chkCanon.checked, k.camera);
        EXPECT_EQ(c().btnCanonSetupVisible, k.camera);
        EXPECT_EQ(c().gbFocusModeVisible, k.camera && k.newerEos);
        EXPECT_EQ(c().rbOnlineCanon, k.online);
        EXPECT_EQ(c().rbOnlineCanonEnabled, k.camera);
        EXPECT_EQ(remote.checked(RemoteBox::OtherFlash), k.otherFlash);
        EXPECT_EQ(remote.boxes[RemoteBox::ViewControl].enabled, k.otherFlash);
        EXPECT_FALSE(logic->Initialising());
        EXPECT_TRUE(host.written.empty()) << "filling writes nothing";

        logic->FormClose();
        EXPECT_FALSE(logic->RestartRequired());
        EXPECT_TRUE(box.shown.empty());
        for (const QString& key : kClosingKeys) {
            if (!kFlagKeys.contains(key)) {
                EXPECT_GE(std::count(host.written.begin(), host.written.end(), key), 1)
                    << key.toStdString();
            }
        }
        const std::pair<const char*, bool> flags[] = {
            {"ZarvDevice", k.zarv}, {"ZarvLEDDevice", k.led}, {"OtherFlash", k.otherFlash}};
        for (const auto& [key, on] : flags) {
            const QString was = flagsBefore.value(key, "<missing>");
            // On gives "1"; off gives "0" only over a stored "1", otherwise the earlier text, even
            // "<missing>", stays. Example: off over "yes" stays "yes".
            EXPECT_EQ(value(key), on ? "1" : was == "1" ? "0" : was) << key;
        }
        EXPECT_EQ(value("OrientacjaAparatu"), QString::number(k.orientation));
        EXPECT_EQ(value("IsCamera"), k.camera ? "2" : "0");
        EXPECT_EQ(value("OnlineView"), k.online ? "2" : "0");
        EXPECT_EQ(value("DaneTeleAdresowe"), address);
        EXPECT_EQ(value("PathFoto"), photoFolder);
        EXPECT_EQ(value("CanonFocusMode"), "1");
        EXPECT_EQ(value("CanonInitSettings"), "1");
        EXPECT_EQ(fields.UseZarvDevice, k.zarv);
        EXPECT_EQ(fields.UseZarvLEDDevice, k.led);
        EXPECT_EQ(fields.UseCamera, k.camera);
        EXPECT_EQ(fields.OnlineViewEnabled, k.online);
        EXPECT_EQ(fields.JpegQuality, 91);
        // FQuality is stored encrypted; decrypted, 91 reads as a sign and seven digits
        // right-aligned in eleven characters.
        EXPECT_EQ(DecryptText(value("FQuality")), "   +0000091");
        EXPECT_EQ(host.loadPrintouts, 0);
    }
}

TEST_F(SettingsLogic, FlagsFollowTheFlagRuleAtClosing)
{
    // On writes "1"; off writes "0" only over a stored "1" and leaves any other text.
    const struct {
        const char* stored;  // nullptr: missing
        bool on;
        const char* expected;
    } cases[] = {
        {"0", true, "1"}, {"1", false, "0"}, {"yes", false, "yes"},
        {"True", false, "True"}, {nullptr, false, "<missing>"}, {"yes", true, "1"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored ? k.stored : "missing");
        if (k.stored)
            setStored("ZarvDevice", k.stored);
        else
            deleteProfileKey("Ustawienia", "ZarvDevice", folder.file("vimago.ini"));
        fields.UseZarvDevice = k.on;
        open();
        logic->FormClose();
        EXPECT_EQ(value("ZarvDevice"), k.expected);
    }
}

TEST_F(SettingsLogic, ViewControlAtClosingComesFromWhicheverWindowDrivesTheFlash)
{
    // Worked cases: with the device, the dialog's box wins even when the other flash is on;
    // without it but with the other flash, the remote box decides; with neither, the result is
    // false.
    const struct {
        bool zarv, otherFlash, dialogBox, remoteBox, expected;
    } cases[] = {
        {true, false, true, false, true},
        {true, true, false, true, false},
        {false, true, true, true, true},
        {false, true, true, false, false},
        {false, false, true, true, false},
    };
    for (const auto& k : cases) {
        fields.UseZarvDevice = k.zarv;
        fields.UseOtherFlash = k.otherFlash;
        fields.UseViewControl = true;
        open();
        c().chkViewControl.checked = k.dialogBox;
        remote.boxes[RemoteBox::ViewControl].checked = k.remoteBox;
        logic->FormClose();
        EXPECT_EQ(fields.UseViewControl, k.expected) << k.zarv << k.otherFlash;
        EXPECT_EQ(value("ViewControl"), k.expected ? "1" : "0");
    }
}

TEST_F(SettingsLogic, OrientationChoosesItsButtonAndGlyphAndIsStoredBack)
{
    const struct {
        int orientation, button;
        const char* glyph;
    } cases[] = {{0, 0, "G"}, {90, 1, "E"}, {270, 2, "F"}, {180, 0, "G"}};
    // 180 has no button of its own, so it shows button 0 with the glyph "G", yet
    // PendingOrientation keeps 180 and closing stores 180 back.
    for (const auto& k : cases) {
        fields.CameraOrientation = k.orientation;
        open();
        EXPECT_EQ(c().cameraAngle, k.button);
        EXPECT_EQ(c().lblCameraOrientation, k.glyph);
        EXPECT_EQ(logic->PendingOrientation(), k.orientation);
        logic->FormClose();
        EXPECT_EQ(value("OrientacjaAparatu"), QString::number(k.orientation));
        EXPECT_EQ(fields.CameraOrientation, k.orientation);
    }
    // The operator's choice waits for closing and needs no restart.
    fields.CameraOrientation = 0;
    open();
    // Button 1 means 90, but the field stays 0 until FormClose.
    logic->SetCameraAngle(1);
    EXPECT_EQ(fields.CameraOrientation, 0);
    logic->FormClose();
    EXPECT_EQ(fields.CameraOrientation, 90);
    EXPECT_FALSE(logic->RestartRequired());
}

TEST_F(SettingsLogic, QualityOutsideTheSliderRangeKeepsItsDesignValue)
{
    // 101 and -1 lie outside the slider, which then shows 80; the field keeps the loaded value
    // until closing stores the slider's 80. 0 and 100 are the range ends and are kept.
    for (const auto& [quality, slider] : {std::pair{101, 80}, {-1, 80}, {0, 0}, {100, 100}}) {
        setQuality(quality);
        open();
        EXPECT_EQ(fields.JpegQuality, quality);
        EXPECT_EQ(c().jtKompresja, slider);
        logic->FormClose();
        EXPECT_EQ(fields.JpegQuality, slider);
        EXPECT_EQ(DecryptText(value("FQuality")).trimmed(),
                  QStringLiteral("+00000") + QString::number(slider));
    }
}

TEST_F(SettingsLogic, QualityThatIsNoNumberOpensWithTheDefaultAndIsStoredAtTheClose)
{
    // None of these four values reads as a quality: each must open without throwing and show 78,
    // and closing stores 78.
    for (const QString& bad : {QString(), QStringLiteral("not base64!"), QStringLiteral("AAAAAAAAAAA="),
                               EncryptText(QStringLiteral("   +00000x7"))}) {
        SCOPED_TRACE(bad.toStdString());
        setStored("FQuality", bad);
        // setStored runs first, so the empty case then deletes the key and checks a missing value
        // too.
        if (bad.isEmpty())
            deleteProfileKey("Ustawienia", "FQuality", folder.file("vimago.ini"));
        logic = std::make_unique<TUstawieniaLogic>(refs(), host, remote, services);
        ASSERT_NO_THROW(logic->FormShow());
        EXPECT_EQ(c().jtKompresja, 78);
        EXPECT_EQ(fields.JpegQuality, 78);
        logic->FormClose();
        EXPECT_EQ(DecryptText(value("FQuality")), QStringLiteral("   +0000078"));
    }
}

TEST_F(SettingsLogic, FileNameFormatAndStructure)
{
    deleteProfileKey("Ustawienia", "FileNameFormat", folder.file("vimago.ini"));
    deleteProfileKey("Ustawienia", "FilePathStructure", folder.file("vimago.ini"));
    // At opening, a missing structure is written back as "0" while a missing name format stays
    // unwritten.
    open();
    // The structure's default is written back, the name format's is not.
    EXPECT_FALSE(stored("FileNameFormat"));
    EXPECT_EQ(value("FilePathStructure"), "0");
    c().rgFileNameFormat = 2;
    c().rgFileStructure = 1;
    logic->FormClose();
    EXPECT_EQ(value("FileNameFormat"), "2");
    EXPECT_EQ(value("FilePathStructure"), "1");
    EXPECT_EQ(fields.FileNameFormat, 2);
    EXPECT_EQ(fields.FilePathStructure, 1);

    setStored("FileNameFormat", "1");
    setStored("FilePathStructure", "7");
    // A stored structure of "7" has no button and shows as button 0.
    open();
    EXPECT_EQ(c().rgFileNameFormat, 1);
    EXPECT_EQ(c().rgFileStructure, 0);
}

TEST_F(SettingsLogic, FooterBox)
{
    // A single non-breaking space as PrintoutInfo is what checks the no-footer box and disables
    // the footer text.
    const QString noFooter(QChar(0xA0));
    setStored("PrintoutInfo", noFooter);
    open();
    EXPECT_TRUE(c().chkNoPrintoutInfo.checked);
    EXPECT_FALSE(c().ePrintoutInfoEnabled);
    EXPECT_EQ(c().ePrintoutInfo, noFooter);
    EXPECT_EQ(value("PrintoutInfo"), noFooter);

    // Clearing the box puts the default text back and stores it at once.
    logic->SetNoPrintoutInfo(false);
    EXPECT_EQ(c().ePrintoutInfo, TUstawieniaLogic::DefaultFooterText());
    EXPECT_TRUE(c().ePrintoutInfoEnabled);
    EXPECT_EQ(value("PrintoutInfo"), TUstawieniaLogic::DefaultFooterText());

    // A missing footer shows the default without writing it; a typed one is stored at closing.
    deleteProfileKey("Ustawienia", "PrintoutInfo", folder.file("vimago.ini"));
    open();
    EXPECT_FALSE(c().chkNoPrintoutInfo.checked);
    EXPECT_EQ(c().ePrintoutInfo, TUstawieniaLogic::DefaultFooterText());
    EXPECT_FALSE(stored("PrintoutInfo"));
    c().ePrintoutInfo = QStringLiteral("Studio Foto-Ekspres");
    logic->FormClose();
    EXPECT_EQ(value("PrintoutInfo"), "Studio Foto-Ekspres");
}

TEST_F(SettingsLogic, PrintTemplateFileWithThePolishLanguage)
{
    // The language match ignores case, so "polish.INI" shows the choice. VimagoPrintouts.xml and
    // VimagoPrintoutsPoziomo.xml are written at opening and load the printouts once, while the PL
    // file or any other name picks item 1 and writes nothing. English hides the choice.
    const struct {
        const char* language;
        const char* stored;
        bool visible;
        int item;
        bool written;
    } cases[] = {
        {"polish.INI", "VimagoPrintouts.xml", true, 0, true},
        {"Polish.ini", "VimagoPrintoutsPoziomo.xml", true, 2, true},
        {"Polish.ini", "VimagoPrintoutsPL.xml", true, 1, false},
        {"Polish.ini", "Inne.xml", true, 1, false},
        {"English.ini", "VimagoPrintouts.xml", false, 1, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.stored);
        setStored("Language", k.language);
        setStored("PrintXMLName", k.stored);
        host.written.clear();
        // Resetting the counter lets the check below count only this opening's loads.
        host.loadPrintouts = 0;
        open();
        EXPECT_EQ(c().rgPrintTemplateFileVisible, k.visible);
        EXPECT_EQ(c().rgPrintTemplateFile, k.item);
        EXPECT_EQ(!host.written.empty(), k.written);
        EXPECT_EQ(host.loadPrintouts, k.written ? 1 : 0);
        EXPECT_EQ(value("PrintXMLName"), k.stored);
    }
    // The operator's choice is stored, and the printouts file follows it.
    logic->SetPrintTemplateFile(2);
    EXPECT_EQ(value("PrintXMLName"), "VimagoPrintoutsPoziomo.xml");
    EXPECT_EQ(host.printoutsFile, QDir(folder.path()).filePath("VimagoPrintoutsPoziomo.xml"));
    EXPECT_EQ(host.loadPrintouts, 1);
}

TEST_F(SettingsLogic, StudioAddressAskedForWhenEmpty)
{
    const QString longAnswer(150, QLatin1Char('x'));
    const struct {
        const char* what;
        std::optional<QString> answer;
        QString expected;
    } cases[] = {
        {"cancelled", std::nullopt, QString()},
        {"150 characters", longAnswer, longAnswer.left(119)},
        {"typed", QStringLiteral("Zakład Fotograficzny"), QStringLiteral("Zakład Fotograficzny")},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        fields.StudioAddress.clear();
        box.prompts.clear();
        // One queued answer, so the prompt must come exactly once per closing.
        box.inputs = {k.answer};
        open();
        logic->FormClose();
        ASSERT_EQ(box.prompts.size(), 1);
        EXPECT_TRUE(box.prompts[0].startsWith("Wprowadź dane teleadresowe"));
        EXPECT_EQ(fields.StudioAddress, k.expected);
        EXPECT_EQ(stored("DaneTeleAdresowe"), k.expected);
    }
    // The stored empty text asks again at the next closing; a filled box does not ask.
    fields.StudioAddress = QStringLiteral("Studio");
    box.prompts.clear();
    open();
    logic->FormClose();
    EXPECT_TRUE(box.prompts.isEmpty());
}

TEST_F(SettingsLogic, PasswordChange)
{
    const QString stored = Sha1Hex(QStringLiteral("stare"));
    const struct {
        const char* what;
        bool passwordFree;
        const char *old, *first, *second;
        const char* message;  // nullptr: changed
    } cases[] = {
        {"wrong old", false, "inne", "nowe1", "nowe1", "Niepoprawne stare hasło!"},
        {"two differ", false, "stare", "nowe1", "nowe2",
         "Nowe hasła w obu polach muszą być takie same!"},
        {"three signs", false, "stare", "abc", "abc", "Nowe hasło musi mieć minimum cztery znaki!"},
        {"four signs", false, "stare", "abcd", "abcd", nullptr},
        {"password-free needs no old one", true, "", "nowe", "nowe", nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Each case starts again from the digest of "stare".
        writeProfileString("Autoryzacja", "Haslo", stored, RecordingHost::passwordFile());
        box.shown.clear();
        open();
        // Password-free disables the old-password box and skips its check, as the last case shows.
        logic->SetPasswordFree(k.passwordFree);
        EXPECT_EQ(c().eOldPassEnabled, !k.passwordFree);
        c().eOldPass = k.old;
        c().eUPass1 = k.first;
        c().eUPass2 = k.second;
        EXPECT_EQ(logic->btnUEditClick(), k.message == nullptr);
        ASSERT_EQ(box.shown.size(), 1u);
        const QString digest = host.ReadPasswordDigest();
        if (k.message) {
            EXPECT_EQ(box.shown[0].kind, MsgKind::Error);
            EXPECT_EQ(box.shown[0].text, QString::fromUtf8(k.message));
            EXPECT_EQ(digest, stored);
        } else {
            EXPECT_EQ(box.shown[0].kind, MsgKind::Information);
            EXPECT_EQ(box.shown[0].text, "Hasło zostało zmienione");
            EXPECT_EQ(digest, Sha1Hex(k.first));
            EXPECT_EQ(digest.size(), 40);
            EXPECT_TRUE(c().eOldPassEnabled);
            EXPECT_EQ(c().eUPass1, k.first) << "the boxes are not cleared";
        }
    }
    // After a change the next one in the same opening asks for the new password.
    c().eOldPass = QStringLiteral("stare");
    c().eUPass1 = c().eUPass2 = QStringLiteral("trzecie");
    EXPECT_FALSE(logic->btnUEditClick());
    c().eOldPass = QStringLiteral("nowe");
    EXPECT_TRUE(logic->btnUEditClick());
    EXPECT_EQ(host.ReadPasswordDigest(), Sha1Hex("trzecie"));
}

TEST_F(SettingsLogic, PasswordThatCannotBeStoredIsNotReportedAsChanged)
{
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(QDir(folder.path()).mkdir("password.ini"));
    open();
    logic->SetPasswordFree(true);
    c().eUPass1 = c().eUPass2 = QStringLiteral("nowehaslo");
    EXPECT_FALSE(logic->btnUEditClick());
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(box.shown[0].text.startsWith("Nie udało się zapisać nowego hasła"));
    // The failed change must not re-enable the old-password box as a success does.
    EXPECT_FALSE(c().eOldPassEnabled);
}

TEST_F(SettingsLogic, DesignerEditionByLanguageFile)
{
    const DesignerCommand polish{"VimagoDruk", {"-e"}};
    const struct {
        const char* language;
        bool polishEdition;
        DesignerCommand expected;
    } cases[] = {
        {"Polish.ini", true, {"VimagoDrukPL", {"-e"}}},
        {"Polish.ini", false, polish},
        {"French.ini", true, {"VimagoDrukFR", {}}},
        {"English.ini", false, {"VimagoDrukEN", {}}},
        {"Dutch.ini", false, {"VimagoDrukNL", {}}},
        {"english.ini", false, polish},
        {"Custom.ini", false, polish},
        {"", false, polish},
    };
    for (const auto& k : cases)
        EXPECT_EQ(TUstawieniaLogic::DesignerCommandFor(k.language, k.polishEdition), k.expected)
            << k.language;
}

// Whichever of the four languages the studio works in, its designer is a program the build
// puts in the program folder.
TEST(DesignerEditions, EachLanguageStartsAProgramOfTheProgramFolder)
{
    for (const char* language : {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"}) {
        const DesignerCommand command = TUstawieniaLogic::DesignerCommandFor(language, false);
        // test::binFile resolves the program name, and the result must be an executable file.
        EXPECT_TRUE(QFileInfo(test::binFile(command.program)).isExecutable())
            << language << ": " << command.program.toStdString();
    }
}

TEST_F(SettingsLogic, DesignerStartReloadsThePrintoutsEvenWhenItFails)
{
    std::vector<DesignerCommand> started;
    // Every start fails, so both clicks below must report it and still reload.
    services.runProgram = [&](const DesignerCommand& command) {
        started.push_back(command);
        return false;
    };
    languageFile = QStringLiteral("Polish.ini");
    open();
    logic->btnPrintTemplatesClick();
    // The first click found no VimagoDrukPL in the program folder and started VimagoDruk; with the
    // file there, the second click picks the PL edition.
    folder.write("VimagoDrukPL", "#!/bin/sh\n");
    logic->btnPrintTemplatesClick();
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], (DesignerCommand{"VimagoDruk", {"-e"}}));
    EXPECT_EQ(started[1], (DesignerCommand{"VimagoDrukPL", {"-e"}}));
    EXPECT_TRUE(logic->ReloadPrintouts());
    EXPECT_EQ(host.loadPrintouts, 2);
    // Each failed start is told, with the program that did not start.
    ASSERT_EQ(box.shown.size(), 2u);
    EXPECT_EQ(box.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(box.shown[0].text.toStdString(),
              "Nie można uruchomić programu edycji wzorców wydruków: VimagoDruk");
    EXPECT_TRUE(box.shown[1].text.endsWith(": VimagoDrukPL"));
    logic->FormClose();
    // Closing loads the printouts once more after the two clicks, making three loads.
    EXPECT_EQ(host.loadPrintouts, 3);
}

TEST_F(SettingsLogic, DeviceSwitchedOnPresetsTheRemoteWindow)
{
    setStored("ZarvDevice", "1");
    fields.UseZarvDevice = false;
    fields.UseZarvLEDDevice = true;
    fields.LiveBrightnessIndex = 17;
    fields.ZarvApertureIndex = 23;
    fields.ZarvISOIndex = 6;
    open();
    // The stored LED flag is on, but without the device the LED box opens unchecked.
    EXPECT_FALSE(c().chkLEDlight.checked);
    logic->SetZarvDevice(true);
    EXPECT_TRUE(fields.UseZarvDevice);
    EXPECT_TRUE(logic->RestartRequired());
    EXPECT_TRUE(c().chkLEDlight.enabled);
    EXPECT_TRUE(c().chkViewControl.enabled);
    // Switching the device on presets the remote lists from the fields (Tv from
    // LiveBrightnessIndex 17, Av from ZarvApertureIndex 23, Iso from ZarvISOIndex 6) plus fixed
    // ImageMode 1 and WhiteBalance 5, disables them all and writes to the camera once.
    const std::pair<RemoteList, int> expected[] = {{RemoteList::ImageMode, 1},
                                                   {RemoteList::Tv, 17},
                                                   {RemoteList::Av, 23},
                                                   {RemoteList::Iso, 6},
                                                   {RemoteList::WhiteBalance, 5}};
    for (const auto& [list, item] : expected) {
        EXPECT_EQ(remote.lists[list].index, item);
        EXPECT_FALSE(remote.lists[list].enabled);
    }
    EXPECT_EQ(remote.cameraWrites, 1);
    EXPECT_FALSE(remote.boxes[RemoteBox::OtherFlash].enabled);
    EXPECT_FALSE(remote.boxes[RemoteBox::ViewControl].enabled);
    EXPECT_FALSE(remote.boxes[RemoteBox::ViewControl].checked);
    EXPECT_TRUE(box.shown.empty());

    // Off again: the lists are the operator's again (the other flash still on).
    remote.boxes[RemoteBox::OtherFlash].checked = true;
    logic->SetZarvDevice(false);
    EXPECT_FALSE(fields.UseZarvDevice);
    EXPECT_FALSE(c().chkLEDlight.enabled);
    EXPECT_FALSE(c().chkViewControl.enabled);
    // Switching off frees Av, Iso and WhiteBalance again, while ImageMode stays disabled.
    for (RemoteList list : {RemoteList::Av, RemoteList::Iso, RemoteList::WhiteBalance})
        EXPECT_TRUE(remote.lists[list].enabled);
    EXPECT_FALSE(remote.lists[RemoteList::ImageMode].enabled);
    EXPECT_TRUE(remote.boxes[RemoteBox::OtherFlash].enabled);
    EXPECT_TRUE(remote.boxes[RemoteBox::ViewControl].enabled);
    logic->FormClose();
    EXPECT_EQ(value("ZarvDevice"), "0");
    ASSERT_EQ(box.texts().size(), 1);
    // Closing stores "0" over the stored "1" and shows one restart notice.
    EXPECT_EQ(box.texts()[0], "Efekt zmiany tego ustawienia będzie widoczny po restarcie programu");
}

TEST_F(SettingsLogic, DeviceRefusedForADialCameraOutsideManualMode)
{
    fields.UseZarvDevice = false;
    remote.newer = true;
    // A newer camera with image mode index 3 must see the device refused: the box is unchecked and
    // nothing is written to the camera or the lists, yet a restart is still asked for.
    remote.lists[RemoteList::ImageMode].index = 3;
    open();
    logic->SetZarvDevice(true);
    ASSERT_GE(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].kind, MsgKind::Plain);
    EXPECT_EQ(box.shown[0].text, QString::fromUtf8(kManualModeRefused));
    EXPECT_FALSE(c().chkZarvDevice.checked);
    EXPECT_FALSE(fields.UseZarvDevice);
    EXPECT_TRUE(logic->RestartRequired());
    EXPECT_EQ(remote.cameraWrites, 0);
    EXPECT_TRUE(remote.lists[RemoteList::Av].enabled);
    EXPECT_TRUE(remote.lists[RemoteList::ImageMode].enabled);
    EXPECT_EQ(remote.lists[RemoteList::ImageMode].index, 3);
}

TEST_F(SettingsLogic, DeviceOnWhenTheCameraDoesNotTakeManualMode)
{
    fields.UseZarvDevice = false;
    // When the camera refuses manual mode, the device still stays on and only the failure text is
    // shown.
    remote.refuseManualMode = true;
    open();
    logic->SetZarvDevice(true);
    EXPECT_TRUE(fields.UseZarvDevice);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0].text, QString::fromUtf8(kManualModeFailed));
}

TEST_F(SettingsLogic, LedSwitchStoresTheApertureAtOnce)
{
    setStored("ZarvLEDDevice", "1");
    fields.UseZarvDevice = true;
    fields.UseZarvLEDDevice = false;
    fields.ZarvLEDApertureShift = -3;
    fields.ZarvLEDISOIndex = 10;
    fields.ZarvISOIndex = 4;
    open();
    // Switching the LED on swaps Iso to the LED's index 10 and stores the aperture at once.
    // Switching it off puts back 4 and 20, so the aperture moves by the shift: 20 + (-3) = 17.
    logic->SetLEDlight(true);
    EXPECT_TRUE(fields.UseZarvLEDDevice);
    EXPECT_EQ(remote.lists[RemoteList::Iso].index, 10);
    EXPECT_EQ(fields.ZarvApertureIndex, 17);
    EXPECT_EQ(value("ZarvDeviceApertureIndex"), "17");
    EXPECT_TRUE(logic->RestartRequired());
    logic->SetLEDlight(false);
    EXPECT_EQ(remote.lists[RemoteList::Iso].index, 4);
    EXPECT_EQ(value("ZarvDeviceApertureIndex"), "20");
    logic->FormClose();
    EXPECT_EQ(value("ZarvLEDDevice"), "0");
}

TEST_F(SettingsLogic, CameraAndLiveViewSwitches)
{
    fields.UseCamera = true;
    fields.OnlineViewEnabled = true;
    open();
    // Turning the camera off hides its setup and clears and disables live view; closing then
    // stores "0" for both keys.
    logic->SetCanon(false);
    EXPECT_FALSE(c().btnCanonSetupVisible);
    EXPECT_FALSE(c().rbOnlineCanon);
    EXPECT_FALSE(c().rbOnlineCanonEnabled);
    EXPECT_TRUE(logic->RestartRequired());
    logic->FormClose();
    EXPECT_EQ(value("IsCamera"), "0");
    EXPECT_EQ(value("OnlineView"), "0");
    EXPECT_FALSE(fields.UseCamera);
    EXPECT_FALSE(fields.OnlineViewEnabled);

    fields.UseCamera = false;
    open();
    EXPECT_FALSE(logic->RestartRequired());
    // Turning the camera on from off checks live view by itself, so "2" is stored.
    logic->SetCanon(true);
    EXPECT_TRUE(c().rbOnlineCanon);
    logic->FormClose();
    EXPECT_EQ(value("OnlineView"), "2");
    EXPECT_TRUE(fields.OnlineViewEnabled);

    // The live-view buttons alone ask for a restart too.
    open();
    logic->SetOnlineCanon(false);
    EXPECT_TRUE(logic->RestartRequired());
}

TEST_F(SettingsLogic, FocusModeFollowsItsButtonAtOnce)
{
    // Any nonzero mode, such as 5, shows face detection and becomes 1 at opening; 0 stays 0.
    for (const auto& [mode, face] : {std::pair{0, false}, {1, true}, {5, true}}) {
        fields.FocusMode = std::uint8_t(mode);
        open();
        EXPECT_EQ(c().rbFaceDetection, face);
        EXPECT_EQ(fields.FocusMode, face ? 1 : 0);
    }
    logic->SetFaceDetection(false);
    EXPECT_EQ(fields.FocusMode, 0);
    logic->FormClose();
    EXPECT_EQ(value("CanonFocusMode"), "0");
}

TEST_F(SettingsLogic, PhotoFolderChosenGetsItsSeparator)
{
    QStringList asked;
    std::optional<QString> answer = QStringLiteral("/srv/zdjecia");
    services.browseForFolder = [&](const QString& title, const QString& start) {
        asked << title << start;
        return answer;
    };
    open();
    // The dialog is asked with this title and the current folder. An answer without a trailing
    // slash gets one, one with a slash is kept, and a cancel leaves the box as it was.
    logic->btnFotoPathClick();
    EXPECT_EQ(asked, (QStringList{"Wybierz folder", fields.PhotoFolder}));
    EXPECT_EQ(c().eFotoPath, "/srv/zdjecia/");
    answer = QStringLiteral("/srv/inne/");
    logic->btnFotoPathClick();
    EXPECT_EQ(c().eFotoPath, "/srv/inne/");
    answer.reset();
    logic->btnFotoPathClick();
    EXPECT_EQ(c().eFotoPath, "/srv/inne/");
    logic->FormClose();
    EXPECT_EQ(value("PathFoto"), "/srv/inne/");
}

// A photo folder stored the Windows way, or without its separator, is shown as the program
// takes it ("D:/Zdjecia/") and, while the operator does not choose another, keeps its stored
// text; one chosen anew is stored as chosen.
TEST_F(SettingsLogic, UntouchedPhotoFolderKeepsItsStoredText)
{
    for (const QString& text : {QStringLiteral("D:\\Zdjecia\\"), QStringLiteral("Zdjecia"),
                                QStringLiteral("/srv/zdjecia/")}) {
        SCOPED_TRACE(text.toStdString());
        setStored(QStringLiteral("PathFoto"), text);
        // The field holds the folder as the program takes it, while the key keeps its stored text
        // unless another folder is chosen.
        fields.PhotoFolder = folderWithSlash(text);
        open();
        EXPECT_EQ(c().eFotoPath, folderWithSlash(text));
        logic->FormClose();
        EXPECT_EQ(value("PathFoto"), text);
    }
    services.browseForFolder = [](const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("/srv/inne"));
    };
    open();
    logic->btnFotoPathClick();
    logic->FormClose();
    EXPECT_EQ(value("PathFoto"), "/srv/inne/");
}

// The closing stores its keys together: a settings file that cannot be written keeps all of
// its former content, with one box that says so, and one that can gets them all.
TEST_F(SettingsLogic, ClosingStoresEveryKeyOrNone)
{
    setStored(QStringLiteral("FileNameFormat"), QStringLiteral("0"));
    setStored(QStringLiteral("OrientacjaAparatu"), QStringLiteral("0"));
    const QString file = folder.file("vimago.ini");
    const QByteArray before = test::readFile(file);
    // Leaving only owner read permission makes writing vimago.ini fail during the first closing.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    open();
    c().rgFileNameFormat = 2;
    logic->SetCameraAngle(1);
    c().ePrintoutInfo = QStringLiteral("Studio B");
    logic->FormClose();
    // Write permission comes back before comparing, so the second pass can store.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The file must match its earlier bytes exactly: none of the three changes may reach it.
    EXPECT_EQ(test::readFile(file), before);
    ASSERT_EQ(box.shown.size(), 1u) << box.texts().join('|').toStdString();
    EXPECT_TRUE(box.shown[0].text.startsWith("Nie można zapisać ustawień")) << box.shown[0].text.toStdString();

    box.shown.clear();
    open();
    c().rgFileNameFormat = 2;
    logic->SetCameraAngle(1);
    c().ePrintoutInfo = QStringLiteral("Studio B");
    logic->FormClose();
    EXPECT_TRUE(box.shown.empty()) << box.texts().join('|').toStdString();
    EXPECT_EQ(value("FileNameFormat"), "2");
    EXPECT_EQ(value("OrientacjaAparatu"), "90");
    EXPECT_EQ(value("PrintoutInfo"), "Studio B");
}

}  // namespace
