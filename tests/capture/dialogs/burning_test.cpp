/*
 * Tests the burning window, TFrmBurning, and the pieces it is built from. TBurningSession supplies
 * the start lines, the EXIF lines and the message filter, and sets up the burner control;
 * TPanelBurnerX is that control, TBurnJob owns the burn and TBurnShowing shows the window modally.
 * A test calls SetFile to pass in the photo, and the session then fills the memo, the EXIF list
 * and the control. Messages reach the memo through PanelBurner1DebugMsg, and a burn starts from
 * btnBurn and ends with OnBurnFinished. Real burns write an image with xorriso; slow ones run a
 * shell script that waits to be stopped.
 */
#include "capture/dialogs/burning.h"
#include "capture/dialogs/burningdialog.h"
#include "capture/widgets/panelburner.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "picture/exifphoto.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

// Notes each call the dialog makes on the control, in order.
class RecordingBurner : public IPanelBurnerX {
public:
    // Each entry is a number tag for the method followed by its arguments (4 SetTimeouts, 6
    // AddItem, 7 SelectDrive, 11 Initialize, 12 Reset, 13 setDebugMessages), so one list
    // comparison checks both the order of the calls and their values. Both methods that return a
    // value return 0 on every call.
    QStringList calls;
    int SetTimeouts(int a, int b) override
    {
        calls << QStringLiteral("4:%1,%2").arg(a).arg(b);
        return 0;
    }
    int AddItem(const QString& n, const QString& v, quint16 f) override
    {
        calls << QStringLiteral("6:%1|%2|%3").arg(n, v).arg(f);
        return 0;
    }
    void SelectDrive(int i) override { calls << QStringLiteral("7:%1").arg(i); }
    void Initialize() override { calls << QStringLiteral("11"); }
    void Reset() override { calls << QStringLiteral("12"); }
    // A true flag is recorded as "1", as the expected "13:1" shows.
    void setDebugMessages(bool on) override { calls << QStringLiteral("13:%1").arg(on); }
};

// The built-in texts are Polish, so a test sees Polish unless it opens a language file.
class Burning : public ::testing::Test {
protected:
    // Opening an empty name drops any language file a test opened, so the next test starts with
    // the built-in texts again.
    void TearDown() override { OpenLanguageFile(QString()); }
    // A program folder holding these files. folder.file() gives a path inside it, and the dialog
    // builds its language and burner file paths in this folder (see the languageFile checks
    // below).
    test::ProgramFolder folder{{"Polish.ini", "English.ini", "FExifTest.jpg"}};
};

// Splits the memo into its lines, so a test can check single lines and where they stand.
QStringList lines(const QPlainTextEdit* memo)
{
    return memo->toPlainText().split(QLatin1Char('\n'));
}

// The texts of the list's rows, top to bottom.
QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

}  // namespace

TEST_F(Burning, ControlIsSetUpInItsOrderWithTheFileForTheRoot)
{
    const TBurningSession session(QStringLiteral("/photos/a b.jpg"));
    RecordingBurner burner;
    // The language file for the control is built as folder + "Burner" + language name, here
    // "/opt/vimago/" + "Burner" + "Polish.ini" = "/opt/vimago/BurnerPolish.ini".
    session.StartBurner(burner, QStringLiteral("/opt/vimago/"), QStringLiteral("Polish.ini"));
    // The order is reset, language file, initialize, debug messages on, timeouts, drive -1, and
    // last the photo itself, added under the root name "\\" with the space in its path kept.
    EXPECT_EQ(burner.calls,
              (QStringList{"12", "6:IniLangFN|/opt/vimago/BurnerPolish.ini|0", "11", "13:1",
                           "4:60000,5000", "7:-1", "6:\\|/photos/a b.jpg|0"}));
}

