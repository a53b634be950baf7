// The thread sanitizer's build only (VIMAGO_TSAN): what Qt does out of the sanitizer's sight (Qt
// is not built with it), in the programs of that build that the tests run.
#include <QThread>
#include <QThreadPool>
#include <QVariant>

#include <csignal>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether the caller of the function that asks is Qt's own code.
bool calledFromQt(void* returnAddress, const char* library)
{
    Dl_info caller{};
    return dladdr(returnAddress, &caller) && caller.dli_fname && std::strstr(caller.dli_fname, library);
}

}  // namespace

extern "C" {
void __tsan_ignore_thread_begin();
void __tsan_ignore_thread_end();
}

// The child programs the tests start through QProcess are made with fork() instead of Qt's
// clone(CLONE_VM | CLONE_VFORK). Qt's child runs in the parent's memory, on the parent thread's
// state of the sanitizer, which does not know of it (it intercepts fork and vfork, not clone);
// the child's calls through the sanitizer's interceptors before its exec leave that state
// changed: the thread that started a program is blind to its own locks and atomics from then
// on, and every hand-over it makes afterwards reads as a race (the camera library's worker
// taking a call from the window's thread under the call's mutex, for one). fork() goes through
// the sanitizer, and the child works on its own copy of memory. QProcess takes the child's
// start, or its failure, from a pipe either way: a program that cannot start still reads as
// FailedToStart.
extern "C" int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list more;
    va_start(more, arg);
    pid_t* parentTid = va_arg(more, pid_t*);
    void* tls = va_arg(more, void*);
    pid_t* childTid = va_arg(more, pid_t*);
    va_end(more);
    using Clone = int (*)(int (*)(void*), void*, int, void*, ...);
    static const auto next = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    // Only a child program in the parent's memory: a thread, or any other use, goes on as asked.
    constexpr int kSpawn = CLONE_VM | CLONE_VFORK;
    const bool spawn = (flags & kSpawn) == kSpawn && (flags & 0xff) == SIGCHLD
                       && !(flags & (CLONE_THREAD | CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_SETTID
                                     | CLONE_CHILD_CLEARTID));
    if (!spawn)
        return next(fn, stack, flags, arg, parentTid, tls, childTid);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn(arg));
    // The process descriptor the caller asked for, as clone would have put it.
    if (pid > 0 && (flags & CLONE_PIDFD)) {
        const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (fd < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        *reinterpret_cast<int*>(parentTid) = fd;
    }
    return pid;
}

// Qt Gui splits the conversion and smooth scaling of a large picture over the global thread
// pool and waits for the parts; it asks first whether the caller is a thread of the pool, which
// does the whole picture itself. The pool hands the parts over under Qt's own locks, which the
// sanitizer cannot see: every painting of a large picture (the live view, the photo) read as
// races inside Qt. Qt Gui's question is answered yes, so the picture is done on the calling
// thread, as it is on a pool thread; nothing of the programs runs on the pool, and every other
// caller gets the pool's own answer.
bool QThreadPool::contains(const QThread* thread) const
{
    using Contains = bool (*)(const QThreadPool*, const QThread*);
    static const auto next = reinterpret_cast<Contains>(dlsym(RTLD_NEXT, "_ZNK11QThreadPool8containsEPK7QThread"));
    if (calledFromQt(__builtin_return_address(0), "libQt6Gui.so"))
        return true;
    return next(this, thread);
}

// A thread Qt starts for itself (the file system model's gatherer of the photo browser, made with
// the main window) runs Qt's code only, and hands its work over under Qt's own locks: the
// sanitizer takes every hand-over for a race. Its accesses are left out of the sanitizer's view
// while it works (from its started signal to its finished one); the programs start no QThread
// of their own.
void QThread::start(Priority priority)
{
    using Start = void (*)(QThread*, Priority);
    static const auto next = reinterpret_cast<Start>(dlsym(RTLD_NEXT, "_ZN7QThread5startENS_8PriorityE"));
    if (calledFromQt(__builtin_return_address(0), "libQt6") && !property("vimagoUnseen").toBool()) {
        setProperty("vimagoUnseen", true);
        // Both signals come from the thread itself.
        connect(this, &QThread::started, [] { __tsan_ignore_thread_begin(); });
        connect(this, &QThread::finished, [] { __tsan_ignore_thread_end(); });
    }
    next(this, priority);
}
