/*
 * Tests the password check that guards the settings, and the order of steps that opening the
 * settings runs. The SettingsPassword fixture builds a program folder with the installation and
 * language files and records every message box through a scoped message service. Each password
 * test writes password.ini, arms a DialogAnswer to answer the modal password dialog, then calls
 * CheckPassword and checks its result, the passwordFree flag and the boxes shown. TearDown frees
 * the dialog and closes the language file between tests. The OpenSettings tests drive a
 * FakeSettingsWindow whose overrides only log, then compare that log with the expected sequence
 * for each road.
 */
#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/dialogs/settingsguard.h"
#include "common/langfile.h"
#include "common/profile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace vimago;
using test::ProgramFolder;

namespace {

// The digest that DefaultPasswordDigest is expected to return and that the shipped first-install
// password.ini holds; it is compared only as text.
const QString kDefaultDigest = QStringLiteral("DB08B1C659F11B0D07AE949C53B1610E682894BC");

// Right and Wrong type a password, Empty types nothing, Cancel clicks Cancel, and None arms no
// handler at all.
enum class Answer { None, Right, Wrong, Empty, Cancel };

// Answers the password dialog once it is up; None expects that no dialog comes.
class DialogAnswer {
public:
    explicit DialogAnswer(Answer answer) : m_answer(answer)
    {
        if (answer == Answer::None)
            return;
        // The lambda captures this, so the DialogAnswer must still exist when the dialog becomes
        // modal inside CheckPassword.
        test::whenModal<TPasswordDlg>([this](TPasswordDlg& dlg) {
            shown = true;
            if (m_answer == Answer::Cancel) {
                dlg.btnCancel->click();
                return;
            }
            // Wrong differs from Right only in the case of its first letter, so a near miss must
            // also be refused.
            dlg.ePassword->setText(m_answer == Answer::Right   ? QStringLiteral("Zakład1")
                                   : m_answer == Answer::Wrong ? QStringLiteral("zakład1")
                                                               : QString());
            dlg.btnOK->click();
        });
    }
    // Set only by the handler, so after CheckPassword it tells whether a dialog came up.
    bool shown = false;

private:
    Answer m_answer;
};

class SettingsPassword : public ::testing::Test {
protected:
    // password.ini is not among the starting files; each test writes it, or leaves it out, as its
    // case needs.
    SettingsPassword() : folder({"installation.ini", "Polish.ini", "English.ini"}) {}
    void TearDown() override
    {
        // Closing the language file keeps the English file opened by one test from reaching the
        // others, which expect the Polish texts.
        FreePasswordDialog();
        OpenLanguageFile(QString());
    }

    void storeDigest(const QString& digest)
    {
        // An empty digest still writes the key, giving a present but empty Haslo entry.
        folder.write("password.ini", "[Autoryzacja]\nHaslo=" + digest.toUtf8() + "\n");
    }

    ProgramFolder folder;
    RecordingMessages shown;
    // Declared after shown, so it is built after the recorder it points at and destroyed before
    // it.
    ScopedMessageService service{&shown};
    TProfile iniPassword;
};

}  // namespace

TEST_F(SettingsPassword, EntryAndDefaultDigest)
{
    SetupPasswordEntry(iniPassword);
    EXPECT_EQ(iniPassword.filePath(), folder.file("password.ini"));
    EXPECT_EQ(iniPassword.section(), "Autoryzacja");
    EXPECT_EQ(iniPassword.entry(), "Haslo");
    EXPECT_EQ(DefaultPasswordDigest(), kDefaultDigest);
    // The shipped installation starts with the default password.
    EXPECT_EQ(IniDocument::fromText(test::readFile(VIMAGO_SOURCE_DIR "/cmake/firstinstall/password.ini"))
                  .value("Autoryzacja", "Haslo"),
              kDefaultDigest);
    // Anything but a digest is no default.
    for (const char* value : {"", "DB08B1C659F11B0D07AE949C53B1610E682894B",
                              "db08b1c659f11b0d07ae949c53b1610e682894bc", " "}) {
        // The values are an empty one, the digest with its last character dropped, the digest in
        // lower case and a single space; each must give an empty QString.
        folder.write("installation.ini",
                     QByteArray("[Installation]\nDefaultPasswordDigest=") + value + "\n");
        EXPECT_EQ(DefaultPasswordDigest(), QString()) << value;
    }
}

