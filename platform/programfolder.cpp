#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vimago {

QString programFolder()
{
    const QByteArray home = qgetenv("VIMAGO_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(home));
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString resolveInProgramFolder(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty())
        return programFolder();
    if (QDir::isAbsolutePath(n))
        return n;
    return QDir(programFolder()).filePath(n);
}

bool isBareFileName(const QString& name)
{
    // ".." anywhere and ":" (a Windows drive, "C:x.xml") are refused with the separators, so
    // a name written by any installation stays inside the folder; "." names the folder itself.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String("..")) &&
           !name.contains(QLatin1Char(':')) && name != QLatin1String(".");
}

QString folderWithSlash(const QString& folder)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

}  // namespace vimago
