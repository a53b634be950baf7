// Saves one file over and over through the programs' own writer, alternating two contents,
// so that the kill tests can stop it at any moment and look at what is left.
//
//   vimago_writer_driver WRITER ROOT prepare   seeds ROOT, keeps the two versions in ROOT/ref
//                                              (a writer of new names: one save, no versions)
//   vimago_writer_driver WRITER ROOT serve     for each line "go" read, a child that says
//                                              "started PID", then saves without end, "saved N"
//                                              after each save; "ended signal N" or "ended exit N"
//                                              when it is gone. Ends at the end of its input.
//   vimago_writer_driver WRITER ROOT once      one save of the first version on a prepared ROOT:
//                                              "saved", or "failed WHY" (exit 2 when a writer's
//                                              result said so); each message box shown is
//                                              "message TEXT".
//
// A child is a fork of a driver that has done nothing yet, so a kill costs a fork, not a start
// of the program (under the sanitizers that is half a second each).
// ROOT/home is the program folder, ROOT/config and ROOT/cache the user's folders.
#include "camera/component/camremote.h"
#include "camera/binding/cameralibrary.h"
#include "camera/support/debuglog.h"
#include "camera/session/probecache.h"
#include "capture/dialogs/colorcorrection.h"
#include "capture/mainwindow/printoutoutput.h"
#include "capture/datamodule/photonames.h"
#include "capture/datamodule/settingsfile.h"
#include "common/profile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/registry.h"
#include "picture/exifphoto.h"
#include "printout/photocanvas.h"
#include "printout/xmlfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>

#include <pugixml.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace vimago;