// The stored digest decides: the default one opens at once, another is asked for.
TEST_F(SettingsPassword, Answers)
{
    const QString digest = Sha1Hex(QStringLiteral("Zakład1"));
    // stored is what password.ini holds, result what CheckPassword returns, free the passwordFree
    // it leaves, and badPassword whether one error box is expected.
    const struct {
        const char* what;
        std::optional<QString> stored;  // nullopt: no password.ini
        Answer answer;
        bool result;
        bool free;
        bool badPassword;
    } cases[] = {
        {"default digest", kDefaultDigest, Answer::None, true, true, false},
        {"right password", digest, Answer::Right, true, false, false},
        {"wrong password", digest, Answer::Wrong, false, false, true},
        {"empty password", digest, Answer::Empty, false, false, true},
        {"cancelled", digest, Answer::Cancel, false, true, false},
        {"no file", std::nullopt, Answer::Right, false, false, true},
        {"empty key", QString(), Answer::Empty, false, false, true},
        {"lower-case digest", digest.toLower(), Answer::Right, false, false, true},
    };
    // Worked cases: the default digest opens with no dialog and passwordFree true; Cancel returns
    // false yet leaves passwordFree true with no box; a lower-case copy of the right digest
    // refuses even the right password.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.shown.clear();
        // Removing password.ini first means each case sees only what it stores itself.
        QFile::remove(folder.file("password.ini"));
        if (c.stored)
            storeDigest(*c.stored);
        // Starts true, so a case that expects false proves CheckPassword cleared it.
        bool passwordFree = true;
        DialogAnswer answer(c.answer);
        EXPECT_EQ(CheckPassword(iniPassword, passwordFree), c.result);
        EXPECT_EQ(answer.shown, c.answer != Answer::None);
        EXPECT_EQ(passwordFree, c.free);
        // The dialog must be freed after every outcome, including a cancel and a refusal.
        EXPECT_EQ(PasswordDlg(), nullptr);  // freed in every case
        if (c.badPassword) {
            ASSERT_EQ(shown.shown.size(), 1u);
            EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
            EXPECT_EQ(shown.shown[0].buttons, MsgButtons::Ok);
            EXPECT_EQ(shown.shown[0].text, QStringLiteral("Niepoprawne hasło!"));
        } else {
            EXPECT_TRUE(shown.shown.empty()) << shown.texts().join('\n').toStdString();
        }
    }
}

// Without the installation's default digest a missing password file must not open the
// settings, nor an empty key.
TEST_F(SettingsPassword, NoDefaultDigestOpensNothing)
{
    // With no DefaultPasswordDigest key the default digest is empty, so an empty answer must not
    // open the settings, whether password.ini is missing or holds an empty key.
    folder.write("installation.ini", "[Installation]\nCipherKeyText=EtxBK8YYPUyvRDONyyvEr6OU\n");
    for (bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        if (withFile)
            storeDigest(QString());
        bool passwordFree = true;
        DialogAnswer answer(Answer::Empty);
        EXPECT_FALSE(CheckPassword(iniPassword, passwordFree));
        EXPECT_TRUE(answer.shown);
        EXPECT_FALSE(passwordFree);
    }
}

TEST_F(SettingsPassword, BadPasswordInTheLanguageInUse)
{
    // With English.ini open, the bad-password text must come from the language file rather than
    // from the built-in Polish text.
    storeDigest(Sha1Hex(QStringLiteral("Zakład1")));
    OpenLanguageFile("English.ini");
    bool passwordFree = true;
    DialogAnswer answer(Answer::Wrong);
    EXPECT_FALSE(CheckPassword(iniPassword, passwordFree));
    ASSERT_EQ(shown.shown.size(), 1u);
    EXPECT_EQ(shown.shown[0].text, LangText(QString(), "BadPassword"));
    EXPECT_NE(shown.shown[0].text, QStringLiteral("Niepoprawne hasło!"));
}

