/*
 * Builds the names of new photo files. MakePhotoFileName formats one instant in the chosen style
 * and creates the folders the structure needs. NewPhotoFilePath puts the photo folder and the
 * extension around that name and numbers names already taken, and FoldersInUse lists the folders
 * for an instant without creating them.
 */
#include "capture/datamodule/photonames.h"
#include "capture/datamodule/datamodule.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace vimago {

namespace {

QString stampText(const QDateTime& t, const char* pattern)
{
    // The C locale keeps digits and month numbers independent of the user's locale.
    return QLocale::c().toString(t, QString::fromLatin1(pattern));
}

}  // namespace

QString TPhotoNames::MakePhotoFileName(const QString& prefix, const QString& suffix,
                                       TDateTime time) const
{
    QString result = QStringLiteral("Brak");
    // One instant for every part of the name, so a name never straddles a second or a month.
    if (!(time >= 0))
        time = Now();
    const QDateTime t = fromTDateTime(time);

    switch (FileNameFormat) {
    case 0:
        // With prefix P and suffix S, the name is P, then year_month_day_hour_minute_second, then
        // S.
        result = prefix + stampText(t, "yyyy_MM_dd_HH_mm_ss") + suffix;
        break;
    case 1:
        result = stampText(t, "yyMMddHHmmss");
        break;
    case 2:
        // The same instant in 1/100000-day units, as TimeStampHex gives it.
        result = TimeStampHex(time);
        break;
    default:
        break;
    }

    switch (FilePathStructure) {
    case 0:
        QDir().mkpath(PhotoFolder);
        break;
    case 1: {
        const QString sub = stampText(t, "yyyy") + QLatin1Char('/') + stampText(t, "yyyy_MM")
                            + QLatin1Char('/');
        QDir().mkpath(PhotoFolder + sub);
        // The name becomes yyyy/yyyy_MM/ plus the stamp, so PhotoFolder must end in '/' for both
        // the folders and the path to join.
        result = sub + result;
        break;
    }
    default:
        break;
    }
    return result;
}

QString TPhotoNames::NewPhotoFilePath(const QString& prefix, const QString& suffix,
                                      const QString& extension, TDateTime time) const
{
    const QString stamp = PhotoFolder + MakePhotoFileName(prefix, suffix, time);
    QString path = stamp + extension;
    // If X.jpg exists, X_2.jpg is tried, then X_3.jpg, and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stamp + QLatin1Char('_') + QString::number(n) + extension;
    return path;
}

QStringList TPhotoNames::FoldersInUse(TDateTime time) const
{
    QStringList folders{PhotoFolder};
    if (FilePathStructure == 1) {
        if (!(time >= 0))
            time = Now();
        const QDateTime t = fromTDateTime(time);
        folders << PhotoFolder + stampText(t, "yyyy") + QLatin1Char('/') + stampText(t, "yyyy_MM") +
                       QLatin1Char('/');
    }
    return folders;
}

QString PhotoFolderPath(const QString& folder)
{
    return folderWithSlash(resolveInProgramFolder(folder));
}

}  // namespace vimago