namespace {

QString g_home;
QString g_config;
QString g_cache;

QString home(const QString& name) { return QDir(g_home).filePath(name); }

void say(const QByteArray& line)
{
    const QByteArray text = line + '\n';
    // Straight to the descriptor: a killed driver leaves nothing in a buffer.
    if (::write(1, text.constData(), size_t(text.size())) != text.size())
        std::_Exit(3);
}

[[noreturn]] void fail(const QString& why)
{
    std::fprintf(stderr, "writer driver: %s\n", why.toLocal8Bit().constData());
    std::_Exit(2);
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("cannot copy %1 to %2").arg(from, to));
    QFile(to).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A sheet-sized picture that differs from the other version everywhere.
QImage drawPicture(int version)
{
    QImage image(1200, 1800, QImage::Format_RGB888);
    image.fill(version ? QColor(30, 90, 200) : QColor(220, 180, 40));
    QPainter p(&image);
    for (int y = 0; y < image.height(); y += 60)
        p.fillRect(0, y, image.width(), 20, QColor((y * 7) % 256, version * 120, 255 - y % 256));
    return image;
}

const QImage& picture(int version)
{
    static const QImage pictures[2] = {drawPicture(0), drawPicture(1)};
    return pictures[version];
}

// One writer: what `prepare` seeds, the file it saves, and one save of version 0 or 1. A writer
// of new names saves a file of its own each time, as the sheets do; its target is the last.
struct Writer {
    std::function<void()> seed;
    std::function<QString()> target;
    std::function<void(int)> save;
    bool newNames = false;
};

// --------------------------------------------------------------------- the ini files

void seedMainSettings()
{
    QByteArray text = "[Ustawienia]\r\n";
    for (int i = 0; i < 2000; ++i)
        text += "Key" + QByteArray::number(i) + "=value of the setting number " +
                QByteArray::number(i) + "\r\n";
    QFile file(home(QStringLiteral("vimago.ini")));
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        fail(QStringLiteral("cannot seed vimago.ini"));
}

Writer mainSettings()
{
    auto settings = std::make_shared<TMainSettings>();
    return {seedMainSettings, [] { return home(QStringLiteral("vimago.ini")); },
            [settings](int v) {
                settings->SetIniFileName();
                settings->WriteSettingText(QStringLiteral("PhotoFolder"),
                                           v ? QStringLiteral("Zdjecia B") : QStringLiteral("A"));
                if (!settings->Ini.lastError().isEmpty())
                    fail(settings->Ini.lastError());
            }};
}

Writer password()
{
    auto profile = std::make_shared<TProfile>();
    profile->setFileName(QStringLiteral("password.ini"));
    profile->setSection(QStringLiteral("Autoryzacja"));
    profile->setEntry(QStringLiteral("Haslo"));
    return {[] {}, [] { return home(QStringLiteral("password.ini")); },
            [profile](int v) {
                if (!profile->setText(v ? QStringLiteral("da39a3ee5e6b4b0d3255bfef95601890afd80709")
                                        : QStringLiteral("7c4a8d09ca3762af61e59520943dc26494f8941b")))
                    fail(profile->lastError());
            }};
}

ColorValues schemeValues(int version, int i)
{
    ColorValues values;
    values.RBrightness = version ? i : -i;
    values.GGamma = version ? 1.5 : 0.8;
    values.Saturation = version * 10 + i;
    return values;
}

// Many schemes stored before; each save stores one, so the file is one version or the other.
Writer colourSchemes()
{
    const QString target = home(QStringLiteral("ColorCor.INI"));
    auto store = [target](const QString& name, const ColorValues& values) {
        ColorSchemes schemes(target);
        QString error;
        if (schemes.AddSchema(name, values, &error).slot < 0)
            fail(error);
    };
    return {[store] {
                for (int i = 0; i < 60; ++i)
                    store(QStringLiteral("Schemat %1").arg(i), schemeValues(0, i));
            },
            [target] { return target; },
            [store](int v) { store(QStringLiteral("Bieżący"), schemeValues(v, 7)); }};
}

Writer registry()
{
    auto write = [](const QString& name, const QString& value) {
        RegistryKey key;
        QString error;
        if (!key.open(QStringLiteral("Software\\VuvuviZedavado")) || !key.writeString(name, value, &error))
            fail(error);
    };
    return {[write] {
                for (int i = 0; i < 200; ++i)
                    write(QStringLiteral("Value%1").arg(i), QStringLiteral("stored value %1").arg(i));
            },
            [] { return registryFileName(); },
            [write](int v) {
                write(QStringLiteral("EditPCDirectory"),
                      v ? QStringLiteral("/home/studio/B") : QStringLiteral("/a"));
            }};
}

// --------------------------------------------------------------------- the language file merge

// The build's merge on a kept language file: each save adds one key the "shipped" file has and
// the kept one lacks yet, through the tool itself.
Writer languageMerge()
{
    const QString target = home(QStringLiteral("Polish.ini"));
    return {[target] { copyFile(QStringLiteral(VIMAGO_SOURCE_DIR "/data/Polish.ini"), target); },
            [target] { return target; },
            [target](int) {
                QFile shippedSource(QStringLiteral(VIMAGO_SOURCE_DIR "/data/Polish.ini"));
                if (!shippedSource.open(QIODevice::ReadOnly))
                    fail(QStringLiteral("cannot read the shipped language file"));
                QByteArray shipped = shippedSource.readAll() + "[MergeTest]\r\n";
                const int added = int(IniDocument::load(target).keys(QStringLiteral("MergeTest")).size());
                for (int i = 0; i <= added; ++i)
                    shipped += "Added" + QByteArray::number(i) + "=Tekst " + QByteArray::number(i) + "\r\n";
                const QString shippedPath = QDir(g_cache).filePath(QStringLiteral("Polish.ini"));
                QFile out(shippedPath);
                if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(shipped) != shipped.size())
                    fail(QStringLiteral("cannot write the shipped language file"));
                out.close();
                QProcess tool;
                tool.start(QStringLiteral(VIMAGO_SHIPPEDMERGE), {shippedPath, target});
                if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit)
                    fail(QStringLiteral("the merge did not end"));
                if (tool.exitCode() != 0)
                    fail(QString::fromLocal8Bit(tool.readAllStandardError()).trimmed());
            }};
}

// --------------------------------------------------------------------- the printouts file

Writer designerXml()
{
    auto doc = std::make_shared<pugi::xml_document>();
    return {[] {}, [] { return home(QStringLiteral("VimagoPrintouts.xml")); },
            [doc](int v) {
                if (!doc->first_child() &&
                    !doc->load_file(VIMAGO_SOURCE_DIR "/data/VimagoPrintouts.xml",
                                    PrintoutsParseOptions()))
                    fail(QStringLiteral("cannot read the shipped printouts"));
                pugi::xml_node name = doc->select_node("//PrintName").node();
                name.attribute("Value").set_value(v ? "Sheet B" : "Sheet A");
                WriteXmlDocument(*doc, home(QStringLiteral("VimagoPrintouts.xml")), true);
            }};
}