namespace {

// The steps of opening the settings, as a main window would run them.
class FakeSettingsWindow : public TSettingsWindow {
public:
    // The comma expression logs the step first and then returns passwordOk.
    bool CheckPassword() override { return log("password"), passwordOk; }
    bool UseCamera() const override { return useCamera; }
    bool LiveViewPressed() const override { return liveView; }
    void SetLiveView(bool pressed) override
    {
        liveView = pressed;
        log(pressed ? "live view on" : "live view off");
    }
    bool RunSettingsDialog() override
    {
        log("dialog");
        // The dialog may change camera use, so the steps after it see useCameraAfter.
        useCamera = useCameraAfter;
        return restart;
    }
    void LoadSettings() override { log("load settings"); }
    void CloseMainWindow() override { log("close"); }
    void ClearPhotoArea() override { log("clear"); }
    void FormResize() override { log("resize"); }
    void InitCamera() override { log("init camera"); }
    void ShowPanel(int which) override { log("panel " + std::to_string(which)); }
    void ShowGuideLines() override { log("guide lines"); }

    // Const with a mutable log, so the const overrides can record their calls too.
    void log(const std::string& step) const { steps.push_back(step); }

    bool passwordOk = true;
    bool useCamera = true;
    bool useCameraAfter = true;
    bool liveView = true;
    bool restart = false;
    mutable std::vector<std::string> steps;
};

using Steps = std::vector<std::string>;

}  // namespace

TEST(OpenSettings, Roads)
{
    // The steps every road that does not restart runs after the dialog, in this order.
    const Steps after = {"load settings", "clear", "resize", "init camera", "panel 0",
                         "guide lines"};
    // a is taken by value, so join returns an extended copy and leaves after untouched.
    const auto join = [](Steps a, const Steps& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Traces: camera switched off turns live view off before the dialog and never on again; camera
    // switched on had no live view to stop, but then sets it off; restart loads the settings,
    // closes and shows one information box.
    const struct {
        const char* what;
        bool password, camera, cameraAfter, liveView, restart;
        Steps steps;
        bool liveViewAfter;
    } cases[] = {
        {"refused password", false, true, true, true, false, {"password"}, true},
        {"live view back on", true, true, true, true, false,
         join(join({"password", "live view off", "dialog"}, after), {"live view on"}), true},
        {"live view stays off", true, true, true, false, false,
         join(join({"password", "live view off", "dialog"}, after), {"live view off"}), false},
        {"no camera", true, false, false, true, false, join({"password", "dialog"}, after), true},
        {"camera switched off", true, true, false, true, false,
         join({"password", "live view off", "dialog"}, after), false},
        {"camera switched on", true, false, true, false, false,
         join(join({"password", "dialog"}, after), {"live view off"}), false},
        {"restart", true, true, true, true, true,
         {"password", "live view off", "dialog", "load settings", "close"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder, service and window per case keep logs and boxes from carrying over.
        RecordingMessages shown;
        ScopedMessageService service(&shown);
        FakeSettingsWindow window;
        window.passwordOk = c.password;
        window.useCamera = c.camera;
        window.useCameraAfter = c.cameraAfter;
        window.liveView = c.liveView;
        window.restart = c.restart;
        OpenSettings(window);
        EXPECT_EQ(window.steps, c.steps);
        EXPECT_EQ(window.liveView, c.liveViewAfter);
        if (c.restart) {
            ASSERT_EQ(shown.shown.size(), 1u);
            EXPECT_EQ(shown.shown[0].kind, MsgKind::Information);
            EXPECT_EQ(shown.shown[0].text, QStringLiteral("Program zakończy teraz pracę."));
        } else {
            EXPECT_TRUE(shown.shown.empty());
        }
    }
}

// An error in the dialog travels to the caller with the live view left off.
TEST(OpenSettings, ErrorInTheDialog)
{
    // Throwing from the dialog must stop the steps after "live view off", leave live view off and
    // reach the caller.
    struct Failing : FakeSettingsWindow {
        bool RunSettingsDialog() override { throw std::runtime_error("dialog failed"); }
    } window;
    EXPECT_THROW(OpenSettings(window), std::runtime_error);
    EXPECT_FALSE(window.liveView);
    EXPECT_EQ(window.steps, (Steps{"password", "live view off"}));
}
