/*
 * Checks how TPhotoNames builds photo file names and paths from a moment in time, and how
 * PhotoFolderPath normalises a stored folder text. The fixture pins the clock, so a negative or
 * NaN time, which means now, resolves to a known second. Each helper builds a fresh TPhotoNames
 * pointed at Zdjecia/2026 under a test program folder. Name styles 0, 1 and 2 give a separated
 * stamp with prefix and suffix, a compact stamp with a two-digit year, and an uppercase
 * hexadecimal day count, while structure 1 adds year and year_month folders. Building a name also
 * creates the folders it needs, and NewPhotoFilePath numbers a taken name.
 */
#include "capture/datamodule/photonames.h"
#include "platform/programfolder.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cmath>

using namespace vimago;

namespace {

QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The hexadecimal stamp worked out here from the day count, independently of the data module.
QString hexStamp(const QDateTime& t)
{
    // Whole days from the epoch date in the code plus the elapsed fraction of the day. For
    // example, noon on the day after the epoch is 1.5 days, which scales to 150000 and prints as
    // 249F0.
    const double days = QDate(1899, 12, 30).daysTo(t.date())
                        + t.time().msecsSinceStartOfDay() / 86400000.0;
    // Scales to five decimal places of a day, rounds to an integer, then prints it in base 16 and
    // upper case.
    return QString::number(qint64(std::nearbyint(days * 100000.0)), 16).toUpper();
}

class PhotoNames : public ::testing::Test {
protected:
    // Each call gives a fresh object, so a format or structure set in one case never carries into
    // the next.
    TPhotoNames namesFor(int format, int structure) const
    {
        TPhotoNames n;
        // PhotoFolderPath turns the absolute test path into the folder form that names are built
        // on, ending in a separator as StoredFolderForms shows.
        n.PhotoFolder = PhotoFolderPath(folder.file("Zdjecia/2026"));
        n.FileNameFormat = format;
        n.FilePathStructure = structure;
        return n;
    }
    QString made(int format, int structure, const QDateTime& t, const QString& prefix = "F",
                 const QString& suffix = QString())
    {
        // The clock must be set before the call because -1 makes MakePhotoFileName take the
        // current time, and that time comes from this clock.
        clock.set(t);
        return namesFor(format, structure).MakePhotoFileName(prefix, suffix, -1);
    }

    test::ProgramFolder folder;
    // useClock is declared after clock, so it is built once clock exists and destroyed before it.
    // The default moment here is the one that tests without made() get.
    FixedClock clock{at(2026, 12, 14, 13, 56, 26)};
    ScopedClock useClock{&clock};
};

}  // namespace

TEST_F(PhotoNames, StylesAndStructures)
{
    const QDateTime t = at(2026, 12, 14, 13, 56, 26);
    // Nine hex digits means the scaled count is at least 16^8 = 4294967296, which is about 42950
    // days.
    const QString hex = hexStamp(t);
    ASSERT_EQ(hex.size(), 9);  // nine digits after 2 August 2017
    // Style 0 puts the yyyy_MM_dd_hh_mm_ss stamp between prefix and suffix, and styles 1 and 2
    // ignore both. Styles 3 and 255 give the fixed text Brak. Structure 1 puts yyyy/yyyy_MM/ in
    // front, and structure 2 adds nothing, as 0 does.
    const struct {
        int format, structure;
        const char* prefix;
        const char* suffix;
        QString expected;
    } cases[] = {
        {0, 0, "F", "", "F2026_12_14_13_56_26"},
        {0, 1, "F", "", "2026/2026_12/F2026_12_14_13_56_26"},
        {0, 0, "FSET_", "B", "FSET_2026_12_14_13_56_26B"},
        {0, 1, "Foto_", "E", "2026/2026_12/Foto_2026_12_14_13_56_26E"},
        {1, 0, "F", "D", "261214135626"},
        {1, 1, "FSET_", "B", "2026/2026_12/261214135626"},
        {2, 0, "Foto_", "E", hex},
        {2, 1, "F", "", "2026/2026_12/" + hex},
        {3, 0, "F", "", "Brak"},
        {255, 1, "F", "", "2026/2026_12/Brak"},
        {0, 2, "F", "", "F2026_12_14_13_56_26"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " structure " << c.structure
                                        << " prefix " << c.prefix);
        EXPECT_EQ(made(c.format, c.structure, t, c.prefix, c.suffix), c.expected);
    }
}