// Version 0 puts the old file back (the printouts save), version 1 upgrades it in place.
Writer upgradeXml()
{
    const QString target = home(QStringLiteral("VimagoPrintouts.xml"));
    return {[] {}, [target] { return target; },
            [target](int v) {
                if (v == 0) {
                    pugi::xml_document old;
                    if (!old.load_file(VIMAGO_SOURCE_DIR "/tests/printout/fixtures/upgrade-0150.xml",
                                       PrintoutsParseOptions()))
                        fail(QStringLiteral("cannot read the old printouts"));
                    WriteXmlDocument(old, target, false);
                    return;
                }
                TPhotoCanvas canvas(Edition::Capture);
                canvas.XmlFileName = target;
                if (canvas.UpgradeXml() == 0)
                    fail(QStringLiteral("nothing upgraded"));
            }};
}

// --------------------------------------------------------------------- the camera's files

Writer cameraParameters()
{
    auto cam = std::make_shared<TCamRemote>();
    const QString target = home(QStringLiteral("Canon EOS 1100D v3RemoteParamFile.dta"));
    return {[] {}, [target] { return target; },
            [cam, target](int v) {
                if (!cam->Session().Camera()) {
                    // Set up once: a later start may meet a full disk.
                    if (!QFile::exists(home(QStringLiteral("simcamera.ini")))) {
                        QFile script(home(QStringLiteral("simcamera.ini")));
                        if (!script.open(QIODevice::WriteOnly))
                            fail(QStringLiteral("cannot write the camera script"));
                        script.write("[Simulator]\nCameras=1\nTransferDelay=0\n"
                                     "[Camera1]\nDescription=Canon EOS 1100D\nSubType=1\nBattery=80\n");
                        script.close();
                        QFile::remove(home(QString::fromLatin1(kEdsdkFileName)));
                        QFile::remove(home(QString::fromLatin1(kEdsImageFileName)));
                        QFile::link(QStringLiteral(VIMAGO_SIM_EDSDK), home(QString::fromLatin1(kEdsdkFileName)));
                        QFile::link(QStringLiteral(VIMAGO_SIM_EDSIMAGE),
                                    home(QString::fromLatin1(kEdsImageFileName)));
                    }
                    LoadCameraLibrary();
                    RemoteCapabilitiesType caps{};
                    cam->OpenCameraEnumeration();
                    cam->Connect(CamModEOS, 0);
                    cam->OpenRemoteMode(ReleaseModeOnlyToPC, ReleaseDataKingTakeBothThumbAndPic, caps,
                                        QString(), false);
                }
                RemoteParametersType params{};
                cam->GetRemoteParameters(params);
                params.Av = v ? RemoteFormatAV4_0 : RemoteFormatAV8_0;
                cam->SetRemoteParameters(params);
                cam->SaveParametersToFile(target);
            }};
}

Writer probeCache()
{
    const QString target = ProbeCachePath(ProbeCacheFolder(), QStringLiteral("Canon EOS 1100D"),
                                          RemoteFormatShootingModeManual);
    return {[] {}, [target] { return target; },
            [target](int v) {
                RemoteCapabilitiesType caps{};
                std::memset(reinterpret_cast<char*>(&caps) + kProbeCacheFlagsOffset, v ? 1 : 0,
                            size_t(kProbeCacheFlagsSize));
                if (!SaveProbeCache(target, caps))
                    fail(QStringLiteral("cannot save the probe cache"));
            }};
}

// The log grows past the size at which the next start cuts it back, then starts again.
Writer debugLog()
{
    const QString target = home(QStringLiteral("log.txt"));
    return {[] {}, [target] { return target; },
            [target](int) {
                TDebugLog log([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); });
                log.setShortDateFormat(QStringLiteral("yyyy-MM-dd"));
                log.setLongTimeFormat(QStringLiteral("HH:mm:ss"));
                QString error;
                if (!log.open(true, target, &error))
                    fail(error);
                log.writeStartLines(QStringLiteral("1.0.0 Build:1"), std::nullopt);
                for (int i = 0; QFileInfo(target).size() <= kDebugLogRestartSize; ++i)
                    log.WriteDebugLog(QStringLiteral("Shot %1 taken, picture received").arg(i));
            }};
}

// --------------------------------------------------------------------- the sheet outputs

