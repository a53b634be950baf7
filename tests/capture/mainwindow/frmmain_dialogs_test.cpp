#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/languageswitch.h"
#include "capture/widgets/imagebox.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/dialogs/photobrowser.h"
#include "capture/dialogs/settingsdialog.h"
#include "common/langfile.h"
#include "common/qttexts.h"
#include "common/radiogroup.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "picture/jpegcodec.h"
#include "tests/support/testsupport.h"
#include "tests/support/pump.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QTransform>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

using namespace vimago;

namespace {

// The main window on a program folder of its own, whose password is the installation's.
class MainWindowDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth +
                                       "\nDaneTeleAdresowe=Foto Studio\nIsCamera=0\n" + moreSettings);
        const std::optional<QString> digest =
            readProfileValue(folder.file("installation.ini"), "Installation", "DefaultPasswordDigest");
        ASSERT_TRUE(digest);
        folder.write("password.ini", "[Autoryzacja]\nHaslo=" + digest->toUtf8() + "\n");
        window = std::make_unique<TfrmMain>();
        // What the window's showing reads and writes: the address and the enciphered quality.
        window->Settings().StudioAddress = QStringLiteral("Foto Studio");
        window->Settings().LoadQualitySettings();
        // Shown, as the operator clicks on it.
        window->show();
        ASSERT_TRUE(test::pumpUntil([&] {
            return window->windowHandle() && window->windowHandle()->isExposed();
        }));
        QApplication::processEvents();
    }
    void TearDown() override
    {
        window.reset();
        FreePasswordDialog();
        OpenLanguageFile(QString());
        // What the window's showing set up for the whole program.
        UseQtTexts(QLocale::English);
        SetLanguageFileName(QString());
        setLanguageFileNameSource(nullptr);
        DestroyDataModule();
    }
    QString stored(const char* key) const
    {
        return IniDocument::load(folder.file("vimago.ini"))
            .value(QStringLiteral("Ustawienia"), QLatin1String(key))
            .value_or(QStringLiteral("(absent)"));
    }
    // Lines of "Ustawienia" a test adds to the settings file.
    QByteArray moreSettings;
    test::ProgramFolder folder{{"installation.ini", "FExifTest.jpg"}};
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    std::unique_ptr<TfrmMain> window;
};

TEST_F(MainWindowDialogs, SettingsButtonOpensTheDialogOnTheWindowsSettings)
{
    bool oldPassEnabled = true;
    test::whenModal<TfrmUstawienia>([&](TfrmUstawienia& dlg) {
        oldPassEnabled = dlg.eOldPass->isEnabled();
        EXPECT_EQ(dlg.eDaneTeleadresowe->text(), "Foto Studio");
        EXPECT_EQ(dlg.eFotoPath->text(), window->Settings().PhotoFolder);
        // On its box: a check box takes no click beyond its text.
        test::clickOn(dlg.chkNoPrintoutInfo, QPoint(6, dlg.chkNoPrintoutInfo->height() / 2));
        test::clickOn(dlg.btnOK);
    });
    test::clickOn(window->Form().btnUstawienia);
    EXPECT_FALSE(oldPassEnabled) << "the installation's password needs no old one";
    EXPECT_FALSE(frmUstawienia()) << "freed after closing";
    EXPECT_EQ(stored("PrintoutInfo"), QString(QChar(0xA0)));
    EXPECT_EQ(stored("IsCamera"), "0");
    EXPECT_EQ(stored("PathFoto"), window->Settings().PhotoFolder);
    EXPECT_TRUE(DecryptText(stored("FQuality")).startsWith("   +00000"));
    for (const QString& text : recorder.texts())
        EXPECT_FALSE(text.contains("Program zakończy")) << "no restart was needed";
}

// The times a file of a folder is written, as the kernel tells them (inotify): each write
// through a temporary file and a rename is one rename onto its name, a write in place one close
// after writing. Counted from the object's making.
class FileWrites {
public:
    FileWrites(const QString& folder, const QString& name) : m_name(QFile::encodeName(name))
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                        IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileWrites()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    // The writes so far.
    int count()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                return m_count;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && QByteArray(event->name) == m_name)
                    ++m_count;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    QByteArray m_name;
    int m_fd = -1;
    int m_watch = -1;
    int m_count = 0;
};

// A studio whose photo folder is stored the Windows way ("Zdjecia\").
class MainWindowDialogsOnAWindowsFolder : public MainWindowDialogs {
protected:
    MainWindowDialogsOnAWindowsFolder() { moreSettings = "PathFoto=Zdjecia\\\nFileNameFormat=0\n"; }
};

