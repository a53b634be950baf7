/* Faults at the camera's USB port and at the disk for the tests: wraps libgphoto2's port reads
 * and writes, fclose, fsync and fdatasync, preloaded (LD_PRELOAD) into the test programs whose
 * suites end in "AtThePort". Inert unless the file that VIMAGO_PORT_FAULTS names exists. It holds
 * one line, "<kind> <bytes> [<ending>]": once that many bytes have passed the port since the file
 * appeared, the fault begins.
 *   hold   every read waits while the file exists (at most two minutes), as a camera that
 *          stops sending keeps a USB read waiting; "<file>.held" is written when one waits
 *   fail   every read and write fails as an unplugged USB device's does
 *   closefail  the close of a file named "*.part" (a download's) loses the second half of the
 *          file and answers EIO, as a network file system that lost a write reports it
 *   holdsync  the fsync or fdatasync of an atomic write's temporary file ("<name>.~vimago" and
 *          six letters, platform/atomicfile), of a file whose name ends in <ending> where one is
 *          given, waits while the file exists (at most two minutes), as a slow disk's does;
 *          "<file>.held" is written when one waits and holds the temporary's path
 * Deterministic: the byte count, not the time, decides where the fault falls. Plain C without
 * a sanitizer, so that it preloads into sanitized programs too (their runtime goes first). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <errno.h>
#include <unistd.h>

typedef struct _GPPort GPPort;
typedef int (*PortCall)(GPPort*, char*, int);

#define GP_ERROR_IO_READ (-34)
#define GP_ERROR_IO_WRITE (-35)

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static ino_t g_inode;
static struct timespec g_stamp;
static int g_armed;     /* the fault file as last seen exists */
static char g_kind[16];
static char g_ending[256]; /* "" for any */
static long long g_after, g_passed;

typedef int (*CloseCall)(FILE*);

/* The C library's fclose, which the shim's own files use. */
static CloseCall realClose(void)
{
    static CloseCall real;
    if (!real)
        real = (CloseCall)dlsym(RTLD_NEXT, "fclose");
    return real;
}

/* The fault in force for the next call; "" for none. */
static const char* fault(void)
{
    const char* file = getenv("VIMAGO_PORT_FAULTS");
    struct stat st;
    const char* kind = "";
    pthread_mutex_lock(&g_lock);
    if (!file || !*file || stat(file, &st) != 0) {
        g_armed = 0;
    } else {
        if (!g_armed || st.st_ino != g_inode || st.st_mtim.tv_sec != g_stamp.tv_sec
            || st.st_mtim.tv_nsec != g_stamp.tv_nsec) {
            FILE* f = fopen(file, "r");
            g_kind[0] = 0;
            g_ending[0] = 0;
            g_after = 0;
            if (f) {
                if (fscanf(f, "%15s %lld %255s", g_kind, &g_after, g_ending) < 1)
                    g_kind[0] = 0;
                realClose()(f);
            }
            g_inode = st.st_ino;
            g_stamp = st.st_mtim;
            g_passed = 0;
            g_armed = 1;
        }
        if (g_passed >= g_after)
            kind = g_kind;
    }
    pthread_mutex_unlock(&g_lock);
    return kind;
}

/* Bytes that passed the port. */
static void passed(int bytes)
{
    if (bytes <= 0)
        return;
    pthread_mutex_lock(&g_lock);
    g_passed += bytes;
    pthread_mutex_unlock(&g_lock);
}

/* Waits while the fault file exists; its marker, written whole before it appears, holds `what`
 * (may be NULL). */
static void hold(const char* what)
{
    const char* file = getenv("VIMAGO_PORT_FAULTS");
    char held[4096], writing[4112];
    snprintf(held, sizeof held, "%s.held", file);
    snprintf(writing, sizeof writing, "%s.tmp", held);
    const int fd = open(writing, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (what && write(fd, what, strlen(what)) < 0)
            perror("portfaults: held marker");
        close(fd);
        if (rename(writing, held) != 0)
            perror("portfaults: held marker");
    }
    const struct timespec beat = {0, 5 * 1000 * 1000};
    for (int i = 0; i < 120 * 200 && access(file, F_OK) == 0; ++i)
        nanosleep(&beat, NULL);
}

