/*
 * Turns errno values and file failures into operator texts. Each text has a Polish default and a
 * key, and PlatformText passes both to the installed source, if any, which returns the wording to
 * show.
 */
#include "platform/systemtext.h"

#include <atomic>
#include <cerrno>

namespace vimago {
namespace {

// Atomic so that installing the source and looking texts up may happen on different threads.
std::atomic<PlatformTextSource> g_source{nullptr};

struct ErrorText {
    int code;
    const char* key;
    const char* polish;
};

// UTF-8 in the source, read with fromUtf8.
constexpr ErrorText kErrors[] = {
    {ENOSPC, "SysErrNoSpace", "brak miejsca na dysku"},
    {EDQUOT, "SysErrQuota", "przekroczony przydział miejsca na dysku"},
    {EROFS, "SysErrReadOnlyDisk", "dysk jest tylko do odczytu"},
    {EACCES, "SysErrAccess", "brak uprawnień"},
    {EPERM, "SysErrAccess", "brak uprawnień"},
    {EIO, "SysErrIO", "błąd wejścia/wyjścia urządzenia"},
    {ENOENT, "SysErrNoEntry", "nie ma takiego pliku ani folderu"},
    {ENOTDIR, "SysErrNoEntry", "nie ma takiego pliku ani folderu"},
    {ENAMETOOLONG, "SysErrNameTooLong", "nazwa pliku jest za długa"},
    {ELOOP, "SysErrLinkLoop", "za dużo dowiązań symbolicznych"},
    {EISDIR, "SysErrIsFolder", "to jest folder"},
    {EFBIG, "SysErrTooLarge", "plik jest za duży"},
    {EMFILE, "SysErrTooManyFiles", "za dużo otwartych plików"},
    {ENFILE, "SysErrTooManyFiles", "za dużo otwartych plików"},
    {EBUSY, "SysErrBusy", "plik jest w użyciu"},
    {ETXTBSY, "SysErrBusy", "plik jest w użyciu"},
};

}  // namespace

void setPlatformTextSource(PlatformTextSource source)
{
    g_source.store(source);
}

QString PlatformText(const QString& defaultText, const QString& key)
{
    const PlatformTextSource source = g_source.load();
    return source ? source(defaultText, key) : defaultText;
}

QString SystemErrorText(int code)
{
    // The first match wins; several codes share one key and text.
    for (const ErrorText& e : kErrors) {
        if (e.code == code)
            return PlatformText(QString::fromUtf8(e.polish), QString::fromLatin1(e.key));
    }
    // arg runs on the looked-up text, so a translation must keep %1 for the number.
    return PlatformText(QString::fromUtf8("błąd systemu nr %1"), QStringLiteral("SysErrNumber"))
        .arg(code);
}

QString CannotWriteText(const QString& path, const QString& why)
{
    // The two-argument arg fills %1 and %2 in one pass, so a percent sign inside the path is not
    // taken as a marker.
    return PlatformText(QString::fromUtf8("Nie można zapisać pliku \"%1\": %2"),
                        QStringLiteral("CannotWriteFile"))
        .arg(path, why);
}

QString CannotReadText(const QString& path, const QString& why)
{
    return PlatformText(QString::fromUtf8("Nie można odczytać pliku \"%1\": %2"),
                        QStringLiteral("CannotReadFile"))
        .arg(path, why);
}

}  // namespace vimago
