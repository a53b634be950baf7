#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

namespace vimago {

// Turns the system's requests to end the program (SIGTERM, SIGINT, SIGHUP: a logout, a
// shutdown, Ctrl+C) into a call on the main thread, so the program ends as by the
// operator's close instead of being cut off. One instance at a time; the signals get their
// default handling back when it goes.
class TerminationRequests : public QObject {
    Q_OBJECT
public:
    explicit TerminationRequests(std::function<void()> onRequest, QObject* parent = nullptr);
    ~TerminationRequests() override;

    // False when the signal handling could not be set up; the defaults stay then.
    bool Installed() const { return m_installed; }

private:
    void readRequest();

    std::function<void()> m_onRequest;
    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

}  // namespace vimago
