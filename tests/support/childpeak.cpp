/*
 * Runs `work` in a forked child and reports how far the child's peak resident memory rose above
 * its resident size when the work began, along with the bytes the work returned. The child resets
 * its high-water mark, reads VmRSS, runs the work, reads VmHWM and writes "<kilobytes> <result>"
 * into a pipe. The parent reads until end of file, waits for the child and splits the answer at
 * the first space. A failed pipe, fork, write or reading gives an empty ChildPeak.
 */
#include "tests/support/childpeak.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vimago::test {
namespace {

// A field of /proc/self/status in kilobytes, -1 when absent.
long statusKb(const char* field)
{
    char text[8192];
    const int fd = ::open("/proc/self/status", O_RDONLY);
    if (fd < 0)
        return -1;
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = '\0';
    const char* at = std::strstr(text, field);
    // strtol skips the spaces after the field name: "VmRSS:    1234 kB" gives 1234.
    return at ? std::strtol(at + std::strlen(field), nullptr, 10) : -1;
}

}  // namespace

ChildPeak peakInChild(const std::function<QByteArray()>& work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        // The high-water mark starts again at what the child holds now.
        const int clear = ::open("/proc/self/clear_refs", O_WRONLY);
        if (clear >= 0) {
            [[maybe_unused]] const ssize_t w = ::write(clear, "5", 1);
            ::close(clear);
        }
        const long before = statusKb("VmRSS:");
        const QByteArray result = work();
        const long peak = statusKb("VmHWM:");
        // E.g. a peak of 5200 kB over a start of 3000 kB sends "2200 " followed by the work's
        // bytes.
        const QByteArray answer = QByteArray::number(qlonglong(peak - before)) + ' ' + result;
        const ssize_t written = ::write(channel[1], answer.constData(), size_t(answer.size()));
        ::_exit(written == answer.size() && before >= 0 && peak >= 0 ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; child > 0 && (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            answer.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    ChildPeak r;
    // A failed fork or a child that did not exit with 0 yields the default ChildPeak.
    if (child <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    // Splitting at the first space keeps any spaces inside the work's result.
    const qsizetype space = answer.indexOf(' ');
    r.peakKb = answer.left(space).toLong();
    r.answer = answer.mid(space + 1);
    return r;
}

}  // namespace vimago::test
