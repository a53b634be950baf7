// A studio day in one run: the capture program's windows made in the program's order on a
// program folder holding the shipped files and the simulated camera, driven the way an
// operator drives them, with every written file read back by an independent tool.
#include "camera/binding/cameralibrary.h"
#include "camera/component/camremote.h"
#include "camera/remotewindow/formremote.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/remotewindow/styleshiftforms.h"
#include "camera/simulator/simcontrol.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "common/langfile.h"
#include "capture/widgets/imagebox.h"
#include "capture/widgets/sizerect.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "printout/reportpreview.h"
#include "tests/camera/camtest.h"
#include "tests/camera/component/componenttest.h"
#include "tests/printout/reportpdf_test.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vimago::test {
namespace {

constexpr const char* kStudio = "Foto Studio, ul. Łódzka 5, Kraków";

// Every file the program folder ships, copied; the simulated camera linked beside them.
QStringList shippedFiles()
{
    return QDir(sourceDataFile(QString())).entryList(QDir::Files, QDir::Name);
}

void linkCamera(const ProgramFolder& folder)
{
    linkSimulator(folder.path());
}

QString toolText(const QString& tool, const QStringList& args)
{
    QByteArray out;
    runTool(tool, args, &out);
    return QString::fromUtf8(out);
}

// The user's folders of the remote-control window and the probe cache, the test's own; the
// debug log on and the probing of parameters off, as a studio that set them up once.
class UserFolders {
public:
    UserFolders()
        : m_hadCache(qEnvironmentVariableIsSet("XDG_CACHE_HOME")), m_oldCache(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        QDir().mkpath(QFileInfo(registryFile()).absolutePath());
        writeFile(registryFile(),
                  "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\nCheckBoxProbeRemoteParameters=0\n");
    }
    ~UserFolders()
    {
        if (m_hadCache)
            qputenv("XDG_CACHE_HOME", m_oldCache);
        else
            qunsetenv("XDG_CACHE_HOME");
    }
    // Also the runtime folder of the program's single-instance lock.
    QString path() const { return m_dir.path(); }
    QString registryFile() const { return m_config.file(QStringLiteral("VuvuviZedavado/registry.ini")); }

private:
    ConfigHome m_config;
    QTemporaryDir m_dir;
    bool m_hadCache;
    QByteArray m_oldCache;
};

class StudioWorkflow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        QByteArray settings = "[Ustawienia]\nIsCamera=2\nOnlineView=2\nLanguage=Polish.ini\nColorDepth=" +
                              depth + "\nPathFoto=" + QFile::encodeName(photoFolder()) + "/\n";
        if (server)
            settings += "UsePrinter=" + server->queue.toUtf8() + "\n";
        folder.write(QStringLiteral("vimago.ini"), settings);
        linkCamera(folder);
        // The studio's address is asked at the first start.
        recorder.inputs.push_back(QString::fromUtf8(kStudio));
    }

    void TearDown() override
    {
        closeProgram();
        // The language the workflow switched to ends with its program.
        OpenLanguageFile(QString());
        DestroyDataModule();
        if (cameraLibraryBound()) {
            if (auto* reset = reinterpret_cast<VimagoSim_Reset_t*>(cameraLibrarySymbol("VimagoSim_Reset")))
                reset();
            FreeCameraLibrary();
        }
    }

    // The windows in the program's order; the main window shown, which starts the camera.
    void startProgram()
    {
        main = std::make_unique<TfrmMain>();
        remote = std::make_unique<TFormRemote>();
        main->CameraSide().SetFormRemote(remote.get());
        pictureStyle = std::make_unique<TFormPictureStyle>(main->Language().LanguageFile());
        selectCamera = std::make_unique<TFormSelectCamera>();
        whitebalanceShift = std::make_unique<TFormWhitebalanceShift>(main->Language().LanguageFile());
        remote->FormPictureStyle = pictureStyle.get();
        remote->FormSelectCamera = selectCamera.get();
        main->show();
    }

    // The operator closes the main window; the program then takes its windows down.
    void closeProgram()
    {
        if (!main)
            return;
        main->close();
        main->FormClose();
        main->CameraSide().SetFormRemote(nullptr);
        whitebalanceShift.reset();
        selectCamera.reset();
        pictureStyle.reset();
        remote.reset();
        main.reset();
    }

    QString photoFolder() const { return folder.file(QStringLiteral("Zdjecia")); }
    QStringList photoFiles(const QString& pattern) const
    {
        return QDir(photoFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    void choose(const char* printout)
    {
        const int index = main->Form().cbPrintouts->findText(QString::fromUtf8(printout));
        ASSERT_GE(index, 0) << printout;
        main->Form().cbPrintouts->setCurrentIndex(index);
        QApplication::processEvents();
    }
    void mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(local), target->mapToGlobal(QPointF(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    }
    void click(QWidget* target, QPoint local)
    {
        mouse(target, QEvent::MouseButtonPress, local, Qt::LeftButton);
        mouse(target, QEvent::MouseButtonRelease, local, Qt::NoButton);
    }
    // A photo pixel in the photo view's own coordinates.
    QPoint onView(QPoint photo) const
    {
        const QSize view = main->Form().FotoView->size();
        const QSize picture = main->Form().FotoView->Picture().size();
        return {photo.x() * view.width() / picture.width(), photo.y() * view.height() / picture.height()};
    }

    const std::optional<PrintServer> server = testPrintServer();
    UserFolders user;
    ProgramFolder folder{shippedFiles()};
    RecordingMessages recorder;
    ScopedMessageService service{&recorder};
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TFormRemote> remote;
    std::unique_ptr<TFormPictureStyle> pictureStyle;
    std::unique_ptr<TFormSelectCamera> selectCamera;
    std::unique_ptr<TFormWhitebalanceShift> whitebalanceShift;
};

TEST_F(StudioWorkflow, FromTheShotToThePrintedSheetAndTheNextStart)
{
    ASSERT_TRUE(haveTool("exiv2") && haveTool("identify"));
    startProgram();
    TfrmMain& w = *main;
    EXPECT_EQ(recorder.prompts.size(), 1);
    ASSERT_TRUE(pumpUntil([&] { return w.CameraSide().Camera().LiveViewRunning() && w.Form().btnShoot->isEnabled(); }, 120000));
    EXPECT_TRUE(remote->CameraConnected);
    EXPECT_TRUE(w.Form().pnlCameraControl->isVisible());
    ASSERT_TRUE(pumpUntil([&] { return !w.Form().Image->Picture().isNull(); }));
    EXPECT_EQ(w.Form().Image->Picture().size(), QSize(768, 512));
    ASSERT_EQ(w.Form().cbPrintouts->count(), 8);

    // The shot: stored under a time-stamp name in the photo folder, shown, the camera's face
    // placing the face frame.
    const QDateTime shotAt = QDateTime::currentDateTime();
    w.Form().btnShoot->click();
    ASSERT_TRUE(pumpUntil([&] { return w.PhotoArea().PhotoReceived; }, 120000));
    const QStringList photos = photoFiles(QStringLiteral("*.jpg"));
    ASSERT_EQ(photos.size(), 1) << photos.join(' ').toStdString();
    // Form 0: the prefix "F", then "yyyy_mm_dd_hh_mm_ss".
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^F\\d{4}(_\\d\\d){5}\\.jpg$")).match(photos[0]).hasMatch())
        << photos[0].toStdString();
    const QDateTime stamped = QDateTime::fromString(photos[0].mid(1, 19), QStringLiteral("yyyy_MM_dd_HH_mm_ss"));
    EXPECT_LE(std::abs(stamped.secsTo(shotAt)), 60);
    EXPECT_EQ(QFileInfo(w.Photo().File()).canonicalFilePath(),
              QFileInfo(QDir(photoFolder()).filePath(photos[0])).canonicalFilePath());
    EXPECT_EQ(readFile(w.Photo().File()), readFile(folder.file(QStringLiteral("SimPhoto.jpg"))));
    EXPECT_EQ(w.Form().FotoView->Picture().size(), QSize(1200, 800));
    EXPECT_TRUE(w.Form().pnlPhotoCorr->isVisible());
    EXPECT_TRUE(w.Form().sr->isVisible());

    // The EXIF photo: the camera's EXIF block with the studio's address, at the printout's size.
    choose("Zdjęcie JPEG z Exif 492x633");
    EXPECT_TRUE(w.Form().sr->isVisible());
    w.Form().btnZatwierdz->click();
    const QStringList exifPhotos = photoFiles(QStringLiteral("Foto_*.jpg"));
    ASSERT_EQ(exifPhotos.size(), 1) << w.Form().StatusText(1).toStdString();
    const QString exifPhoto = QDir(photoFolder()).filePath(exifPhotos[0]);
    EXPECT_EQ(toolText("identify", {"-format", "%m %wx%h", exifPhoto}), "JPEG 492x633");
    const QString tags = toolText("exiv2", {"-pa", exifPhoto});
    EXPECT_TRUE(tags.contains(QRegularExpression("Exif.Image.Model\\s+Ascii\\s+\\d+\\s+Canon EOS 1100D")))
        << tags.toStdString();
    EXPECT_TRUE(tags.contains(QString::fromUtf8("Łódzka"))) << tags.toStdString();

    // A file sheet of four photos at 300 dpi on 100 x 150 mm.
    choose("Plik JPEG 35x45 (2x2) 300 dpi");
    w.Form().btnZatwierdz->click();
    const QStringList sheets = photoFiles(QStringLiteral("FSET_*.jpg"));
    ASSERT_EQ(sheets.size(), 1) << w.Form().StatusText(1).toStdString();
    EXPECT_EQ(toolText("identify", {"-format", "%m %wx%h", QDir(photoFolder()).filePath(sheets[0])}),
              "JPEG 1181x1772");

    // The printed sheet: the report's own preview, its print button, the print dialog's OK,
    // and the page in the PDF queue.
    if (server) {
        ASSERT_TRUE(havePoppler());
        choose("Paszport 35x45 (2x2)");
        const QStringList before = pdfFilesIn(server->outputDir);
        int pages = -1;
        bool dialogShown = false;
        // The preview and then the print dialog, each answered once it is up.
        QTimer operatorHand;
        operatorHand.setInterval(20);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QPrintDialog*>(modal)) {
                dialogShown = true;
                dialog->accept();
            } else if (auto* preview = qobject_cast<TReportPreviewWindow*>(modal)) {
                if (pages >= 0) {
                    preview->reject();
                    return;
                }
                pages = preview->Preview()->PageCount();
                // Pressed outside this handler: a timer does not fire again inside its own.
                QToolButton* print = preview->findChild<QToolButton*>(QStringLiteral("PrintB"));
                QTimer::singleShot(0, print, [print] { print->click(); });
            }
        });
        operatorHand.start();
        w.Form().btnZatwierdz->click();
        operatorHand.stop();
        EXPECT_EQ(pages, 1);
        ASSERT_TRUE(dialogShown);
        const QString pdf = waitForNewPdf(server->outputDir, before, QStringLiteral("Paszport"));
        ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
        const auto size = pdfPageSize(pdf);
        ASSERT_TRUE(size);
        EXPECT_NEAR(size->width(), 100 / 25.4 * 72, 1.0);
        EXPECT_NEAR(size->height(), 150 / 25.4 * 72, 1.0);
    }

    // The eyes marked and levelled.
    const QImage before = w.Form().FotoView->Picture();
    w.Form().btnLeftEye->click();
    click(w.Form().FotoView, onView({500, 300}));
    w.Form().btnRightEye->click();
    click(w.Form().FotoView, onView({700, 340}));
    ASSERT_TRUE(w.Form().btnRotate->isEnabled());
    w.Form().btnRotate->click();
    EXPECT_TRUE(w.PhotoArea().EyesLevelled);
    const QImage levelled = w.Form().FotoView->Picture();
    EXPECT_EQ(levelled.size(), before.size());
    EXPECT_NE(levelled, before);

    // English: the texts and printouts change, the photo stays.
    const QString photoFile = w.Photo().File();
    w.Form().ENEnglish1->trigger();
    EXPECT_EQ(w.Language().LanguageFile(), "English.ini");
    EXPECT_EQ(w.Photo().File(), photoFile);
    EXPECT_EQ(w.Form().FotoView->Picture(), levelled);
    EXPECT_EQ(w.Form().cbPrintouts->count(), 8);
    EXPECT_GE(w.Form().cbPrintouts->findText(QStringLiteral("Passport 35x45 (2x2)"), Qt::MatchStartsWith), 0);
    EXPECT_TRUE(recorder.shown.empty()) << recorder.texts().join('|').toStdString();

    // Closed: the camera let go, the settings and the remote-control window's values written.
    closeProgram();
    const IniDocument settings = IniDocument::load(folder.file(QStringLiteral("vimago.ini")));
    auto stored = [&](const char* key) {
        return settings.value(QStringLiteral("Ustawienia"), QString::fromLatin1(key)).value_or(QString());
    };
    EXPECT_EQ(stored("Language"), "English.ini");
    EXPECT_EQ(stored("DaneTeleAdresowe"), QString::fromUtf8(kStudio));
    EXPECT_FALSE(stored("FQuality").isEmpty());
    EXPECT_TRUE(readFile(user.registryFile()).contains("EditPCDirectory="));
    EXPECT_TRUE(readFile(folder.file(QStringLiteral("log.txt"))).contains("Camera connected"));
}

