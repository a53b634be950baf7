// Released pictures: the pending list and the downloads.
#include "tests/camera/session/sessiontest.h"

#include <QDir>
#include <QImage>

using namespace vimago;
using namespace vimago::test;

namespace {

class Download : public CameraSession {
protected:
    // Connects the newer body in remote mode and has it announce `n` pictures.
    void announce(int n, const QByteArray& faults = QByteArray())
    {
        // When faults are given they are appended as a "[Faults]" section after the two-body
        // configuration, so a test can make one library call fail while connecting the same
        // bodies.
        start(QByteArray(kTwoBodies) + (faults.isEmpty() ? QByteArray() : "[Faults]\n" + faults));
        connect(0);
        RemoteCapabilitiesType caps;
        session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), false);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(inject(kEdsObjectEvent_DirItemRequestTransfer, 0), 0u);
        // Waiting for idle lets the session handle every injected event before the pending count
        // is checked.
        ASSERT_TRUE(waitIdle());
        ASSERT_EQ(session.PendingPictureCount(), n);
        // Clearing the log leaves only the calls a test makes itself, so counts such as one
        // EdsRelease refer to that test's download alone.
        clearLog();
    }

    QString target(const QString& name = QStringLiteral("G7.jpg")) const { return folder.file(name); }
    // A full download must produce exactly these bytes, the simulator's source photo.
    QByteArray picture() const { return readFile(sourceDataFile(QStringLiteral("SimPhoto.jpg"))); }
};

TEST_F(Download, PictureArrivesWholeWithProgressAndLeavesTheList)
{
    announce(2);
    // The second argument 1 asks for the full picture; ThumbnailLeavesThePictureWaiting passes 0
    // for the thumbnail.
    session.DownloadPicture(target(), 1);
    EXPECT_EQ(readFile(target()), picture());
    EXPECT_EQ(session.PendingPictureCount(), 1);
    // The download state is back to 0 once the call returns, while every progress report, checked
    // below, saw 1.
    EXPECT_EQ(session.DownloadState(), 0);
    {
        std::lock_guard<std::mutex> guard(events.mutex);
        ASSERT_GE(events.percents.size(), 2u);
        EXPECT_EQ(events.percents.back(), 100u);
        // The progress handler saw the download running at every report.
        EXPECT_EQ(std::count(events.downloadStates.begin(), events.downloadStates.end(), 1),
                  std::ptrdiff_t(events.downloadStates.size()));
    }
    const auto has = [&](const std::string& prefix) { return !calls(prefix).empty(); };
    EXPECT_TRUE(has("EdsSetProgressCallback 2 = 0x00000000"));
    EXPECT_EQ(calls("EdsCreateFileStream").at(0),
              "EdsCreateFileStream " + target().toStdString() + " 1 1 = 0x00000000");
    // The camera keeps its copy until the file is safe: the session holds the picture.
    EXPECT_FALSE(has("EdsDownloadComplete"));
    EXPECT_EQ(calls("EdsRelease").size(), 1u);  // the stream
    // After the download the picture has left the pending list but is still held by the session
    // until FinishPicture answers for it.
    const EdsDirectoryItemRef first = session.HeldPicture();
    ASSERT_NE(first, nullptr);
    // With true the session tells the camera the picture was stored and releases its reference,
    // which the second EdsRelease shows.
    session.FinishPicture(first, true);
    EXPECT_TRUE(has("EdsDownloadComplete = 0x00000000"));
    EXPECT_EQ(calls("EdsRelease").size(), 2u);  // and the picture
    EXPECT_EQ(session.HeldPicture(), nullptr);

    session.DownloadPicture(target(QStringLiteral("second.jpg")), 1);
    EXPECT_EQ(session.PendingPictureCount(), 0);
    // Both pictures have left the list, so a third request fails with this message and nothing is
    // downloaded.
    EXPECT_EQ(camError([&] { session.DownloadPicture(target(), 1); }),
              "There are no pictures to download");
    // An answer for a picture finished before touches the one held now.
    session.FinishPicture(first, true);
    // The old handle no longer matches the held picture: no second EdsDownloadComplete is sent and
    // the held picture keeps its reference.
    EXPECT_EQ(calls("EdsDownloadComplete").size(), 1u);
    EXPECT_EQ(liveObjects(), 3);  // the two cameras of the enumeration and the held picture
    // Not stored: the camera keeps it, the session lets it go.
    session.FinishPicture(session.HeldPicture(), false);
    EXPECT_EQ(calls("EdsDownloadComplete").size(), 1u);
    // Only the two enumerated cameras remain once the held picture is let go.
    EXPECT_EQ(liveObjects(), 2);
}

TEST_F(Download, APictureNotFinishedStaysOnTheCameraWhenTheNextArrives)
{
    announce(2);
    session.DownloadPicture(target(), 1);
    const EdsDirectoryItemRef first = session.HeldPicture();
    // Downloading the next picture while the first is still held releases the first without
    // EdsDownloadComplete, so it stays on the camera.
    session.DownloadPicture(target(QStringLiteral("second.jpg")), 1);
    EXPECT_NE(session.HeldPicture(), first);
    EXPECT_TRUE(calls("EdsDownloadComplete").empty());
    // Three objects: the two cameras and the second picture, now held.
    EXPECT_EQ(liveObjects(), 3);
    // Disconnecting with a picture held releases it, again without telling the camera it was
    // stored.
    session.Disconnect();
    EXPECT_TRUE(calls("EdsDownloadComplete").empty());
    EXPECT_EQ(session.HeldPicture(), nullptr);
    EXPECT_EQ(liveObjects(), 2);
}

