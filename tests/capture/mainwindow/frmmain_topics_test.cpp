// The main window's topics are connected when the window is made: a topic cannot be made
// without the topics it calls, and every control works from the window's creation on.
#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/widgets/imagebox.h"
#include "capture/dialogs/passworddialog.h"
#include "common/langfile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <type_traits>

using namespace vimago;

namespace {

// Each topic takes the window's parts, its own controls and the topics it calls as references:
// none can be made with one of them missing, nor without them.
static_assert(!std::is_default_constructible_v<TMainCameraSide>);
static_assert(!std::is_constructible_v<TMainCameraSide, QWidget&, TMainSettings&,
                                       const TCameraControls&, TMainEngine&, TCurrentPhoto&,
                                       std::nullptr_t>);
static_assert(std::is_constructible_v<TMainCameraSide, QWidget&, TMainSettings&,
                                      const TCameraControls&, TMainEngine&, TCurrentPhoto&,
                                      TPhotoAreaTopic&>);
static_assert(!std::is_default_constructible_v<TMainPhotoArea>);
static_assert(!std::is_constructible_v<TMainPhotoArea, QWidget&, TMainSettings&,
                                       const TPhotoAreaControls&, TMainEngine&, TCurrentPhoto&,
                                       TCameraTopic&, TOutputTopic&, TLanguageTopic&,
                                       std::nullptr_t>);
static_assert(std::is_constructible_v<TMainPhotoArea, QWidget&, TMainSettings&,
                                      const TPhotoAreaControls&, TMainEngine&, TCurrentPhoto&,
                                      TCameraTopic&, TOutputTopic&, TLanguageTopic&,
                                      TDialogsTopic&>);
static_assert(!std::is_default_constructible_v<TMainOutput>);
static_assert(!std::is_constructible_v<TMainOutput, TMainWindowSide&, TMainSettings&,
                                       const TOutputControls&, TMainEngine&, TCurrentPhoto&,
                                       TPhotoAreaTopic&, std::nullptr_t>);
static_assert(std::is_constructible_v<TMainOutput, TMainWindowSide&, TMainSettings&,
                                      const TOutputControls&, TMainEngine&, TCurrentPhoto&,
                                      TPhotoAreaTopic&, TDialogsTopic&>);
static_assert(!std::is_default_constructible_v<TMainLanguage>);
static_assert(!std::is_constructible_v<TMainLanguage, TMainWindowSide&, TMainSettings&,
                                       const TLanguageControls&, TMainEngine&, TCurrentPhoto&,
                                       TCameraTopic&, TPhotoAreaTopic&, TOutputTopic&,
                                       std::nullptr_t>);
static_assert(std::is_constructible_v<TMainLanguage, TMainWindowSide&, TMainSettings&,
                                      const TLanguageControls&, TMainEngine&, TCurrentPhoto&,
                                      TCameraTopic&, TPhotoAreaTopic&, TOutputTopic&,
                                      TDialogsTopic&>);
static_assert(!std::is_default_constructible_v<TMainDialogs>);
static_assert(!std::is_constructible_v<TMainDialogs, QWidget&, TMainSettings&,
                                       const TDialogsControls&, TMainEngine&, TCurrentPhoto&,
                                       TCameraTopic&, TOutputTopic&, std::nullptr_t>);
static_assert(std::is_constructible_v<TMainDialogs, QWidget&, TMainSettings&,
                                      const TDialogsControls&, TMainEngine&, TCurrentPhoto&,
                                      TCameraTopic&, TOutputTopic&, TLanguageTopic&>);

// The whole form is no topic's: given it in place of its own controls, none can be made, so a
// topic's constructor says which controls it may touch.
static_assert(!std::is_constructible_v<TMainCameraSide, QWidget&, TMainSettings&, TMainForm&,
                                       TMainEngine&, TCurrentPhoto&, TPhotoAreaTopic&>);
static_assert(!std::is_constructible_v<TMainPhotoArea, QWidget&, TMainSettings&, TMainForm&,
                                       TMainEngine&, TCurrentPhoto&, TCameraTopic&, TOutputTopic&,
                                       TLanguageTopic&, TDialogsTopic&>);
static_assert(!std::is_constructible_v<TMainOutput, TMainWindowSide&, TMainSettings&, TMainForm&,
                                       TMainEngine&, TCurrentPhoto&, TPhotoAreaTopic&,
                                       TDialogsTopic&>);
static_assert(!std::is_constructible_v<TMainLanguage, TMainWindowSide&, TMainSettings&, TMainForm&,
                                       TMainEngine&, TCurrentPhoto&, TCameraTopic&,
                                       TPhotoAreaTopic&, TOutputTopic&, TDialogsTopic&>);
static_assert(!std::is_constructible_v<TMainDialogs, QWidget&, TMainSettings&, TMainForm&,
                                       TMainEngine&, TCurrentPhoto&, TCameraTopic&, TOutputTopic&,
                                       TLanguageTopic&>);
// Nor the controls of another topic.
static_assert(!std::is_constructible_v<TMainOutput, TMainWindowSide&, TMainSettings&,
                                       const TPhotoAreaControls&, TMainEngine&, TCurrentPhoto&,
                                       TPhotoAreaTopic&, TDialogsTopic&>);

// The settings are the window's, not what it is.
static_assert(!std::is_base_of_v<TMainSettings, TfrmMain>);

// The modal dialogs as a test answers them.
struct CountingDialogs : TModalDialogs {
    int settings = 0;
    int browser = 0;
    bool RunSettingsDialog(bool) override { return ++settings, false; }
    bool RunPhotoBrowser(QImage&, int&) override { return ++browser, false; }
};

class MainTopics : public ::testing::Test {
protected:
    // A program that has switched no language yet: no language file is open.
    void SetUp() override { OpenLanguageFile(QString()); }
    void TearDown() override
    {
        window.reset();
        setLanguageFileNameSource(nullptr);
        OpenLanguageFile(QString());
        DestroyDataModule();
    }

    test::ProgramFolder folder{{"installation.ini", "P_paszport.bmp", "FExifTest.jpg"}};
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    CountingDialogs dialogs;
    std::unique_ptr<TfrmMain> window;
};

}  // namespace

// Straight after its creation, before any showing or language switch, each topic's controls
// do their work: none waits for a later connection.
TEST_F(MainTopics, EveryControlWorksFromTheWindowsCreation)
{
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth + "\nIsCamera=0\n");
    window = std::make_unique<TfrmMain>();
    TfrmMain& w = *window;
    w.Dialogs().ReplaceModals(&dialogs);

    // Language and photo sources: the sample command.
    w.Form().Zdjcietestowe1->trigger();
    EXPECT_EQ(w.Photo().File(), QStringLiteral("P_paszport.bmp"));
    EXPECT_EQ(w.Form().FotoView->Picture().size(), QSize(600, 800));
    EXPECT_EQ(w.Form().StatusText(1),
              QString::fromUtf8("Przykład zdjęcia paszportowego. Wymagania 35x45mm jednolite tło."));
    // The photo browser through the dialogs topic.
    w.Form().btnReadFile->click();
    EXPECT_EQ(dialogs.browser, 1);
    // Photo area: the clear button.
    w.Form().btnClear->click();
    EXPECT_TRUE(w.Photo().File().isEmpty());
    EXPECT_EQ(w.Form().StatusText(1), QStringLiteral("Brak zdjęcia"));
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('\n').toStdString();

    // The window's own dialogs again with none given.
    w.Dialogs().ReplaceModals(nullptr);
    EXPECT_NE(&w.Dialogs().Modals(), static_cast<TModalDialogs*>(&dialogs));
}
