/*
 * Starts helper programs of the program folder and shows the folder chooser. ParseCommandLine
 * splits the text and accepts only an executable file directly in the program folder.
 * RunCommandLine starts it detached, or through the ProcessStarter set with setProcessStarter.
 * BrowseForFolder runs a Qt folder dialog that sends the operator back to the root folder whenever
 * a folder outside it is entered.
 */
#include "capture/datamodule/runcommand.h"

#include "platform/programfolder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace vimago {
namespace {

ProcessStarter& starter()
{
    static ProcessStarter s;
    return s;
}

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString withoutTrailingSeparator(QString folder)
{
    // Keeps at least one character, so a lone "/" survives; "/data//" gives "/data".
    while (folder.size() > 1 &&
           (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

bool insideFolder(const QString& path, const QString& root)
{
    const QString r = QDir::cleanPath(QDir(root).absolutePath());
    const QString p = QDir::cleanPath(QDir(path).absolutePath());
    // The added separator puts "/data2" outside "/data"; a root of "/" already ends in one.
    return p == r || p.startsWith(r == QLatin1String("/") ? r : r + QLatin1Char('/'));
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const QString& text)
{
    QStringList parts = QProcess::splitCommand(text);
    if (parts.isEmpty() || parts.first().isEmpty())
        return std::nullopt;
    QString name = parts.takeFirst();
    // Backslashes become slashes, so Windows-style names resolve the same way.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir folder(programFolder());
    // A relative name resolves in the program folder, and cleanPath removes '..' steps; the test
    // below compares the parent folder, so "sub/tool" and "../tool" are refused.
    const QString path = QDir::cleanPath(folder.absoluteFilePath(name));
    // Only programs of our own folder are started.
    if (QFileInfo(path).absolutePath() != QDir::cleanPath(folder.absolutePath()))
        return std::nullopt;
    QString program = path;
    // tool.exe is tried as written, then as tool when it is not an executable file.
    if (!isProgram(program) && program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        program.chop(4);
    if (!isProgram(program))
        return std::nullopt;
    return CommandLine{program, parts};
}

bool RunCommandLine(const QString& commandLine)
{
    const auto command = ParseCommandLine(commandLine);
    if (!command)
        return false;
    const QString workingFolder = QDir::currentPath();
    // A starter that has been set replaces the real start; either way the child gets the caller's
    // current folder.
    if (starter())
        return starter()(command->program, command->arguments, workingFolder);
    return QProcess::startDetached(command->program, command->arguments, workingFolder);
}

void setProcessStarter(ProcessStarter s)
{
    starter() = std::move(s);
}

bool BrowseForFolder(const QString& title, const QString& startFolder, const QString& rootFolder,
                     QString& chosen, bool statusLine)
{
    Q_UNUSED(statusLine);
    // Cleared first, so every false return leaves it empty.
    chosen.clear();
    QString start = withoutTrailingSeparator(startFolder);
    start.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = withoutTrailingSeparator(rootFolder);

    QFileDialog dialog(QApplication::activeWindow(), title);
    dialog.setObjectName(QStringLiteral("dlgBrowseForFolder"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The other windows take no input while the folder is chosen.
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!root.isEmpty()) {
        dialog.setSidebarUrls({QUrl::fromLocalFile(root)});
        // Checked on every folder entered: one outside the root sends the dialog back to the root.
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                         [&dialog, root](const QString& folder) {
                             if (!insideFolder(folder, root))
                                 dialog.setDirectory(root);
                         });
    }
    // A start folder outside the root gives way to the root; when both are empty the dialog keeps
    // its own start.
    if (!start.isEmpty() && (root.isEmpty() || insideFolder(start, root)))
        dialog.setDirectory(start);
    else if (!root.isEmpty())
        dialog.setDirectory(root);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    // An accepted dialog whose selection is no folder also gives false.
    if (files.isEmpty() || !QFileInfo(files.first()).isDir())
        return false;
    chosen = files.first();
    return true;
}

}  // namespace vimago