TEST_F(Burning, StartLinesAndMessageFilter)
{
    EXPECT_EQ(TBurningSession(QStringLiteral("/p/x.jpg")).StartLines(),
              (QStringList{"Plik do nagrania:", "  /p/x.jpg"}));
    OpenLanguageFile(QStringLiteral("English.ini"));
    EXPECT_EQ(TBurningSession(QStringLiteral("/p/x.jpg")).StartLines().first(), "File to burn:");
    // The filter hides a message that contains the upper-case "STARTING WRITE PROCESS ON" anywhere
    // in it. The lower-case text, other xorriso lines and an empty message are shown.
    const struct {
        const char* message;
        bool shown;
    } cases[] = {{"STARTING WRITE PROCESS ON stdio:/x.iso", false},
                 {"xorriso : NOTE : STARTING WRITE PROCESS ON later", false},
                 {"starting write process on", true},
                 {"Writing to 'stdio:/x.iso' completed successfully.", true},
                 {"", true}};
    for (const auto& c : cases)
        EXPECT_EQ(TBurningSession::ShowsMessage(QLatin1String(c.message)), c.shown) << c.message;
}

TEST_F(Burning, ExifLinesOrTheNoExifText)
{
    // One EXIF reader is reused for every call, so each result depends only on the path given to
    // the session.
    TExifPhoto exif;
    const QStringList withExif = TBurningSession(folder.file("FExifTest.jpg")).ExifLines(exif);
    // A photo that has EXIF gives more than three lines, and at least one of them contains " = ".
    ASSERT_GT(withExif.size(), 3);
    EXPECT_TRUE(withExif.join('\n').contains(QLatin1String(" = ")));
    QImage plain(20, 20, QImage::Format_RGB32);
    plain.fill(Qt::gray);
    ASSERT_TRUE(plain.save(folder.file("plain.jpg")));
    // A JPEG saved without EXIF and a file that does not exist both give the single Polish "no
    // EXIF" line.
    for (const QString& path : {folder.file("plain.jpg"), folder.file("missing.jpg")})
        EXPECT_EQ(TBurningSession(path).ExifLines(exif), QStringList{"Brak wpisu Exif"});
}

TEST_F(Burning, DialogShowsFileExifAndMessages)
{
    TFrmBurning dlg;
    // An empty language name means built-in texts, so the Polish title and button text below
    // apply.
    dlg.setLanguageFileName([] { return QString(); });
    EXPECT_EQ(dlg.objectName(), "FrmBurning");
    EXPECT_EQ(dlg.windowTitle(), "Zatwierdzanie zdjecia/Nagrywanie");
    EXPECT_EQ(dlg.size(), QSize(754, 543));
    for (const char* name : {"eFolderName", "tbExifInfo", "BurnPhoto", "PanelBurner1",
                             "mBurnMsg", "btnClose", "bgMain", "bgTop"})
        EXPECT_TRUE(dlg.findChild<QWidget*>(name)) << name;
    EXPECT_EQ(dlg.btnClose->text(), "&Zamknij");
    EXPECT_EQ(dlg.lblFolderName->text(), QStringLiteral("Folder i nazwa zdjęcia"));
    EXPECT_TRUE(dlg.lblFolderName->font().bold());
    EXPECT_EQ(dlg.BurnPhoto->size(), QSize(313, 318));
    EXPECT_EQ(dlg.PanelBurner1->size(), QSize(265, 177));

    const QString path = folder.file("FExifTest.jpg");
    QImage preview(200, 100, QImage::Format_RGB32);
    preview.fill(Qt::blue);
    // The preview is 200x100, wider than the 313x318 picture box.
    dlg.SetFile(path, &preview);
    dlg.show();
    EXPECT_EQ(dlg.eFolderName->text(), path);
    EXPECT_TRUE(dlg.eFolderName->isReadOnly());
    EXPECT_GT(dlg.tbExifInfo->count(), 3);
    // Proportional: the wide preview fills the width only.
    EXPECT_EQ(dlg.BurnPhoto->pixmap().size(), QSize(313, 156));
    // One entry is in the control: the photo passed to SetFile.
    EXPECT_EQ(dlg.PanelBurner1->burner().entries().size(), 1u);
    // With an empty language name the control's file is folder + "Burner" + "" =
    // folder.file("Burner").
    EXPECT_EQ(dlg.PanelBurner1->languageFile(), folder.file("Burner"));

    dlg.PanelBurner1DebugMsg(QStringLiteral("first"), 0);
    // This message is dropped by the filter, whatever level it arrives with.
    dlg.PanelBurner1DebugMsg(QStringLiteral("x STARTING WRITE PROCESS ON /dev/sr0"), 1);
    dlg.PanelBurner1DebugMsg(QStringLiteral("second"), 2);
    const QStringList shown = lines(dlg.mBurnMsg);
    const int start = shown.indexOf(QStringLiteral("  ") + path);
    ASSERT_EQ(start, 1);
    EXPECT_EQ(shown.first(), "Plik do nagrania:");
    // After the control's own notes of the set-up (the drive scan), in arrival order.
    EXPECT_EQ(shown.mid(shown.size() - 2), (QStringList{"first", "second"}));
    EXPECT_FALSE(shown.join('\n').contains(QLatin1String("STARTING WRITE PROCESS ON")));
    dlg.close();
}