TEST_F(Download, ThumbnailLeavesThePictureWaiting)
{
    announce(1);
    // Argument 0 writes only the thumbnail, which must decode as an image; the picture stays
    // pending and no progress is reported.
    session.DownloadPicture(target(QStringLiteral("thumb.jpg")), 0);
    EXPECT_FALSE(QImage(target(QStringLiteral("thumb.jpg"))).isNull());
    EXPECT_EQ(session.PendingPictureCount(), 1);
    EXPECT_TRUE(calls("EdsDownloadComplete").empty());
    std::lock_guard<std::mutex> guard(events.mutex);
    EXPECT_TRUE(events.percents.empty());
}

TEST_F(Download, FileNameLengthIsCheckedBeforeAnythingIsSent)
{
    announce(1);
    const QString base = folder.path() + QLatin1Char('/');
    // The name is padded with 'p' to 254 characters in all, which needs the test folder path to be
    // shorter than that.
    const QString longest = base + QString(254 - base.size(), QLatin1Char('p'));
    const QString tooLong = longest + QLatin1Char('p');
    ASSERT_EQ(longest.size(), 254);
    // One character more, 255, is refused before any library call is logged, and the picture stays
    // pending.
    EXPECT_EQ(camError([&] { session.DownloadPicture(tooLong, 1); }),
              QStringLiteral("Filename ") + tooLong + QStringLiteral(" too long"));
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(session.PendingPictureCount(), 1);
    // Exactly 254 characters passes with no error and the full picture arrives.
    EXPECT_EQ(camError([&] { session.DownloadPicture(longest, 1); }), QString());
    EXPECT_EQ(readFile(longest), picture());
}

TEST_F(Download, FailedPictureStaysOnTheCameraAndIsNeverOfferedAgain)
{
    struct Case {
        const char* faults;
        const char* text;
    };
    const Case cases[] = {
        {"EdsDownload=0x81,1\n", "EdsDownload errorcode 0x00000081, Device busy"},
        {"EdsGetDirectoryItemInfo=0x61,1\n", "EdsGetDirectoryItemInfo errorcode 0x00000061, Invalid handle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        // Two pictures are announced so that the second can show the session is still usable after
        // the failure.
        announce(2, c.faults);
        // Each fault fails its call once, and the error names the library call, its code and its
        // text.
        EXPECT_EQ(camError([&] { session.DownloadPicture(target(), 1); }), QString::fromLatin1(c.text));
        // Unlike a file that cannot be created, a picture whose transfer failed is dropped from
        // the list, released and not held, so it is never offered again.
        EXPECT_EQ(session.PendingPictureCount(), 1);
        EXPECT_EQ(session.DownloadState(), 0);
        EXPECT_TRUE(calls("EdsDownloadComplete").empty());
        EXPECT_EQ(session.HeldPicture(), nullptr);
        EXPECT_EQ(liveObjects(), 3);  // the two cameras and the other picture
        // The next picture downloads normally.
        session.DownloadPicture(target(), 1);
        EXPECT_EQ(readFile(target()), picture());
        // TearDown ends this case so that the next announce starts a fresh simulator with its own
        // faults.
        TearDown();
    }
}

TEST_F(Download, PictureWhoseFileCannotBeCreatedStaysPending)
{
    announce(1);
    const QString missing = folder.file(QStringLiteral("no/such/folder/G7.jpg"));
    // The missing folder makes EdsCreateFileStream fail before any picture data is transferred.
    EXPECT_EQ(camError([&] { session.DownloadPicture(missing, 1); }),
              "EdsCreateFileStream errorcode 0x00000022, File not found");
    // The picture stays pending, so the same picture downloads on the next call into a folder that
    // exists.
    EXPECT_EQ(session.PendingPictureCount(), 1);
    session.DownloadPicture(target(), 1);
    EXPECT_EQ(readFile(target()), picture());
    EXPECT_EQ(session.PendingPictureCount(), 0);
}

TEST_F(Download, DisconnectReleasesPendingPicturesAndMovies)
{
    announce(2);
    // A created directory item with argument 1 is counted as a pending movie, not as a picture.
    ASSERT_EQ(inject(kEdsObjectEvent_DirItemCreated, 1), 0u);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(session.PendingMovieCount(), 1);
    EXPECT_EQ(liveObjects(), 5);  // two cameras, two pictures, a movie
    // Disconnecting releases every pending picture and movie, leaving only the two enumerated
    // cameras, and closes the camera session once.
    session.Disconnect();
    EXPECT_EQ(session.PendingPictureCount(), 0);
    EXPECT_EQ(session.PendingMovieCount(), 0);
    EXPECT_EQ(liveObjects(), 2);
    EXPECT_EQ(calls("EdsCloseSession").size(), 1u);
    EXPECT_EQ(camError([&] { session.DownloadPicture(target(), 1); }),
              "There are no pictures to download");
}

}  // namespace
