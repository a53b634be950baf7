#include "capture/vimagoprogram.h"

#include "camera/appexception.h"
#include "camera/formremote.h"
#include "camera/formselectcamera.h"
#include "camera/styleshiftforms.h"
#include "capture/datamodule.h"
#include "capture/frmmain.h"
#include "common/widgetmessages.h"
#include "platform/singleinstance.h"
#include "platform/termination.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QStringList>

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

int RunVimago(int argc, char** argv)
{
    const QStringList arguments = rawArguments(argc, argv);
    const QString lockName =
        InstanceLockName(ApplicationTitle(arguments.value(0, QStringLiteral("Vimago"))));
    // Taken before any window exists and held until the process ends.
    SingleInstanceLock lock(lockName);
    if (!lock.firstInstance()) {
        QCoreApplication forwarding(argc, argv);
        ForwardToRunningCopy(lockName, ForwardedCommandLine(arguments));
        return 0;
    }

    VimagoApplication app(argc, argv);
    WidgetMessages widgetMessages;
    ScopedMessageService messageService(&widgetMessages);
    {
        auto main = std::make_unique<TfrmMain>();
        // Without a receiver a second start finds no copy and simply ends.
        if (main->StWMDataCopy1->Listen(lockName)) {
            TfrmMain* window = main.get();
            main->StWMDataCopy1->OnBringToFront = [window] { BringProgramToFront(window); };
        }
        // The photo file browser came with the window; next the remote-control window with
        // the camera component (its creation installs the application's error handler).
        auto remote = std::make_unique<TFormRemote>();
        main->FormRemote = remote.get();
        auto pictureStyle = std::make_unique<TFormPictureStyle>(main->LanguageFile);
        auto selectCamera = std::make_unique<TFormSelectCamera>();
        auto whitebalanceShift = std::make_unique<TFormWhitebalanceShift>(main->LanguageFile);
        remote->FormPictureStyle = pictureStyle.get();
        remote->FormSelectCamera = selectCamera.get();
        // A logout or a kill request ends the program as the operator's close does. Nobody
        // answers questions any more: open ones are cancelled, later ones get their default.
        TerminationRequests termination([window = main.get()] {
            setMessageService(nullptr);
            CancelOpenDialogs();
            window->RequestClose();
        });
        // The main window's close ends the program, whatever other window is still open.
        main->OnClosed = [] { QCoreApplication::quit(); };
        main->show();
        // The showing may already have ended the program (an end request during one of its
        // questions); the loop runs only for a window still open.
        if (main->isVisible())
            app.exec();
        main->FormClose();
        main->FormRemote = nullptr;
    }
    DestroyDataModule();
    return 0;
}

}  // namespace vimago
