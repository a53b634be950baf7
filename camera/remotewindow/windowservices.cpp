/*
 * Sets up and ends the remote window's support services. The constructor installs the
 * application-wide error handler, then start() opens the registry key and the log. Both end() and
 * the destructor finish in finish(), which removes the handler only while m_handlerInstalled is
 * set.
 */
#include "camera/remotewindow/windowservices.h"

#include "camera/support/appexception.h"
#include "camera/binding/camerrors.h"

namespace vimago {

TWindowServices::TWindowServices(Setup setup) : m_setup(std::move(setup)), m_log(m_setup.clock)
{
    setApplicationExceptionHandler(
        [this](QObject* sender, const QString& message) { AppException(sender, message); });
    // Set right after the install so that finish(), run from the catch below when start() throws,
    // takes the handler out again.
    m_handlerInstalled = true;
    try {
        start();
    } catch (...) {
        // Without a destructor to come, the handler must not be left pointing here.
        finish();
        throw;
    }
}

void TWindowServices::start()
{
    m_registry.open(QString::fromLatin1(kRemoteRegistryKey));
    m_debug = readDebugSwitch(m_registry);
    const QString file =
        m_setup.logFileName.isEmpty() ? TDebugLog::GetLogFileName() : m_setup.logFileName;
    QString error;
    // Without logUnavailable the EInOutError leaves the constructor through its catch. With it,
    // start() returns here and writes no start lines.
    if (!m_log.open(m_debug, file, &error)) {
        if (!m_setup.logUnavailable)
            throw EInOutError(error);
        m_setup.logUnavailable(error);
        return;
    }
    m_log.writeStartLines(GetVersionText(programFileVersion()), queryOsVersion());
}

TWindowServices::~TWindowServices()
{
    finish();
}

void TWindowServices::setLongTimeFormat()
{
    m_log.setLongTimeFormat(QStringLiteral("HH:mm:ss"));
}

void TWindowServices::startMessageThread()
{
    // A second call keeps the thread already running.
    if (!m_thread)
        m_thread = std::make_unique<TMessageThread>(&m_log, m_setup.sleeper);
}

RemoteRegistryValues TWindowServices::readValues(const RemoteRegistryValues& controls,
                                                 const QString& currentFolder) const
{
    RemoteRegistryValues c = controls;
    // The debug flag always comes from the registry read at start, whatever the controls say.
    c.debug = m_debug;
    return readRemoteRegistryValues(m_registry, c, currentFolder);
}

void TWindowServices::end(const RemoteRegistryValues& values)
{
    // Each value that could not be written becomes one log line before finish() closes the log.
    for (const QString& error : writeRemoteRegistryValues(m_registry, values))
        m_log.WriteDebugLog(QLatin1String("Registry. Exception=") + error);
    finish();
}

void TWindowServices::AppException(QObject*, const QString& message)
{
    m_log.WriteDebugLog(QLatin1String("AppException. Exception=") + message);
    showStandardErrorBox(message);
}

void TWindowServices::finish()
{
    m_registry.close();
    m_log.close();
    m_thread.reset();
    // After end(), the destructor's own finish() leaves the application handler as it finds it.
    if (m_handlerInstalled) {
        setApplicationExceptionHandler({});
        m_handlerInstalled = false;
    }
}

}  // namespace vimago