// A real burn into an image file through the "stdio:" target; xorriso must be installed. The file
// name starts with "-" and contains a space, and the check at the end looks for it unchanged in
// the image.
TEST_F(Burning, DialogWithoutExifTranslatedAndBurningToAnImage)
{
    QImage plain(40, 30, QImage::Format_RGB32);
    plain.fill(Qt::red);
    const QString path = folder.file("-plain photo.jpg");
    ASSERT_TRUE(plain.save(path, "JPEG"));
    TFrmBurning dlg;
    dlg.setLanguageFileName([] { return QStringLiteral("English.ini"); });
    // No preview image is passed here.
    dlg.SetFile(path, nullptr);
    dlg.show();
    EXPECT_EQ(items(dlg.tbExifInfo), QStringList{"No EXIF data"});
    EXPECT_EQ(dlg.windowTitle(), "Photo approval/Burning");
    EXPECT_EQ(dlg.btnClose->text(), "&Close");
    // English.ini as the language gives BurnerEnglish.ini for the control.
    EXPECT_EQ(dlg.PanelBurner1->languageFile(), folder.file("BurnerEnglish.ini"));

    const QString image = folder.file("disc.iso");
    dlg.PanelBurner1->setTarget(QStringLiteral("stdio:") + image);
    // Burn is enabled only once a target and something to burn are set (the panel tests show it
    // disabled before that).
    ASSERT_TRUE(dlg.PanelBurner1->btnBurn->isEnabled());
    QEventLoop loop;
    // Starts as Failed so that only a finish signal carrying Done passes; the loop ends only
    // through that signal.
    TBurner::Result result = TBurner::Result::Failed;
    QObject::connect(dlg.PanelBurner1, &TPanelBurnerX::OnBurnFinished, &loop,
                     [&](TBurner::Result r) {
                         result = r;
                         loop.quit();
                     });
    dlg.PanelBurner1->btnBurn->click();
    // The burn runs without blocking, so Cancel is already enabled right after the click.
    EXPECT_TRUE(dlg.PanelBurner1->btnCancel->isEnabled());
    loop.exec();
    // On failure the memo is printed, since it holds the burner's messages.
    ASSERT_EQ(result, TBurner::Result::Done) << lines(dlg.mBurnMsg).join('\n').toStdString();
    const QStringList shown = lines(dlg.mBurnMsg);
    EXPECT_FALSE(shown.join('\n').contains(QLatin1String("STARTING WRITE PROCESS ON")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Burn completed.")));
    QByteArray listing;
    // Reads the image back with xorriso and lists its root, to prove the photo was written.
    ASSERT_EQ(test::runTool(QStringLiteral("xorriso"),
                            {QStringLiteral("-indev"), QStringLiteral("stdio:") + image,
                             QStringLiteral("-ls"), QStringLiteral("/")},
                            &listing),
              0);
    EXPECT_TRUE(listing.contains("'-plain photo.jpg'")) << listing.constData();
    dlg.close();
}

TEST_F(Burning, ShowingFreesTheDialogAfterwardsAndKeepsItsJob)
{
    // Before Show there is neither a dialog nor a job.
    TBurnShowing burning;
    EXPECT_EQ(burning.Dialog(), nullptr);
    EXPECT_EQ(burning.Job(), nullptr);
    // A zero-delay timer runs inside the modal loop that Show starts, so the dialog exists and is
    // the active modal widget there.
    QTimer::singleShot(0, [this, &burning] {
        ASSERT_TRUE(burning.Dialog());
        EXPECT_EQ(QApplication::activeModalWidget(), burning.Dialog());
        EXPECT_EQ(burning.Dialog()->BurnJob(), burning.Job());
        TFrmBurning* shown = burning.Dialog();
        // A second Show while one is open returns Rejected at once and leaves the shown dialog and
        // its file in place.
        EXPECT_EQ(burning.Show(QStringLiteral("/other.jpg")), QDialog::Rejected);
        EXPECT_EQ(burning.Dialog(), shown);
        EXPECT_EQ(shown->FileName(), folder.file("FExifTest.jpg"));
        burning.Dialog()->btnClose->click();
    });
    // Closing with the button while nothing burns ends the showing as Accepted. Afterwards the
    // dialog is freed, but the job stays reachable and idle.
    EXPECT_EQ(burning.Show(folder.file("FExifTest.jpg")), QDialog::Accepted);
    EXPECT_EQ(burning.Dialog(), nullptr);
    // The job outlives the dialog's widgets.
    ASSERT_NE(burning.Job(), nullptr);
    EXPECT_FALSE(burning.Job()->busy());
}

// The control reads its own language file, which it is given as the "IniLangFN" item before
// Initialize.
TEST(BurnerPanel, OwnLanguageFilesTranslateTheControl)
{
    test::ProgramFolder folder{{"BurnerPolish.ini", "BurnerEnglish.ini", "BurnerFrench.ini",
                                "BurnerDutch.ini"}};
    const struct {
        const char* file;
        const char* burn;
        const char* files;
    } cases[] = {{"BurnerPolish.ini", "Nagraj", "Pliki do nagrania: 0"},
                 {"BurnerEnglish.ini", "Burn", "Files to burn: 0"},
                 {"BurnerFrench.ini", "Graver", "Fichiers à graver : 0"},
                 {"BurnerDutch.ini", "Branden", "Te branden bestanden: 0"},
                 {"BurnerMissing.ini", "Nagraj", "Pliki do nagrania: 0"}};
    for (const auto& c : cases) {
        TPanelBurnerX panel;
        panel.AddItem(QStringLiteral("IniLangFN"), folder.file(QLatin1String(c.file)), 0);
        panel.Initialize();
        EXPECT_EQ(panel.btnBurn->text(), QString::fromUtf8(c.burn)) << c.file;
        EXPECT_EQ(panel.lblFiles->text(), QString::fromUtf8(c.files)) << c.file;
        // Nothing to burn yet, nothing running.
        EXPECT_FALSE(panel.btnBurn->isEnabled());
        EXPECT_FALSE(panel.btnCancel->isEnabled());
    }
}

TEST(BurnerPanel, RefusesAMissingFileAndSaysSo)
{
    TPanelBurnerX panel;
    QStringList said;
    QObject::connect(&panel, &TPanelBurnerX::OnDebugMsg,
                     [&](const QString& m, quint8) { said << m; });
    // A file that does not exist is refused with -1, nothing is added, and exactly one debug
    // message names the path.
    EXPECT_EQ(panel.AddItem(QStringLiteral("\\"), QStringLiteral("/nonexistent/x.jpg"), 0), -1);
    EXPECT_TRUE(panel.burner().entries().empty());
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said.first().contains(QLatin1String("/nonexistent/x.jpg")));
}

namespace {

// A burning program that writes until it is asked to end, and notes in `marks` that it
// started ("started") and that it was asked to end ("ended").
QString slowBurner(const QTemporaryDir& marks)
{
    // The script writes "ended" into the marks folder and exits with 143 (128 + 15, the shell
    // convention for SIGTERM) only when it gets TERM. With "-devices" as its first argument it
    // exits at once with no output, so a drive scan finds nothing. Otherwise it prints one
    // progress line, writes "started" and loops until it is stopped.
    const QString fake = QDir(marks.path()).filePath(QStringLiteral("slow-xorriso"));
    test::writeFile(fake, "#!/bin/sh\n"
                          "trap 'echo ended > \"" + QFile::encodeName(marks.path()) +
                              "/ended\"; exit 143' TERM\n"
                          "[ \"$1\" = -devices ] && exit 0\n"
                          "echo 'xorriso : UPDATE : Writing:   1s   1.0%'\n"
                          "echo started > \"" + QFile::encodeName(marks.path()) + "/started\"\n"
                          "while :; do sleep 0.05; done\n");
    // Owner read and execute, so the script can be run as the burning program.
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::ExeOwner);
    return fake;
}

}  // namespace

