/*
 * Tests for binding the camera library. Each test starts and ends with the library freed, and
 * builds its program folder of links to the simulator libraries. loadError turns a refusal into
 * its message. The tests check that every required export is resolved, and that files with the
 * wrong version or name, absent files, non-libraries and libraries missing an export are refused
 * with their texts. They also check that only the program folder is searched, that a bound library
 * is not checked again, and that exit with the library started ends cleanly.
 */
#include "camera/binding/cameralibrary.h"
#include "camera/binding/camerrors.h"
#include "tests/camera/camtest.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cstdlib>
#include <iterator>

using namespace vimago;
using namespace vimago::test;

namespace {

// The refusal text follows the name of the link that was refused. The expected strings are built
// as file name + kVersionText.
const QString kVersionText = QStringLiteral(
    " is of incorrect file version. Please update the redist files from TCamRemote zip-file");

class Binding : public ::testing::Test {
protected:
    // Freeing on both sides keeps a binding made by one test from reaching the next.
    void SetUp() override { FreeCameraLibrary(); }
    void TearDown() override { FreeCameraLibrary(); }

    // The refusal's text; empty when the library was bound.
    QString loadError()
    {
        try {
            LoadCameraLibrary();
        } catch (const EInOutError& e) {
            // A refusal must leave nothing bound.
            EXPECT_FALSE(cameraLibraryBound());
            return e.message();
        }
        return {};
    }

    // A copy of a simulator file under another real name, linked as `linkName`.
    void linkCopy(const char* linkName, const QString& realName)
    {
        // The copy goes into a subfolder, so its real name cannot collide with the link names in
        // the program folder.
        QDir(folder.path()).mkpath(QStringLiteral("real"));
        const QString copy = folder.file(QStringLiteral("real/") + realName);
        ASSERT_TRUE(QFile::copy(simulatorFile(linkName), copy));
        // The link keeps the name the binding looks for. Only the name of the file it points to,
        // which the version check reads, changes.
        ASSERT_TRUE(linkFile(folder.path(), QString::fromLatin1(linkName), copy));
    }

    ProgramFolder folder;
};

TEST_F(Binding, BindsTheSimulatorFromTheProgramFolder)
{
    linkSimulator(folder.path());
    EXPECT_EQ(loadError(), QString());
    ASSERT_TRUE(cameraLibraryBound());
    const EdsLibrary& l = eds();
    // Every call the camera code makes is resolved.
    const void* required[] = {
        (void*)l.EdsInitializeSDK, (void*)l.EdsTerminateSDK, (void*)l.EdsGetCameraList,
        (void*)l.EdsGetChildCount, (void*)l.EdsGetChildAtIndex, (void*)l.EdsGetDeviceInfo,
        (void*)l.EdsOpenSession, (void*)l.EdsCloseSession, (void*)l.EdsSetObjectEventHandler,
        (void*)l.EdsSetPropertyEventHandler, (void*)l.EdsSetCameraStateEventHandler,
        (void*)l.EdsGetPropertySize, (void*)l.EdsGetPropertyData, (void*)l.EdsSetPropertyData,
        (void*)l.EdsGetPropertyDesc, (void*)l.EdsSendCommand, (void*)l.EdsSendStatusCommand,
        (void*)l.EdsSetCapacity, (void*)l.EdsFormatVolume, (void*)l.EdsGetDirectoryItemInfo,
        (void*)l.EdsCreateFileStream, (void*)l.EdsCreateMemoryStream,
        (void*)l.EdsSetProgressCallback, (void*)l.EdsDownload, (void*)l.EdsDownloadComplete,
        (void*)l.EdsDownloadThumbnail, (void*)l.EdsCreateEvfImageRef, (void*)l.EdsDownloadEvfImage,
        (void*)l.EdsGetPointer, (void*)l.EdsGetLength, (void*)l.EdsRelease};
    // Ties the list to the count of required exports. A required export added without being listed
    // here stops the build.
    static_assert(std::size(required) == kRequiredCameraExportCount);
    for (const void* p : required)
        EXPECT_NE(p, nullptr);
    EXPECT_EQ(l.EdsCreateStreamDecorated, nullptr);  // not offered, not needed
    // A symbol only the simulator exports, so it shows the simulator itself was bound.
    EXPECT_NE(cameraLibrarySymbol("VimagoSim_CallLog"), nullptr);
}

TEST_F(Binding, RefusesFilesOfAnotherVersion)
{
    struct Case {
        const char* file;
        const char* realName;
    };
    const Case cases[] = {
        {kEdsImageFileName, "libEdsImage.so.3.8.20.1"},
        {kEdsdkFileName, "libEDSDK.so.3.8.19.0"},
        {kEdsdkFileName, "libEDSDK.so.3.8.20.0.1"},
        {kEdsdkFileName, "libEDSDK.so.3.8.20"},
        {kEdsdkFileName, "libEDSDK.so.3.8.20.x"},
        {kEdsdkFileName, "libEDSDK.so.3.8.20.+0"},
        {kEdsdkFileName, "libOther.so.3.8.20.0"},
    };
    // Each case first links the whole simulator, then repoints one link at a copy with a bad real
    // name. So only that file can cause the refusal, and the message must name that link.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.realName);
        linkSimulator(folder.path());
        linkCopy(c.file, QString::fromLatin1(c.realName));
        EXPECT_EQ(loadError(), QString::fromLatin1(c.file) + kVersionText);
    }
}

