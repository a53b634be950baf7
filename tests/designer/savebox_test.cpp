// The designer's save on a full disk and on a read-only printouts file, in each edition: the box
// the operator gets, read from the real message box, names the cause in the edition's language;
// where that is not English, not one English word is in it (the Dutch edition has the English
// edition's texts).
#include "common/widgetmessages.h"
#include "designer/drukmain.h"
#include "platform/messages.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testsupport.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace vimago;

namespace {

struct SaveEdition {
    Edition edition;
    const char* executable;
    const char* printouts;
    const char* language;
    bool english;  // the edition's texts are English
    // The causes as the edition says them.
    const char* fullDisk;
    const char* readOnly;
};

const SaveEdition kSaveEditions[] = {
    {Edition::Polish, "VimagoDruk", "VimagoPrintoutsPL.xml", "Polish.ini", false, "brak miejsca na dysku",
     "plik jest tylko do odczytu"},
    {Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", "English.ini", true, "no space left on the disk",
     "the file is read-only"},
    {Edition::French, "VimagoDrukFR", "VimagoPrintoutsFR.xml", "French.ini", false, "plus de place sur le disque",
     "le fichier est en lecture seule"},
    {Edition::English, "VimagoDrukNL", "VimagoPrintoutsNL.xml", "Dutch.ini", true, "geen ruimte meer op de schijf",
     "het bestand is alleen-lezen"},
};

enum class SaveFault { FullDisk, ReadOnly };

// The words of the system's and Qt's English texts that reached the boxes.
const QStringList kSaveBoxEnglish = {"cannot", "write", "written", "space", "left", "device", "read", "only",
                                   "permission", "denied", "file", "the", "is", "not", "open", "error",
                                   "changes", "saved", "disk", "input", "output", "failed"};

QString boxAfterSave(const SaveEdition& e, SaveFault fault, std::string* skip)
{
    test::ProgramFolder folder;
    std::optional<test::SmallDisk> disk;
    if (fault == SaveFault::FullDisk) {
        disk.emplace(folder.path());
        if (!disk->mounted()) {
            *skip = disk->why();
            return QString();
        }
    }
    for (const char* name : {e.printouts, e.language, "P_PaszportIcon.bmp", "Podstawowy.wmf"})
        folder.write(QString::fromLatin1(name), test::readFile(test::sourceDataFile(QString::fromLatin1(name))));
    const QString printouts = folder.file(QString::fromLatin1(e.printouts));
    const QByteArray before = test::readFile(printouts);

    WidgetMessages boxes;
    ScopedMessageService service(&boxes);
    TfrmMainDruk window(e.edition);
    EXPECT_TRUE(window.FormShow(QString::fromLatin1(e.executable)));
    window.show();
    if (fault == SaveFault::FullDisk)
        EXPECT_TRUE(disk->fill());
    else
        QFile::setPermissions(printouts, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    QString text;
    test::whenModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        box.accept();
    });
    window.findChild<QAction*>(QStringLiteral("actnZapiszDoPliku"))->trigger();
    EXPECT_EQ(test::readFile(printouts), before) << "the file changed";
    // Out of the path: its letters are the studio's, not the box's.
    text.replace(printouts, QStringLiteral("PATH"));
    window.close();
    return text;
}

class DesignerSaveBox : public testing::TestWithParam<std::tuple<int, SaveFault>> {};

TEST_P(DesignerSaveBox, NamesTheCauseInTheEditionsLanguage)
{
    const SaveEdition& e = kSaveEditions[std::get<0>(GetParam())];
    const SaveFault fault = std::get<1>(GetParam());
    std::string skip;
    const QString text = boxAfterSave(e, fault, &skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    SCOPED_TRACE(text.toStdString());
    ASSERT_FALSE(text.isEmpty()) << "no box";
    EXPECT_TRUE(text.contains(QString::fromUtf8(fault == SaveFault::FullDisk ? e.fullDisk : e.readOnly)));
    EXPECT_TRUE(text.contains(QStringLiteral("PATH")));
    if (!e.english) {
        const QStringList words = text.toLower().split(QRegularExpression(QStringLiteral("[^\\p{L}]+")),
                                                       Qt::SkipEmptyParts);
        for (const QString& word : words)
            EXPECT_FALSE(kSaveBoxEnglish.contains(word)) << word.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, DesignerSaveBox,
                         testing::Combine(testing::Range(0, 4), testing::Values(SaveFault::FullDisk, SaveFault::ReadOnly)),
                         [](const testing::TestParamInfo<std::tuple<int, SaveFault>>& info) {
                             return std::string(kSaveEditions[std::get<0>(info.param)].executable) +
                                    (std::get<1>(info.param) == SaveFault::FullDisk ? "_FullDisk" : "_ReadOnly");
                         });

}  // namespace
