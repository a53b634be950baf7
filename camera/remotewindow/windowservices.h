#pragma once
#include "camera/support/debuglog.h"
#include "camera/support/messagethread.h"
#include "camera/remotewindow/registryvalues.h"
#include "platform/registry.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vimago {

// The remote-control window's three support services: its registry key, the debug log with
// the application-wide error handler, and the warning-box worker. The window creates them
// at its creation, in the steps below, and ends them at its destruction.
struct WindowServicesSetup {
    TDebugLog::Clock clock;     // empty: the system clock
    Sleeper* sleeper = nullptr; // the worker's pause; empty: the system clock
    QString logFileName;        // empty: "log.txt" in the program folder
    // When set, a log that cannot be opened is handed to it (the reason names the file) and
    // the window works on without a log instead of failing its creation.
    std::function<void(const QString& error)> logUnavailable;
};

class TWindowServices {
public:
    using Setup = WindowServicesSetup;

    // Installs AppException as the application-wide handler, opens the registry key, reads
    // the debug switch and, with it on, opens the log and writes the start lines. Raises
    // EInOutError when the log cannot be opened or created, unless the setup takes the
    // failure (logUnavailable).
    explicit TWindowServices(Setup setup = {});
    // Ends what end() has not ended, without writing the registry.
    ~TWindowServices();
    TWindowServices(const TWindowServices&) = delete;
    TWindowServices& operator=(const TWindowServices&) = delete;

    // The window's time format from now on: the long time format "HH:mm:ss".
    void setLongTimeFormat();
    // Creates the message thread, running.
    void startMessageThread();
    // The remaining registry values, the controls' states as defaults.
    RemoteRegistryValues readValues(const RemoteRegistryValues& controls,
                                    const QString& currentFolder) const;
    // Destruction: writes the values, closes the key, closes the log, ends the worker. A
    // value that cannot be written is named in the log before it closes.
    void end(const RemoteRegistryValues& values);

    bool debugSwitch() const { return m_debug; }
    void WriteDebugLog(const QString& message) { m_log.WriteDebugLog(message); }
    // The application-wide handler: a log line, then the standard error box.
    void AppException(QObject* sender, const QString& message);
    TMessageThread* messageThread() { return m_thread.get(); }
    TDebugLog& log() { return m_log; }

private:
    // The registry, the log and its start lines, after the handler is in.
    void start();
    void finish();

    Setup m_setup;
    RegistryKey m_registry;
    TDebugLog m_log;
    bool m_debug = false;
    std::unique_ptr<TMessageThread> m_thread;
    bool m_handlerInstalled = false;
};

}  // namespace vimago