// Closing the dialog while a burn runs asks first. No keeps the dialog and the burn; Yes
// cancels the burn as the cancel button does (the burning program is asked to end, not
// killed), reports it, and closes the dialog once the burn has ended.
TEST_F(Burning, ClosingDuringABurnAsksAndCancelsInOrder)
{
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    const QString fake = slowBurner(marks);
    RecordingMessages said;
    // While `service` lives, message boxes go to `said`, which records each one and gives the
    // answers queued in `answers`.
    ScopedMessageService service(&said);
    const QString question = QStringLiteral("A disc is being burned. Cancel the burn and close the window?");

    TFrmBurning dlg;
    dlg.setLanguageFileName([] { return QStringLiteral("English.ini"); });
    dlg.SetFile(folder.file("FExifTest.jpg"), nullptr);
    dlg.show();
    TBurner& burner = dlg.PanelBurner1->burner();
    burner.setProgram(fake);
    dlg.PanelBurner1->setTarget(QStringLiteral("/dev/fake-drive"));
    dlg.PanelBurner1->btnBurn->click();
    // Events are pumped until the script has written "started", so the burn is surely running
    // before the dialog is closed.
    ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(marks.filePath("started")); }));

    // The close button, answered No: the dialog and the burn go on.
    said.answers = {MsgResult::No};
    dlg.btnClose->click();
    ASSERT_EQ(said.texts(), QStringList{question});
    // The question defaults to No.
    EXPECT_EQ(said.shown[0].buttons, MsgButtons::YesNoDefaultNo);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(burner.busy());

    // Esc, answered Yes: cancelled in order, reported, then closed.
    said.shown.clear();
    said.answers = {MsgResult::Yes};
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc goes through the same close path as the button and asks the same question.
    QApplication::sendEvent(&dlg, &esc);
    // The dialog hides only after the burn has ended, so events are pumped until then.
    ASSERT_TRUE(test::pumpUntil([&] { return !dlg.isVisible(); }));
    EXPECT_FALSE(burner.busy());
    // "ended" exists only if the script received TERM and ran its trap; a hard kill would leave no
    // mark.
    EXPECT_TRUE(QFileInfo::exists(marks.filePath("ended"))) << "the burning program was killed";
    EXPECT_EQ(said.texts(), (QStringList{question, QStringLiteral("The burn was cancelled.")}));
    // A close that cancels a burn ends the dialog as Rejected.
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_TRUE(lines(dlg.mBurnMsg).contains(QStringLiteral("The burn was cancelled.")));

    // Without a burn the dialog closes at once, without a question.
    said.shown.clear();
    // Shown again after the cancelled burn: the job is idle now, so the close needs no question.
    dlg.show();
    dlg.btnClose->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(said.shown.empty());
}