/* libgphoto2's own call: next in line where the program links libgphoto2, else in the port
 * library the camera library's load brought in (not in the global scope then). */
static PortCall next(const char* name)
{
    void* call = dlsym(RTLD_NEXT, name);
    const char* const libraries[] = {"libgphoto2_port.so.12", "libgphoto2_port.so"};
    for (size_t i = 0; !call && i < sizeof libraries / sizeof *libraries; ++i) {
        void* library = dlopen(libraries[i], RTLD_LAZY | RTLD_NOLOAD);
        if (library)
            call = dlsym(library, name);
    }
    if (!call) {
        fprintf(stderr, "portfaults: libgphoto2's %s not found\n", name);
        abort();
    }
    return (PortCall)call;
}

int vimago_port_faults_loaded(void)
{
    return 1;
}

int gp_port_read(GPPort* port, char* data, int size)
{
    static PortCall real;
    if (!real)
        real = next("gp_port_read");
    const char* kind = fault();
    if (strcmp(kind, "hold") == 0)
        hold(NULL);
    else if (strcmp(kind, "fail") == 0)
        return GP_ERROR_IO_READ;
    const int r = real(port, data, size);
    passed(r);
    return r;
}

int gp_port_write(GPPort* port, const char* data, int size)
{
    static PortCall real;
    if (!real)
        real = next("gp_port_write");
    if (strcmp(fault(), "fail") == 0)
        return GP_ERROR_IO_WRITE;
    const int r = real(port, (char*)data, size);
    passed(r);
    return r;
}

/* The file's name ends in ".part". */
static int isPart(FILE* file)
{
    char link[64], name[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(file));
    const ssize_t n = readlink(link, name, sizeof name - 1);
    if (n < 5)
        return 0;
    name[n] = 0;
    return strcmp(name + n - 5, ".part") == 0;
}

int fclose(FILE* file)
{
    CloseCall real = realClose();
    if (!file || strcmp(fault(), "closefail") != 0 || !isPart(file))
        return real(file);
    fflush(file);
    struct stat st;
    if (fstat(fileno(file), &st) == 0 && ftruncate(fileno(file), st.st_size / 2) != 0)
        perror("portfaults: ftruncate");
    real(file);
    errno = EIO;
    return EOF;
}

typedef int (*SyncCall)(int);

/* The descriptor is an atomic write's temporary of a file whose name ends in the fault's
 * ending; its path in `name`. */
static int isHeldTemporary(int fd, char* name, size_t size)
{
    static const char mark[] = ".~vimago";
    const size_t tail = sizeof mark - 1 + 6; /* the mark and its six random letters */
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, name, size - 1);
    if (n < (ssize_t)tail)
        return 0;
    name[n] = 0;
    const size_t target = (size_t)n - tail; /* where the target's name ends */
    if (strncmp(name + target, mark, sizeof mark - 1) != 0)
        return 0;
    pthread_mutex_lock(&g_lock);
    const size_t ending = strlen(g_ending);
    const int ends = ending <= target && strncmp(name + target - ending, g_ending, ending) == 0;
    pthread_mutex_unlock(&g_lock);
    return ends;
}

/* The C library's fsync (which 0) or fdatasync (1), held first where the fault says so. */
static int heldSync(int which, int fd)
{
    static SyncCall reals[2];
    if (!reals[which])
        reals[which] = (SyncCall)dlsym(RTLD_NEXT, which == 0 ? "fsync" : "fdatasync");
    char name[4096];
    if (strcmp(fault(), "holdsync") == 0 && isHeldTemporary(fd, name, sizeof name))
        hold(name);
    return reals[which](fd);
}

int fsync(int fd)
{
    return heldSync(0, fd);
}

int fdatasync(int fd)
{
    return heldSync(1, fd);
}
