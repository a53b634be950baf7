/*
 * Builds and tears down the remote-control window on the simulated camera for the window tests.
 * The constructor points XDG_CONFIG_HOME at the fixture's temporary directory so the window's
 * registry file lands there, and the destructor restores the old value. startWindow can seed the
 * registry, starts the simulator, then creates the form with the quick sleeper and a wait hook
 * that records the camera's pauses. startRemote adds the photo folder and the start of remote
 * mode. TearDown closes the window before the session's own teardown, and logLines and raisedText
 * turn the log file and thrown errors into text for assertions.
 */
#include "tests/camera/remotewindow/formremotetest.h"
#include "tests/support/pump.h"

#include "camera/component/camremote.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace vimago::test {

// Counts the photo, keeps its reply callback and the bytes G7.jpg under VIMAGO_HOME has right now,
// then runs the test's hook before any reply is given, so the hook sees the photo while it is not
// yet stored.
void FakeHost::PhotoTaken(std::function<void(bool)> stored)
{
    ++photos;
    storedReplies.push_back(std::move(stored));
    photoFiles.push_back(readFile(QDir(qEnvironmentVariable("VIMAGO_HOME")).filePath(QStringLiteral("G7.jpg"))));
    if (onPhotoTaken)
        onPhotoTaken();
    // The main window stores the photo: the camera may drop its copy.
    if (storesPhotos && storedReplies.back())
        storedReplies.back()(true);
}

// The old value is saved before the body overwrites it so the destructor can put it back; config
// is declared before oldConfig, so config.path() is already valid in the body.
RemoteWindow::RemoteWindow() : oldConfig(qgetenv("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
}

RemoteWindow::~RemoteWindow()
{
    qputenv("XDG_CONFIG_HOME", oldConfig);
}

void RemoteWindow::TearDown()
{
    // The window is closed while the camera session still exists, because closing stops the SDKs
    // through the form's camera component.
    closeWindow();
    CameraSession::TearDown();
}

QString RemoteWindow::registryFile() const
{
    return registryFileName();
}

void RemoteWindow::startWindow(const QByteArray& script, const QByteArray& registry)
{
    // An empty registry argument writes nothing, so a file from earlier in the same test stays;
    // otherwise the file is replaced by the key's section header followed by the given lines.
    if (!registry.isEmpty()) {
        QDir().mkpath(QFileInfo(registryFile()).absolutePath());
        writeFile(registryFile(), "[Software\\VuvuviZedavado]\n" + registry);
    }
    start(script);
    WindowServicesSetup setup;
    // The sleeper and the host are fixture members handed to the form by address, so they must
    // outlive it; closeWindow destroys the form before the fixture goes.
    setup.sleeper = &sleeper;
    form = std::make_unique<TFormRemote>(&host, nullptr, setup);
    // The camera's busy pauses are counted, not slept.
    form->CamRemote->Session().SetWaitFunction([this](int ms) { cameraWaits.push_back(ms); });
}

void RemoteWindow::closeWindow()
{
    // Returns at once when there is no form, so TearDown still works after a test that already
    // closed the window.
    if (!form)
        return;
    // Any exception from the close handler is swallowed so that the SDKs are still stopped and the
    // form still destroyed.
    try {
        form->FormClose(nullptr);
    } catch (...) {
    }
    form->CamRemote->StopTheSDKs();
    form.reset();
}

void RemoteWindow::startRemote(const QByteArray& script, const QByteArray& registry)
{
    startWindow(script, registry);
    form->EditPCDirectory->setText(folder.file(QStringLiteral("photos")));
    form->CheckBoxProbeRemoteParameters->setChecked(false);
    // A failing ASSERT returns only from this function, so a caller that continues must check for
    // a fatal failure itself.
    ASSERT_NO_THROW(startRemoteAndWait(*form));
    ASSERT_TRUE(waitIdle());
}

QStringList RemoteWindow::logLines() const
{
    // Date, time "HH:mm:ss", ":" and the message.
    static const QRegularExpression stamp(QStringLiteral("^.*?\\d\\d:\\d\\d:\\d\\d:"));
    QStringList lines;
    // The log is split on CRLF with empty lines dropped, and each line loses the shortest prefix
    // ending in HH:mm:ss:, e.g. "x 12:00:05:Camera found" becomes "Camera found"; lines without
    // such a stamp are kept whole.
    const QString text = QString::fromUtf8(readFile(folder.file(QStringLiteral("log.txt"))));
    for (QString line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lines << line.remove(stamp);
    return lines;
}

QString raisedText(const std::function<void()>& f)
{
    // Only these two exception types are turned into text; any other exception passes on to the
    // test.
    try {
        f();
    } catch (const ECamException& e) {
        return e.message();
    } catch (const EInOutError& e) {
        return e.message();
    }
    return QString();
}

}  // namespace vimago::test
