/*
 * Carries out TShellFileOperation on plain files through std::filesystem. Each helper reports
 * trouble by throwing a Failure whose text is a reason in the language in force, then the path,
 * then an optional detail. Execute checks the operation and the source list, then picks each
 * source's destination and calls the matching helper. The first Failure or std::exception ends the
 * loop and becomes *error. Sources handled before the failure keep their result. Copying, and
 * moving across file systems, go through copyBytes, which writes via AtomicFile and makes the
 * result count only on commit.
 */
#include "capture/datamodule/shellfileop.h"

#include "platform/atomicfile.h"
#include "platform/systemtext.h"
#include "common/langfile.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace vimago {
namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& name)
{
    // Names go through QFile's local 8-bit encoding, so the path bytes match those Qt itself would
    // open; toText is the reverse.
    return fs::path(QFile::encodeName(name).toStdString());
}

QString toText(const fs::path& p)
{
    return QFile::decodeName(QByteArray::fromStdString(p.string()));
}

// The one exception type the helpers throw; Execute catches it and hands its text to *error.
struct Failure {
    QString text;
};

// A reason in the language in force: the Polish text, the key in section "Misc".
QString reason(const char* polish, const char* key)
{
    return MiscText(QString::fromUtf8(polish), QString::fromLatin1(key));
}

// The message reads "reason: path"; the other overloads add " (detail)" after the path.
[[noreturn]] void fail(const QString& what, const fs::path& p)
{
    throw Failure{what + QStringLiteral(": ") + toText(p)};
}

[[noreturn]] void fail(const QString& what, const fs::path& p, const QString& detail)
{
    throw Failure{what + QStringLiteral(": ") + toText(p) + QStringLiteral(" (") + detail +
                  QLatin1Char(')')};
}

[[noreturn]] void fail(const QString& what, const fs::path& p, const std::error_code& ec)
{
    // The error code's number is turned into the system's own text for it.
    fail(what, p, SystemErrorText(ec.value()));
}

// The component works on files; a folder or a missing name as source is an error.
void requireFile(const fs::path& source)
{
    std::error_code ec;
    // With ec the call does not throw; any failed status counts as non-existent, so an unreadable
    // name is reported as not found.
    const fs::file_status s = fs::status(source, ec);
    if (!fs::exists(s))
        fail(reason("Nie znaleziono pliku", "FileOpNotFound"), source);
    // Status follows links, so a link to a regular file passes; folders, devices and other kinds
    // fail.
    if (!fs::is_regular_file(s))
        fail(reason("To nie jest plik", "FileOpNotAFile"), source);
}

fs::path destinationFor(const fs::path& source, const fs::path& destination)
{
    std::error_code ec;
    // An existing folder takes the source's own name: source "a/x.jpg" with destination "b" (a
    // folder) gives "b/x.jpg". Any other name is the target itself, whether it exists or not.
    if (fs::is_directory(destination, ec))
        return destination / source.filename();
    return destination;
}

void createParent(const fs::path& destination)
{
    const fs::path parent = destination.parent_path();
    std::error_code ec;
    // An empty parent means a bare name in the current folder, which needs no folder created;
    // create_directories makes every missing level.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec)
            fail(reason("Nie można utworzyć folderu", "FileOpNoFolder"), parent, ec);
    }
}

// Through a temporary file and a rename, so a failed copy leaves a replaced file whole.
void copyBytes(const fs::path& source, const fs::path& destination)
{
    QFile in(toText(source));
    if (!in.open(QIODevice::ReadOnly))
        fail(reason("Nie można odczytać", "FileOpCannotRead"), source, in.errorString());
    AtomicFile out(toText(destination));
    if (!out.open())
        fail(reason("Nie można zapisać", "FileOpCannotWrite"), destination, out.errorString());
    // A 64 KiB buffer, left uninitialised because only the first n bytes of each read are written.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0)
            fail(reason("Nie można odczytać", "FileOpCannotRead"), source, in.errorString());
        if (n == 0)
            break;
        // A short write counts as a failed write.
        if (out.device().write(chunk.constData(), n) != n)
            fail(reason("Nie można zapisać", "FileOpCannotWrite"), destination, out.errorString());
    }
    // The written bytes count only once commit succeeds; a failed commit is reported like a failed
    // write.
    if (!out.commit())
        fail(reason("Nie można zapisać", "FileOpCannotWrite"), destination, out.errorString());
}