TEST_F(PhotoNames, AnExplicitTimeIsUsedAsGiven)
{
    const TDateTime t = toTDateTime(at(2020, 2, 29, 7, 8, 9));
    // The same leap-day moment gives 2020_02_29 in style 0 and 200229 in style 1. The year folder
    // keeps four digits while the compact stamp uses two.
    EXPECT_EQ(namesFor(0, 0).MakePhotoFileName("F", "", t), "F2020_02_29_07_08_09");
    EXPECT_EQ(namesFor(1, 1).MakePhotoFileName("F", "", t), "2020/2020_02/200229070809");
    // Not a number means now, as a negative time does.
    EXPECT_EQ(namesFor(1, 0).MakePhotoFileName("F", "", std::nan("")), "261214135626");
}

TEST_F(PhotoNames, DayMonthAndYearBoundaries)
{
    // Moving one second across a day, month or year edge changes the year and month folders along
    // with the stamp. Minutes and seconds below ten keep a leading zero.
    const struct {
        QDateTime t;
        const char* expected;
    } cases[] = {
        {at(2026, 12, 31, 23, 59, 59), "2026/2026_12/F2026_12_31_23_59_59"},
        {at(2027, 1, 1, 0, 0, 0), "2027/2027_01/F2027_01_01_00_00_00"},
        {at(2027, 2, 28, 23, 59, 59), "2027/2027_02/F2027_02_28_23_59_59"},
        {at(2027, 3, 1, 0, 5, 9), "2027/2027_03/F2027_03_01_00_05_09"},
        {at(2027, 7, 4, 12, 0, 0), "2027/2027_07/F2027_07_04_12_00_00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(made(0, 1, c.t), c.expected);
    }
}

TEST_F(PhotoNames, FoldersTheNameNeedsAreCreated)
{
    const QString photos = folder.file("Zdjecia/2026/");
    // Folders are created as a side effect of MakePhotoFileName. Running the unknown structure
    // first shows that it creates not even the photo folder.
    made(0, 2, at(2026, 12, 14, 13, 56, 26));
    EXPECT_FALSE(QFileInfo::exists(photos)) << "an unknown structure creates nothing";

    made(0, 0, at(2026, 12, 14, 13, 56, 26));
    EXPECT_TRUE(QFileInfo(photos).isDir()) << "the photo folder with its missing parent";
    // Structure 0 puts the file straight into the photo folder, so no year folder appears.
    EXPECT_FALSE(QFileInfo::exists(photos + "2026"));

    // The year and month folders follow the moment passed in, not the fixture default.
    made(1, 1, at(2027, 1, 1, 0, 0, 0));
    EXPECT_TRUE(QFileInfo(photos + "2027/2027_01").isDir());
}

// A name already taken is never reused: two shots in one second, or a selection and a sheet
// of the same second in style 1, both stay.
TEST_F(PhotoNames, AnExistingFileIsNeverReplaced)
{
    // No clock is set here, so every path uses the fixture's default moment.
    const TPhotoNames names = namesFor(1, 0);
    const QString first = names.NewPhotoFilePath("F", "", ".jpg");
    EXPECT_EQ(first, folder.file("Zdjecia/2026/261214135626.jpg"));
    test::writeFile(first, "one");
    const QString second = names.NewPhotoFilePath("F", "", ".jpg");
    // The counter goes before the extension and starts at 2.
    EXPECT_EQ(second, folder.file("Zdjecia/2026/261214135626_2.jpg"));
    test::writeFile(second, "two");
    EXPECT_EQ(names.NewPhotoFilePath("F", "", ".jpg"),
              folder.file("Zdjecia/2026/261214135626_3.jpg"));
    // Another extension is another name.
    EXPECT_EQ(names.NewPhotoFilePath("FSET_", "B", ".bmp"),
              folder.file("Zdjecia/2026/261214135626.bmp"));

    // An unknown style still gives the Brak name inside the structure 1 folders, and it is
    // numbered the same way once taken.
    const TPhotoNames unknown = namesFor(7, 1);
    test::writeFile(unknown.NewPhotoFilePath("F", "", ".jpg"), "x");
    EXPECT_EQ(unknown.NewPhotoFilePath("F", "", ".jpg"),
              folder.file("Zdjecia/2026/2026/2026_12/Brak_2.jpg"));
}

TEST_F(PhotoNames, StoredFolderForms)
{
    const QString home = folderWithSlash(programFolder());
    // A trailing backslash is replaced by a slash rather than kept next to one. Empty and relative
    // texts resolve against the program folder, which ends in a separator.
    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {"/srv/foto", "/srv/foto/"},
        {"/srv/foto/", "/srv/foto/"},
        {"/srv/foto\\", "/srv/foto/"},
        {"", home},
        {"Foto", home + "Foto/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(PhotoFolderPath(c.stored), c.expected);
    }
}