// The settings window's OK stores what the operator changed in one write of "vimago.ini"
// (before, five writes within milliseconds: a kill between them kept some and lost others), and
// the photo folder the operator did not touch keeps its text as stored, backslash included.
TEST_F(MainWindowDialogsOnAWindowsFolder, OkStoresTheSettingsInOneWriteAndKeepsAnUntouchedFolder)
{
    ASSERT_EQ(window->Settings().PhotoFolder, "Zdjecia/");
    std::unique_ptr<FileWrites> writes;
    int writesBeforeOk = -1;
    test::whenModal<TfrmUstawienia>([&](TfrmUstawienia& dlg) {
        EXPECT_EQ(dlg.eFotoPath->text(), "Zdjecia/");
        writes = std::make_unique<FileWrites>(folder.path(), QStringLiteral("vimago.ini"));
        // Changes of the closing list: the file names, the camera's orientation, the studio.
        // On their boxes: a radio button takes no click beyond its text.
        QRadioButton* const format = dlg.rgFileNameFormat->button(1);
        test::clickOn(format, QPoint(6, format->height() / 2));
        test::clickOn(dlg.rbLeft, QPoint(6, dlg.rbLeft->height() / 2));
        test::clickOn(dlg.eDaneTeleadresowe);
        test::keyClick(&dlg, Qt::Key_A, Qt::ControlModifier);
        test::typeText(&dlg, QStringLiteral("Studio B"));
        writesBeforeOk = writes->count();
        test::clickOn(dlg.btnOK);
    });
    test::clickOn(window->Form().btnUstawienia);
    ASSERT_TRUE(writes && writes->watching());
    EXPECT_EQ(writesBeforeOk, 0) << "these wait for the closing";
    EXPECT_EQ(writes->count(), 1) << "one write for the OK";
    EXPECT_FALSE(frmUstawienia());
    EXPECT_EQ(stored("FileNameFormat"), "1");
    EXPECT_EQ(stored("OrientacjaAparatu"), "90");
    EXPECT_EQ(stored("DaneTeleAdresowe"), "Studio B");
    EXPECT_EQ(stored("PathFoto"), "Zdjecia\\") << "the operator did not change it";
    EXPECT_EQ(window->Settings().PhotoFolder, "Zdjecia/");
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('|').toStdString();
}

// A Dutch studio edits its printouts from the settings window: the designer it starts is the
// Dutch one, and when that one cannot start the operator is told so.
TEST_F(MainWindowDialogs, DesignerThatCannotStartIsReported)
{
    for (const char* name : {"Dutch.ini", "VimagoPrintoutsNL.xml"})
        folder.write(name, test::readFile(test::sourceDataFile(name)));
    window->Form().NLNederlands1->trigger();
    ASSERT_EQ(window->Language().LanguageFile(), "Dutch.ini");
    bool clicked = false;
    test::whenModal<TfrmUstawienia>([&](TfrmUstawienia& dlg) {
        test::clickOn(dlg.btnPrintTemplates);
        clicked = true;
        test::clickOn(dlg.btnOK);
    });
    test::clickOn(window->Form().btnUstawienia);
    ASSERT_TRUE(clicked);
    ASSERT_EQ(recorder.shown.size(), 1u) << recorder.texts().join('|').toStdString();
    EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
    EXPECT_EQ(recorder.shown[0].text.toStdString(),
              "Het programma voor het bewerken van afdruksjablonen kan niet worden gestart: "
              "VimagoDrukNL");
}

TEST_F(MainWindowDialogs, BrowserPictureTakenOverAndRestored)
{
    ASSERT_TRUE(&window->Dialogs().PhotoBrowser());
    EXPECT_EQ(window->Dialogs().PhotoBrowser().parent(), window.get());
    window->Settings().PhotoFolder = folder.path() + "/";
    // Left, left and right come to one quarter turn to the left.
    const QImage leftOnce = decodeJpegFile(folder.file("FExifTest.jpg"))
                                .transformed(QTransform().rotate(-90))
                                .convertToFormat(QImage::Format_BGR888);
    ASSERT_EQ(leftOnce.size(), QSize(615, 480));
    test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        EXPECT_EQ(browser.CurrentFolder(), QDir(folder.path()).absolutePath());
        ASSERT_TRUE(browser.SelectFile(folder.file("FExifTest.jpg")));
        test::clickOn(browser.btnRotateLeft);
        test::clickOn(browser.btnRotateLeft);
        test::clickOn(browser.btnRotateRight);
        test::clickOn(browser.btnReadFile);
    });
    test::clickOn(window->Form().btnReadFile);
    EXPECT_EQ(window->Photo().File(), "Plik");
    EXPECT_EQ(window->Language().BrowserRotation(), 450);
    EXPECT_EQ(window->Form().FotoView->Picture(), leftOnce);
    EXPECT_EQ(window->Engine().Canvas()->ExifPhoto->FileName, folder.file("FExifTest.jpg"));

    // The restore reloads the browser's picture and turns it again: the same picture, with
    // no edge of the turn left over.
    window->Form().FotoView->setPicture(QImage(10, 10, QImage::Format_BGR888));
    window->PhotoArea().mnuPrzywrocZdjecieClick();
    EXPECT_EQ(window->Form().FotoView->Picture().size(), QSize(615, 480));
    EXPECT_EQ(window->Form().FotoView->Picture(), leftOnce);
    EXPECT_EQ(window->Dialogs().PhotoBrowser().TotalRotation(), 450);

    // Another picture looked at in the browser and left there: the restore still brings the
    // one that was taken over.
    QImage other(700, 900, QImage::Format_BGR888);
    other.fill(Qt::darkCyan);
    ASSERT_TRUE(other.save(folder.file("Inny.bmp"), "BMP"));
    test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        ASSERT_TRUE(browser.SelectFile(folder.file("Inny.bmp")));
        test::clickOn(browser.btnCancel);
    });
    test::clickOn(window->Form().btnReadFile);
    EXPECT_EQ(window->Photo().File(), "Plik");
    window->PhotoArea().mnuPrzywrocZdjecieClick();
    EXPECT_EQ(window->Form().FotoView->Picture(), leftOnce);
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('|').toStdString();
}