// The burn belongs to its job, not to the dialog's widgets: the dialog going away leaves it
// running, and it ends only when a stop is agreed to.
TEST_F(Burning, TheBurnOutlivesTheDialogAndStopsOnlyWhenAgreed)
{
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    std::shared_ptr<TBurnJob> job;
    {
        TFrmBurning dlg;
        dlg.SetFile(folder.file("FExifTest.jpg"), nullptr);
        dlg.show();
        job = dlg.BurnJob();
        // The panel works on the job's burner object itself, not on a copy.
        ASSERT_EQ(&dlg.PanelBurner1->burner(), &job->burner());
        job->burner().setProgram(slowBurner(marks));
        dlg.PanelBurner1->setTarget(QStringLiteral("/dev/fake-drive"));
        dlg.PanelBurner1->btnBurn->click();
        ASSERT_TRUE(test::pumpUntil([&] { return QFileInfo::exists(marks.filePath("started")); }));
    }
    EXPECT_TRUE(job->busy());
    EXPECT_FALSE(QFileInfo::exists(marks.filePath("ended")));

    int asked = 0;
    // The comma expression counts the question and answers No, so the job reports Kept and keeps
    // burning.
    EXPECT_EQ(job->AskToStop([&] { return ++asked, false; }), TBurnJob::StopAnswer::Kept);
    EXPECT_TRUE(job->busy());
    bool told = false;
    // An answer of Yes cancels the burn, and the second callback is told of it before AskToStop
    // returns.
    EXPECT_EQ(job->AskToStop([&] { return ++asked, true; }, [&] { told = true; }),
              TBurnJob::StopAnswer::Cancelling);
    EXPECT_TRUE(told);
    ASSERT_TRUE(test::pumpUntil([&] { return !job->busy(); }));
    EXPECT_TRUE(QFileInfo::exists(marks.filePath("ended"))) << "the burning program was killed";
    // When nothing runs, AskToStop returns NotRunning without asking, so `asked` stays at 2.
    EXPECT_EQ(job->AskToStop([&] { return ++asked, true; }), TBurnJob::StopAnswer::NotRunning);
    EXPECT_EQ(asked, 2);
}