// The program itself, started as the studio starts it, on the simulated camera.
TEST(ProgramRun, StartsConnectsTheCameraAndEndsOnTermination)
{
    // The end request once the start has settled (the running live view writes nothing more
    // to the log), and while the window's showing is still starting the camera.
    for (const bool settled : {true, false}) {
        SCOPED_TRACE(settled ? "after the start" : "during the start");
        UserFolders user;
        ProgramFolder folder{shippedFiles()};
        linkCamera(folder);
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        folder.write(QStringLiteral("vimago.ini"),
                     "[Ustawienia]\nIsCamera=2\nOnlineView=2\nDaneTeleAdresowe=Foto\nColorDepth=" + depth +
                         "\nPathFoto=" + QFile::encodeName(folder.file(QStringLiteral("Zdjecia"))) + "/\n");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIMAGO_HOME"), folder.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), user.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(binFile(QStringLiteral("Vimago")), {});
        ASSERT_TRUE(program.waitForStarted(60000));

        const QString log = folder.file(QStringLiteral("log.txt"));
        ASSERT_TRUE(pumpUntil([&] { return readFile(log).contains("Camera connected"); }, 120000))
            << program.readAllStandardError().toStdString();
        if (settled) {
            QElapsedTimer quiet;
            qint64 size = -1;
            ASSERT_TRUE(pumpUntil(
                [&] {
                    const qint64 now = QFileInfo(log).size();
                    if (now != size) {
                        size = now;
                        quiet.start();
                    }
                    return quiet.elapsed() > 1000;
                },
                120000));
        }
        EXPECT_EQ(program.state(), QProcess::Running);

        program.terminate();
        ASSERT_TRUE(program.waitForFinished(120000)) << readFile(log).right(2000).toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().right(20000).toStdString();
        // Ended as by the operator's close: the camera let go, no error on the way, the
        // remote-control window's values written at its destruction.
        const QByteArray lines = readFile(log);
        EXPECT_TRUE(lines.contains("Camera is disconnected")) << lines.right(2000).toStdString();
        EXPECT_TRUE(lines.contains("Enters TForm_Remote.FormDestroy"));
        EXPECT_FALSE(lines.contains("AppException")) << lines.right(2000).toStdString();
        EXPECT_TRUE(readFile(folder.file(QStringLiteral("vimago.ini"))).contains("FQuality="));
        EXPECT_TRUE(readFile(user.registryFile()).contains("EditPCDirectory="));
    }
}

}  // namespace
}  // namespace vimago::test