Writer sheetBmp()
{
    return {[] {}, [] { return home(QStringLiteral("sheet.bmp")); },
            [](int v) { SaveBitmapFile(home(QStringLiteral("sheet.bmp")), picture(v), 300); }};
}

Writer sheetJpeg()
{
    return {[] {}, [] { return home(QStringLiteral("sheet.jpg")); },
            [](int v) { SaveAsJpeg(home(QStringLiteral("sheet.jpg")), picture(v), 78); }};
}

Writer sheetTiff()
{
    return {[] {}, [] { return home(QStringLiteral("sheet.tif")); },
            [](int v) {
                QImage image = picture(v);
                QString error;
                if (SaveAsTiff(home(QStringLiteral("sheet.tif")), image, &error) != 0)
                    fail(QStringLiteral("cannot save the TIFF: ") + error);
            }};
}

Writer photoExif()
{
    return {[] { copyFile(QStringLiteral(VIMAGO_SOURCE_DIR "/data/FExifTest.jpg"),
                          home(QStringLiteral("camera.jpg"))); },
            [] { return home(QStringLiteral("photo.jpg")); },
            [](int v) {
                TExifPhoto exif;
                exif.FileName = home(QStringLiteral("camera.jpg"));
                if (exif.ReadExif(false, false) != 0)
                    fail(QStringLiteral("the source photo has no EXIF block"));
                const QImage image = picture(v).copy(0, 0, 480, 615);
                exif.Bitmap = &image;
                exif.UserComment = v ? QStringLiteral("Studio B") : QStringLiteral("Studio A");
                if (exif.SaveJpegWithExif(home(QStringLiteral("photo.jpg"))) != 0)
                    fail(QStringLiteral("nothing written"));
            }};
}

// A sheet at 1200 dpi as the studio saves it: each save a new file "FSET_<time>B" in the photo
// folder ROOT/home/Zdjecia, through the accept button's own writers, some 40 MB each, so that a
// kill finds its temporary in the middle.
const QImage& largeSheet()
{
    static const QImage sheet = [] {
        QImage image(3000, 4500, QImage::Format_RGB888);
        image.fill(QColor(200, 200, 190));
        QPainter p(&image);
        for (int y = 0; y < image.height(); y += 90)
            p.fillRect(0, y, image.width(), 30, QColor((y * 3) % 256, 60, 255 - y % 256));
        return image;
    }();
    return sheet;
}

Writer newSheets(const QString& extension)
{
    auto last = std::make_shared<QString>();
    return {[] { QDir().mkpath(home(QStringLiteral("Zdjecia"))); }, [last] { return *last; },
            [last, extension](int) {
                TPhotoNames names;
                names.PhotoFolder = folderWithSlash(home(QStringLiteral("Zdjecia")));
                *last = names.NewPhotoFilePath(QStringLiteral("FSET_"), QStringLiteral("B"), extension);
                if (extension == QLatin1String(".bmp")) {
                    SaveBitmapFile(*last, largeSheet(), 1200);
                    return;
                }
                QImage image = largeSheet();
                QString error;
                if (SaveAsTiff(*last, image, &error) != 0)
                    fail(QStringLiteral("cannot save the TIFF: ") + error);
            },
            true};
}

const std::map<QString, std::function<Writer()>>& writers()
{
    static const std::map<QString, std::function<Writer()>> all = {
        {QStringLiteral("vimago.ini"), mainSettings},
        {QStringLiteral("password.ini"), password},
        {QStringLiteral("ColorCor.INI"), colourSchemes},
        {QStringLiteral("registry"), registry},
        {QStringLiteral("language-merge"), languageMerge},
        {QStringLiteral("designer-xml"), designerXml},
        {QStringLiteral("upgrade-xml"), upgradeXml},
        {QStringLiteral("camera-parameters"), cameraParameters},
        {QStringLiteral("probe-cache"), probeCache},
        {QStringLiteral("debug-log"), debugLog},
        {QStringLiteral("bmp"), sheetBmp},
        {QStringLiteral("jpeg"), sheetJpeg},
        {QStringLiteral("tiff"), sheetTiff},
        {QStringLiteral("jpeg-exif"), photoExif},
        {QStringLiteral("sheet-tiff-large"), [] { return newSheets(QStringLiteral(".tif")); }},
        {QStringLiteral("sheet-bmp-large"), [] { return newSheets(QStringLiteral(".bmp")); }},
    };
    return all;
}

bool g_echoMessages = false;

