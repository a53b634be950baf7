#pragma once
#include "platform/clock.h"

#include <QString>
#include <QStringList>

namespace vimago {

// The names of the files the photo workflow writes into the photo folder (camera photos,
// selections, sheets, EXIF photos): the moment of writing in one of three styles, flat in the
// photo folder or in year and year_month subfolders.
class TPhotoNames {
public:
    QString PhotoFolder;        // with a trailing "/" (see PhotoFolderPath)
    int FileNameFormat = 0;     // 0 prefix + yyyy_mm_dd_hh_mm_ss + suffix, 1 yymmddhhmmss, 2 hex
    int FilePathStructure = 0;  // 0 flat, 1 year/year_month

    // The stamp of a file written at `time` (negative or NaN: now), relative to the photo
    // folder and without extension; "Brak" for an unknown style. Creates the folders the name
    // needs (none for an unknown structure); a folder that cannot be made shows when the
    // file is written.
    QString MakePhotoFileName(const QString& prefix, const QString& suffix, TDateTime time) const;

    // Photo folder + stamp + extension for a new file. A file of that name already there is
    // never replaced: the stamp gets "_2", "_3", ... until the name is free, so two shots in
    // one second, or a selection and a sheet of the same second, both stay.
    QString NewPhotoFilePath(const QString& prefix, const QString& suffix,
                             const QString& extension, TDateTime time = -1) const;

    // The folders new files go to at `time` (negative or NaN: now): the photo folder, and in the
    // year/year_month structure that month's folder too. Nothing is created.
    QStringList FoldersInUse(TDateTime time = -1) const;
};

// A stored photo folder as the workflow uses it: "/" separators, a trailing "/", a relative
// or empty folder taken in the program folder.
QString PhotoFolderPath(const QString& folder);

}  // namespace vimago