// The browser's file deleted in the browser after the picture was taken over: the restore
// says so and the photo on screen stays, ready to be printed.
TEST_F(MainWindowDialogs, BrowserPictureWhoseFileHasGoneIsNotRestored)
{
    const QString file = folder.file("Klient.jpg");
    ASSERT_TRUE(QFile::copy(folder.file("FExifTest.jpg"), file));
    window->Settings().PhotoFolder = folder.path() + "/";
    test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        ASSERT_TRUE(browser.SelectFile(file));
        test::clickOn(browser.btnReadFile);
    });
    test::clickOn(window->Form().btnReadFile);
    ASSERT_EQ(window->Photo().File(), "Plik");
    ASSERT_TRUE(window->Form().btnZatwierdz->isEnabled());

    // Shift+Delete on the list deletes it for good, once confirmed.
    recorder.answers = {MsgResult::Yes};
    test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        ASSERT_TRUE(browser.SelectFile(file));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::ShiftModifier);
        QApplication::sendEvent(browser.StShellListView, &release);
        test::clickOn(browser.btnCancel);
    });
    test::clickOn(window->Form().btnReadFile);
    ASSERT_FALSE(QFileInfo::exists(file));
    recorder.shown.clear();

    // The photo as it is now, after an eye levelling (which enables the restore).
    QImage levelled = window->Form().FotoView->Picture().copy();
    levelled.fill(Qt::darkGreen);
    window->Form().FotoView->setPicture(levelled);
    window->Form().mnuPrzywrocZdjecie->setEnabled(true);
    window->Form().mnuPrzywrocZdjecie->trigger();
    ASSERT_EQ(recorder.shown.size(), 1u) << recorder.texts().join('|').toStdString();
    EXPECT_EQ(recorder.shown[0].kind, MsgKind::Error);
    EXPECT_TRUE(recorder.shown[0].text.startsWith(
        QString::fromUtf8("Nie można przywrócić zdjęcia z pliku: ") + file))
        << recorder.shown[0].text.toStdString();
    EXPECT_EQ(window->Form().FotoView->Picture(), levelled);
    EXPECT_EQ(window->Photo().File(), "Plik");
    EXPECT_TRUE(window->Form().btnZatwierdz->isEnabled());
    EXPECT_FALSE(window->Form().mnuPrzywrocZdjecie->isEnabled());
}

}  // namespace

// A TIFF the browser cannot read shows no box: the browser says in its status bar why the
// picture cannot be previewed, with the reason the TIFF reader gave.
TEST_F(MainWindowDialogs, BrowserReportsAnUnreadableTiffInItsStatusBar)
{
    window->Settings().PhotoFolder = folder.path() + "/";
    folder.write("Zepsuty.tif", QByteArray("II*\0", 4));
    QString status;
    bool loadable = true;
    test::whenModal<TfrmReadImage>([&](TfrmReadImage& browser) {
        ASSERT_TRUE(browser.SelectFile(folder.file("Zepsuty.tif")));
        status = browser.StatusPanel[2]->text();
        loadable = browser.btnReadFile->isEnabled();
        test::clickOn(browser.btnCancel);
    });
    test::clickOn(window->Form().btnReadFile);
    EXPECT_EQ(status, QString::fromUtf8("Nie można odczytać zdjęcia: Picture reading failed!"));
    EXPECT_FALSE(loadable);
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('|').toStdString();
}