void copyFile(const fs::path& source, const fs::path& destinationName)
{
    requireFile(source);
    const fs::path destination = destinationFor(source, destinationName);
    std::error_code ec;
    // equivalent compares the files themselves, so another name or a link for the source is
    // refused too. It is asked only when the destination exists, because equivalent reports an
    // error otherwise.
    if (fs::exists(destination, ec) && fs::equivalent(source, destination, ec))
        fail(reason("Plik źródłowy i docelowy to ten sam plik", "FileOpSameFile"), destination);
    // A folder can still be found here when the joined name is itself a folder, for example
    // "b/x.jpg" being a folder.
    if (fs::is_directory(destination, ec))
        fail(reason("Istnieje folder o tej nazwie", "FileOpFolderExists"), destination);
    createParent(destination);
    copyBytes(source, destination);
}

void moveFile(const fs::path& source, const fs::path& destinationName)
{
    requireFile(source);
    const fs::path destination = destinationFor(source, destinationName);
    createParent(destination);
    std::error_code ec;
    // An existing destination file is replaced by the rename; a move does not check whether source
    // and destination are the same file.
    fs::rename(source, destination, ec);
    if (!ec)
        return;
    // Only a cross-device error falls back to copying; any other error fails the move.
    if (ec != std::errc::cross_device_link)
        fail(reason("Nie można przenieść", "FileOpCannotMove"), source, ec);
    // Another file system: the source goes only once its copy is complete.
    copyBytes(source, destination);
    // If the removal fails, the complete copy stays, so the file then exists in both places, as
    // the message says.
    fs::remove(source, ec);
    if (ec)
        fail(reason("Skopiowano, ale nie można usunąć", "FileOpCannotRemove"), source, ec);
}

void renameFile(const fs::path& source, const fs::path& destination)
{
    // The destination is used as given, with no join to a folder and no parent created.
    requireFile(source);
    std::error_code ec;
    fs::rename(source, destination, ec);
    if (ec)
        fail(reason("Nie można zmienić nazwy", "FileOpCannotRename"), source, ec);
}

void deleteFile(const fs::path& source)
{
    std::error_code ec;
    // symlink_status does not follow links, so a link is removed and its target is left alone. A
    // link to a folder counts as a file here.
    const fs::file_status s = fs::symlink_status(source, ec);
    if (!fs::exists(s))
        fail(reason("Nie znaleziono pliku", "FileOpNotFound"), source);
    if (fs::is_directory(s))
        fail(reason("To nie jest plik", "FileOpNotAFile"), source);
    fs::remove(source, ec);
    if (ec)
        fail(reason("Nie można usunąć", "FileOpCannotDelete"), source, ec);
}

}  // namespace

bool TShellFileOperation::Execute(QString* error) const
{
    try {
        // The range check relies on the enum's values running from foCopy (0) to foRename (3).
        if (Operation < foCopy || Operation > foRename)
            throw Failure{reason("Nieznana operacja na plikach %1", "FileOpUnknown").arg(Operation)};
        // An empty list is an error, not a successful no-op.
        if (SourceFiles.isEmpty())
            throw Failure{reason("Nie podano pliku", "FileOpNoFile")};
        for (qsizetype i = 0; i < SourceFiles.size(); ++i) {
            const fs::path source = toPath(SourceFiles[i]);
            if (Operation == foDelete) {
                deleteFile(source);
                continue;
            }
            // One destination serves every source; otherwise the destination at the same index is
            // used. value() gives an empty name past the end, so with three sources and two
            // destinations the third source fails with FileOpNoDestination.
            const QString to = DestFiles.size() == 1 ? DestFiles[0] : DestFiles.value(i);
            if (to.isEmpty())
                throw Failure{reason("Nie podano miejsca docelowego dla %1", "FileOpNoDestination")
                        .arg(SourceFiles[i])};
            const fs::path destination = toPath(to);
            if (Operation == foCopy)
                copyFile(source, destination);
            else if (Operation == foMove)
                moveFile(source, destination);
            else
                renameFile(source, destination);
        }
        return true;
    } catch (const Failure& f) {
        if (error)
            *error = f.text;
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    // Reached only through one of the catches.
    return false;
}

}  // namespace vimago
