/*
 * Turns SIGTERM, SIGINT and SIGHUP into a callback on the Qt event loop. The handler writes the
 * signal number as one byte into one end of a nonblocking UNIX socket pair. A QSocketNotifier on
 * the other end then calls readRequest, which drains the bytes and runs the stored callback. The
 * first instance to set this up owns the pair and the handlers through file-scope state. Later
 * instances install nothing, and the owner's destructor restores default handling before closing
 * both ends.
 */
#include "platform/termination.h"

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vimago {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The write end for the handler; -1 while no instance listens.
volatile sig_atomic_t g_writeFd = -1;

void onSignal(int signal)
{
    // Only async-signal-safe calls here: one byte into the pipe, the rest on the main thread.
    const int fd = g_writeFd;
    if (fd >= 0) {
        const char byte = char(signal);
        // With a full socket the nonblocking write fails at once instead of blocking, and the
        // bytes already waiting still wake the notifier.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
}

int g_fds[2] = {-1, -1};

}  // namespace

TerminationRequests::TerminationRequests(std::function<void()> onRequest, QObject* parent)
    : QObject(parent), m_onRequest(std::move(onRequest))
{
    if (g_writeFd >= 0)
        return;  // another instance handles the signals
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0)
        return;
    ::fcntl(g_fds[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_fds[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationRequests::readRequest);
    // Published only after the notifier is connected and before the handlers go in, so a signal
    // that arrives at once finds a reader.
    g_writeFd = g_fds[0];
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    m_installed = true;
}

TerminationRequests::~TerminationRequests()
{
    if (!m_installed)
        return;
    for (int s : kSignals)
        ::signal(s, SIG_DFL);
    // Cleared before the ends are closed, so a late signal writes nowhere instead of into a closed
    // descriptor.
    g_writeFd = -1;
    delete m_notifier;
    ::close(g_fds[0]);
    ::close(g_fds[1]);
    g_fds[0] = g_fds[1] = -1;
}

void TerminationRequests::readRequest()
{
    char bytes[16];
    // Several signals before the notifier fires collapse into one callback; the loop ends when the
    // nonblocking read finds nothing.
    while (::read(g_fds[1], bytes, sizeof bytes) > 0) {
    }
    if (m_onRequest)
        m_onRequest();
}

}  // namespace vimago