// The burner's own messages speak the operator's language: a burn to an image ends with the
// language file's "Burn completed.", a drive scan that finds none says so in it.
TEST_F(Burning, BurnerMessagesInTheOperatorsLanguage)
{
    QTemporaryDir marks;
    ASSERT_TRUE(marks.isValid());
    const QString noDrives = slowBurner(marks);
    // French and Dutch are copied in from the source data, so every file in test::kLanguages is in
    // the program folder.
    for (const char* language : {"French.ini", "Dutch.ini"})
        folder.write(language, test::readFile(test::sourceDataFile(language)));
    for (const char* language : test::kLanguages) {
        SCOPED_TRACE(language);
        // The expected texts come from the same language file, with "?" when a key is missing so
        // that the check fails.
        const IniDocument file = IniDocument::load(folder.file(language));
        TFrmBurning dlg;
        dlg.setLanguageFileName([language] { return QString::fromLatin1(language); });
        dlg.SetFile(folder.file("FExifTest.jpg"), nullptr);
        dlg.show();
        const QString image = folder.file("disc.iso");
        // Removed each time, so every language writes a new image.
        QFile::remove(image);
        dlg.PanelBurner1->setTarget(QStringLiteral("stdio:") + image);
        bool ended = false;
        QObject::connect(dlg.PanelBurner1, &TPanelBurnerX::OnBurnFinished, &dlg, [&] { ended = true; });
        dlg.PanelBurner1->btnBurn->click();
        ASSERT_TRUE(test::pumpUntil([&] { return ended; }));
        EXPECT_TRUE(lines(dlg.mBurnMsg).contains(file.value("Misc", "BurnerCompleted").value_or("?")))
            << lines(dlg.mBurnMsg).join('\n').toStdString();

        // The script's "-devices" branch finds no drive, so the refresh has to report that in the
        // chosen language.
        dlg.PanelBurner1->burner().setProgram(noDrives);
        dlg.PanelBurner1->btnRefresh->click();
        EXPECT_TRUE(lines(dlg.mBurnMsg).contains(file.value("Misc", "BurnerNoDrive").value_or("?")))
            << lines(dlg.mBurnMsg).join('\n').toStdString();
        dlg.close();
    }
}
