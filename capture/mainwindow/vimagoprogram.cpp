#include "capture/mainwindow/vimagoprogram.h"

#include "camera/support/appexception.h"
#include "camera/remotewindow/formremote.h"
#include "camera/remotewindow/windowservices.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/remotewindow/styleshiftforms.h"
#include "capture/datamodule/datamodule.h"
#include "capture/mainwindow/frmmain.h"
#include "common/langfile.h"
#include "common/widgetmessages.h"
#include "platform/messages.h"
#include "platform/singleinstance.h"
#include "platform/termination.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace vimago {
namespace {

QStringList rawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

}  // namespace

void CancelOpenDialogs()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog->isVisible() && dialog->isModal())
            dialog->reject();
    }
}

void BringProgramToFront(QWidget* mainWindow)
{
    if (!mainWindow)
        return;
    if (mainWindow->isMinimized())
        mainWindow->setWindowState(mainWindow->windowState() & ~Qt::WindowMinimized);
    mainWindow->show();
    QWidget* target = mainWindow;
    QWidget* popup = QApplication::activeModalWidget();
    if (popup && popup != mainWindow && popup->isVisible() && popup->isEnabled())
        target = popup;
    target->raise();
    target->activateWindow();
}

namespace {

void runWindows(const QString& lockName)
{
    {
        auto main = std::make_unique<TfrmMain>();
        TfrmMain* window = main.get();
        // A logout or a kill request ends the program as the operator's close does, also
        // while the start is still making its windows. Nobody answers questions any more:
        // open ones are cancelled, later ones get their default.
        bool endRequested = false;
        TerminationRequests termination([window, &endRequested] {
            endRequested = true;
            setMessageService(nullptr);
            CancelOpenDialogs();
            window->RequestClose();
        });
        // Without a receiver a second start finds no copy and simply ends.
        if (main->Form().StWMDataCopy1->Listen(lockName))
            main->Form().StWMDataCopy1->OnBringToFront = [window] { BringProgramToFront(window); };
        // The photo file browser came with the window; next the remote-control window with
        // the camera component (its creation installs the application's error handler). A
        // debug log that cannot be opened is reported, and the program works without it.
        WindowServicesSetup setup;
        setup.logUnavailable = [](const QString& error) {
            showMessage(MiscText(QString::fromUtf8("Nie można otworzyć dziennika diagnostycznego, "
                                                   "program działa bez niego: "),
                                 QStringLiteral("DebugLogUnavailable"))
                            + error,
                        MsgKind::Error);
        };
        auto remote = std::make_unique<TFormRemote>(nullptr, nullptr, std::move(setup));
        main->CameraSide().SetFormRemote(remote.get());
        auto pictureStyle = std::make_unique<TFormPictureStyle>(main->Language().LanguageFile());
        auto selectCamera = std::make_unique<TFormSelectCamera>();
        auto whitebalanceShift = std::make_unique<TFormWhitebalanceShift>(main->Language().LanguageFile());
        remote->FormPictureStyle = pictureStyle.get();
        remote->FormSelectCamera = selectCamera.get();
        // The main window's close ends the program, whatever other window is still open.
        QObject::connect(main.get(), &TfrmMain::Closed, [] { QCoreApplication::quit(); });
        if (!endRequested)
            main->show();
        // The showing may already have ended the program (an end request during one of its
        // questions); the loop runs only for a window still open.
        if (main->isVisible())
            QApplication::exec();
        main->FormClose();
        main->CameraSide().SetFormRemote(nullptr);
    }
}

}  // namespace

int RunFirstCopy(const QString& lockName)
{
    // An error of the start (or of the end) that no window event caught gets the
    // application's box, a line on the error output and the exit code of a failed start;
    // the windows made so far are gone by then.
    int exitCode = 0;
    runGuarded(nullptr, [&] {
        try {
            runWindows(lockName);
        } catch (...) {
            exitCode = kStartFailedExitCode;
            const std::exception_ptr error = std::current_exception();
            if (!isSilentAbort(error)) {
                std::fprintf(stderr, "%s\n", exceptionMessage(error).toLocal8Bit().constData());
                std::fflush(stderr);
            }
            throw;
        }
    });
    DestroyDataModule();
    return exitCode;
}

int RunVimago(int argc, char** argv)
{
    const QStringList arguments = rawArguments(argc, argv);
    // Keyed by the executable's own file: a start through a link of another name is a
    // second start all the same.
    const QString lockName = InstanceLockName(
        ApplicationTitle(RunningExecutableFile(arguments.value(0, QStringLiteral("Vimago")))));
    // Taken before any window exists and held until the process ends.
    SingleInstanceLock lock(lockName);
    if (lock.failed()) {
        // Neither a first copy nor a second one can be told apart: the operator must know.
        VimagoApplication app(argc, argv);
        WidgetMessages widgetMessages;
        ScopedMessageService messageService(&widgetMessages);
        TerminationRequests termination([] {
            setMessageService(nullptr);
            CancelOpenDialogs();
        });
        const QString text = MiscText(QString::fromUtf8("Nie można sprawdzić, czy program już "
                                                        "działa; program kończy pracę: "),
                                      QStringLiteral("InstanceLockFailed"))
                             + lock.error();
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        showMessage(text, MsgKind::Error);
        return 1;
    }
    if (!lock.firstInstance()) {
        QCoreApplication forwarding(argc, argv);
        ForwardToRunningCopy(lockName, ForwardedCommandLine(arguments));
        return 0;
    }

    VimagoApplication app(argc, argv);
    WidgetMessages widgetMessages;
    ScopedMessageService messageService(&widgetMessages);
    return RunFirstCopy(lockName);
}

}  // namespace vimago