// Messages the writers show are of no interest here, but in a single save.
class QuietMessages : public MessageService {
public:
    MsgResult show(MsgKind, const QString&, const QString& text, MsgButtons) override
    {
        if (g_echoMessages)
            say("message " + text.toUtf8().replace('\n', ' '));
        return MsgResult::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override
    {
        return std::nullopt;
    }
};

}  // namespace

// One child's life: the writer set up afresh, then saves until it is killed.
[[noreturn]] void saveUntilKilled(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QuietMessages quiet;
    ScopedMessageService messagesOff(&quiet);
    say("started " + QByteArray::number(qint64(getpid())));
    try {
        const Writer writer = writers().at(QString::fromLocal8Bit(argv[1]))();
        for (int i = 0;; ++i) {
            writer.save(i % 2);
            say("saved " + QByteArray::number(i));
        }
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
}

// Threads of this process; a fork copies only the thread that calls it.
int threads()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The parent stays without threads and without Qt's application, so every fork is clean. The
// pictures are drawn once here, not in every child.
int serve(int argc, char** argv)
{
    picture(0);
    picture(1);
    if (QByteArray(argv[1]).endsWith("-large"))
        largeSheet();
    QByteArray input;
    char buffer[64];
    for (;;) {
        const qsizetype end = input.indexOf('\n');
        if (end < 0) {
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return 0;
            input.append(buffer, n);
            continue;
        }
        const QByteArray command = input.left(end).trimmed();
        input.remove(0, end + 1);
        if (command != "go")
            fail(QStringLiteral("unknown command"));
        if (threads() != 1)
            fail(QStringLiteral("the driver has threads, a fork would not be clean"));
        const pid_t child = fork();
        if (child < 0)
            fail(QStringLiteral("cannot fork"));
        if (child == 0) {
            ::close(0);
            saveUntilKilled(argc, argv);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0)
            if (errno != EINTR)
                fail(QStringLiteral("cannot wait for the child"));
        say(WIFSIGNALED(status) ? "ended signal " + QByteArray::number(WTERMSIG(status))
                                : "ended exit " + QByteArray::number(WEXITSTATUS(status)));
    }
}

int main(int argc, char** argv)
{
    if (argc != 4 || !writers().count(QString::fromLocal8Bit(argv[1])))
        fail(QStringLiteral("usage: vimago_writer_driver WRITER ROOT prepare|serve|once"));
    const QDir root(QString::fromLocal8Bit(argv[2]));
    g_home = root.filePath(QStringLiteral("home"));
    g_config = root.filePath(QStringLiteral("config"));
    g_cache = root.filePath(QStringLiteral("cache"));
    for (const QString& dir : {g_home, g_config, g_cache, root.filePath(QStringLiteral("ref"))})
        QDir().mkpath(dir);
    qputenv("VIMAGO_HOME", QFile::encodeName(g_home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_config));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(g_cache));
    const QByteArray mode = argv[3];
    if (mode == "serve")
        return serve(argc, argv);
    if (mode != "prepare" && mode != "once")
        fail(QStringLiteral("unknown mode"));

    QCoreApplication app(argc, argv);
    QuietMessages quiet;
    ScopedMessageService messagesOff(&quiet);
    if (mode == "once") {
        g_echoMessages = true;
        try {
            writers().at(QString::fromLocal8Bit(argv[1]))().save(0);
            say("saved");
        } catch (const std::exception& e) {
            say("failed " + QByteArray(e.what()).replace('\n', ' '));
        }
        std::_Exit(0);
    }
    try {
        const Writer writer = writers().at(QString::fromLocal8Bit(argv[1]))();
        writer.seed();
        if (writer.newNames) {
            writer.save(0);
            say("prepared " + QFile::encodeName(writer.target()));
            std::_Exit(0);
        }
        // The third and fourth saves: an in-place edit is the same from then on.
        for (int i = 0; i < 4; ++i) {
            writer.save(i % 2);
            if (i >= 2)
                copyFile(writer.target(),
                         root.filePath(QStringLiteral("ref/%1").arg(i == 2 ? 'A' : 'B')));
        }
        say("prepared " + QFile::encodeName(writer.target()));
    } catch (const std::exception& e) {
        fail(QString::fromLocal8Bit(e.what()));
    }
    // Without the teardown: the camera's threads are of no interest here.
    std::_Exit(0);
}