TEST_F(Binding, RefusesAbsentFiles)
{
    // With an empty folder, the EDSDK library is missing first. Once it is linked, the refusal
    // moves on to the image library.
    EXPECT_EQ(loadError(), QStringLiteral("libEDSDK.so could not be found"));
    linkFile(folder.path(), QString::fromLatin1(kEdsdkFileName), simulatorFile(kEdsdkFileName));
    EXPECT_EQ(loadError(), QStringLiteral("libEdsImage.so could not be found"));
    // A link whose file is gone counts as absent.
    linkFile(folder.path(), QString::fromLatin1(kEdsImageFileName), folder.file("gone.so.3.8.20.0"));
    EXPECT_EQ(loadError(), QStringLiteral("libEdsImage.so could not be found"));
}

TEST_F(Binding, NeverLoadsFromTheCurrentFolderOrTheSearchPath)
{
    // build/bin holds a good library; it is neither the program folder nor may it be found.
    const QString before = QDir::currentPath();
    // Both the current folder and the loader's search path point at the folder holding a good
    // library. The load must still report it missing.
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(binFile(QString::fromLatin1(kEdsdkFileName))).path()));
    qputenv("LD_LIBRARY_PATH", QDir::currentPath().toLocal8Bit());
    const QString error = loadError();
    // Both are restored before the check, so later tests run with the usual folder and search
    // path.
    QDir::setCurrent(before);
    qunsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(error, QStringLiteral("libEDSDK.so could not be found"));
}

TEST_F(Binding, RefusesALibraryLackingACalledExport)
{
    linkSimulator(folder.path());
    // The macro gives the path of a library built without one export. The link replaces the
    // simulator's EDSDK link.
    ASSERT_TRUE(linkFile(folder.path(), QString::fromLatin1(kEdsdkFileName),
                         QString::fromUtf8(VIMAGO_FAKE_MISSING_EXPORT)));
    EXPECT_EQ(loadError(), QStringLiteral("libEDSDK.so lacks the export EdsDownloadEvfImage"));
    EXPECT_EQ(eds().EdsInitializeSDK, nullptr);  // the binding was undone
    // The next connection tries again.
    linkSimulator(folder.path());
    EXPECT_EQ(loadError(), QString());
    EXPECT_TRUE(cameraLibraryBound());
}

TEST_F(Binding, RefusesAFileThatIsNoLibrary)
{
    linkSimulator(folder.path());
    folder.write(QStringLiteral("libEDSDK.so.3.8.20.0"), "not a shared library\n");
    linkFile(folder.path(), QString::fromLatin1(kEdsdkFileName), folder.file("libEDSDK.so.3.8.20.0"));
    EXPECT_EQ(loadError(), QStringLiteral("libEDSDK.so could not be loaded"));
}

TEST_F(Binding, ASecondLoadDoesNotCheckAgain)
{
    linkSimulator(folder.path());
    ASSERT_EQ(loadError(), QString());
    // The image library is swapped for a bad-version copy while the library is bound. The load
    // right after still reports no error.
    linkCopy(kEdsImageFileName, QStringLiteral("libEdsImage.so.3.8.20.1"));
    EXPECT_EQ(loadError(), QString());
    EXPECT_TRUE(cameraLibraryBound());
    FreeCameraLibrary();
    EXPECT_FALSE(cameraLibraryBound());
    EXPECT_EQ(eds().EdsRelease, nullptr);
    // Once freed, the next load runs the checks again and refuses the swapped file.
    EXPECT_EQ(loadError(), QString::fromLatin1(kEdsImageFileName) + kVersionText);
}

// A program that ends with the library started has it stopped on the way out while the library
// is still whole: the objects the library still holds go at its terminate, not after the
// library's own state was destroyed.
TEST_F(Binding, ExitWithTheLibraryStartedStopsItBeforeTheLibraryGoes)
{
    // The child runs the block in a separate process. std::exit runs the exit-time teardown, and
    // the test requires it to finish with code 0. A crash during that teardown, or the stream
    // failing (code 3 through _Exit, which skips teardown), fails the test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    linkSimulator(folder.path());
    EXPECT_EXIT(
        {
            LoadCameraLibrary();
            cameraLibrary().Start();
            // Held to the end, as a live-view frame under way would be.
            EdsStreamRef stream = nullptr;
            if (eds().EdsCreateMemoryStream(64, &stream) != EDS_ERR_OK)
                std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
