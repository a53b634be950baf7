// Remote mode and the probing of accepted values, with and without the probe cache.
#include "camera/session/probecache.h"
#include "tests/camera/session/sessiontest.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

using namespace vimago;
using namespace vimago::test;

namespace {

// The progress percentages, in order, that probing a newer body reports; an older body also
// reports 18, right after the first.
const std::vector<int> kNewerReports = {6, 24, 29, 35, 41, 47, 53, 59, 65, 71, 76, 82, 88, 94, 100};

template <size_t N>
std::vector<int> offered(const uint8_t (&flags)[N])
{
    // Returns the index of every set flag, each index being an offered value; for example, flags
    // {0, 1, 0, 1} give {1, 3}.
    std::vector<int> values;
    for (size_t i = 0; i < N; ++i)
        if (flags[i])
            values.push_back(int(i));
    return values;
}

QByteArray flagBytes(const RemoteCapabilitiesType& caps)
{
    // The flag bytes start five bytes into the capabilities record and run for
    // kProbeCacheFlagsSize bytes. A cache file holds exactly these after its four-byte stamp.
    return QByteArray(reinterpret_cast<const char*>(&caps) + 5, kProbeCacheFlagsSize);
}

class RemoteMode : public CameraSession {
protected:
    QString cacheFolder() const { return ProbeCacheFolder(); }
    QString cacheFile(const QString& name) const { return cacheFolder() + QLatin1Char('/') + name; }
    // Starts all zero; tests refill it with a byte pattern to see which fields an opening writes.
    RemoteCapabilitiesType caps{};
};

TEST_F(RemoteMode, SaveToFollowsTheReleaseModeAndNoProbeStopsEarly)
{
    struct Case {
        ReleaseModeType mode;
        const char* write;
    };
    // The save-to property 0xB gets 2 for PC only, 3 for both and 1 for camera only.
    const Case cases[] = {{ReleaseModeOnlyToPC, "EdsSetPropertyData 0xB 0x2 = 0x00000000"},
                          {ReleaseModeBothPCAndCamera, "EdsSetPropertyData 0xB 0x3 = 0x00000000"},
                          {ReleaseModeOnlyToCamera, "EdsSetPropertyData 0xB 0x1 = 0x00000000"}};
    start();
    connect(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.write);
        clearLog();
        // The 0xAA filler shows that an opening without probing still writes the record and clears
        // all flag bytes.
        std::memset(&caps, 0xAA, sizeof caps);
        // Passing false skips probing, so nothing is reported and the named cache folder is never
        // created.
        session.OpenRemoteMode(c.mode, caps, cacheFolder(), false);
        EXPECT_EQ(calls("EdsSetPropertyData"), std::vector<std::string>{c.write});
        EXPECT_EQ(calls("EdsSetCapacity"),
                  std::vector<std::string>{"EdsSetCapacity 2147483647 4096 1 = 0x00000000"});
        EXPECT_EQ(calls("EdsSendStatusCommand"),
                  std::vector<std::string>{"EdsSendStatusCommand 0x1 0x0 = 0x00000000"});
        // Without probing, the newer body still reports shooting parameters and viewfinder
        // support, and 0 for zoom, viewfinder-off and AF lock.
        EXPECT_EQ(caps.DoSupportShootingPara, 1);
        EXPECT_EQ(caps.DoSupportViewfinder, 1);
        EXPECT_EQ(caps.DoSupportZoom + caps.ReqViewfinderOffWhenShooting + caps.DoSupportAfLockUnlock, 0);
        EXPECT_EQ(flagBytes(caps), QByteArray(kProbeCacheFlagsSize, '\0'));
        EXPECT_TRUE(session.LiveViewSupported());
    }
    EXPECT_TRUE(progress.empty());
    EXPECT_FALSE(QFileInfo::exists(cacheFolder()));

    // An older body has no live view and is given no capacity.
    session.Disconnect();
    session.Connect(1);
    clearLog();
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), false);
    EXPECT_EQ(caps.DoSupportViewfinder, 0);
    EXPECT_FALSE(session.LiveViewSupported());
    // The capacity call is made only for the newer body.
    EXPECT_TRUE(calls("EdsSetCapacity").empty());
}

TEST_F(RemoteMode, NewerBodyIsProbedAndGetsItsSettingsBack)
{
    start();
    connect(0);
    // These eight properties are read before probing and compared after it, because probing writes
    // trial values to them.
    const EdsPropertyID restored[] = {kEdsPropID_ImageQuality, kEdsPropID_WhiteBalance,
                                      kEdsPropID_AFMode, kEdsPropID_DriveMode,
                                      kEdsPropID_ColorSpace, kEdsPropID_Av, kEdsPropID_Tv,
                                      kEdsPropID_ISOSpeed};
    std::vector<uint32_t> before;
    for (EdsPropertyID id : restored)
        before.push_back(cameraWord(id));

    // With no cache folder the camera is always probed.
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), true);
    EXPECT_EQ(progress, kNewerReports);

    struct Row {
        const char* name;
        std::vector<int> values;
        std::vector<int> expected;
    };
    // Each row compares one field's offered values with what the simulated newer body accepts. For
    // the level and never-probed fields only flag 0 is read, and it is set.
    const Row rows[] = {
        {"CompQuality", offered(caps.CompQuality), {2, 3, 5}},
        {"ImageSize", offered(caps.ImageSize), {1, 2, 3}},
        {"CompQualityPic2RAW", offered(caps.CompQualityPic2RAW), {0, 3}},
        {"ImageSizePic2RAW", offered(caps.ImageSizePic2RAW), {0, 1}},
        {"ImageMode", offered(caps.ImageMode), {1, 2, 9, 16, 17, 18, 23}},
        {"WhiteBalance", offered(caps.WhiteBalanceSetting), {1, 2, 3, 4, 5, 6, 7, 12, 13}},
        {"AFMode", offered(caps.AFMode), {1, 2, 3, 4}},
        {"DriveMode", offered(caps.DriveMode), {1, 2, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"Metering", offered(caps.MLWeiMode), {2, 4, 5, 6}},
        {"ColorSpace", offered(caps.ColorSpace), {1, 2}},
        {"PhotoEffect", offered(caps.PhotoEffect), {0}},  // this body has none
        {"Levels", {caps.ContrastLevel[0], caps.ColorGain[0], caps.SharpnessLevel[0]}, {1, 1, 1}},
        {"NeverProbed", {caps.AFDistance[0], caps.AFFocusingPOint[0], caps.AFAssistLight[0],
                         caps.StrobeSetting[0], caps.StrobeCompSetting[0], caps.Beep[0]},
         {1, 1, 1, 1, 1, 1}},
        {"Shift and style", {caps.WBShiftSupported, caps.PictureStyleSupported}, {1, 1}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.values, r.expected) << r.name;
    // The listed codes in thirds: 0x28-0x58 aperture, 0x10-0xA0 shutter, ISO Auto and 0x48-0x68.
    EXPECT_EQ(offered(caps.Av).front(), int(AvFromCode(0x28)));
    EXPECT_EQ(offered(caps.Av).back(), int(AvFromCode(0x58)));
    EXPECT_EQ(offered(caps.Av).size(), 19u);
    EXPECT_EQ(offered(caps.Tv).front(), int(RemoteFormatTV30sec));
    EXPECT_EQ(offered(caps.Tv).back(), int(TvFromCode(0xA0)));
    EXPECT_EQ(offered(caps.Tv).size(), 55u);
    EXPECT_EQ(offered(caps.ISO).front(), int(RemoteFormatISOAuto));
    EXPECT_EQ(offered(caps.ISO).back(), int(RemoteFormatISO1600));
    EXPECT_EQ(offered(caps.ISO).size(), 14u);
    EXPECT_EQ(offered(caps.ExposureCompensation).size(), 13u);

    // Drive trials each put single frame back; the camera ends as it started.
    EXPECT_EQ(calls("EdsSetPropertyData 0x401 0x0").size(), 14u + 8u + 1u);
    // Every property probing touched ends on the word it held before.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(cameraWord(restored[i]), before[i]) << std::hex << restored[i];
    // Probing leaves no pending picture behind.
    EXPECT_EQ(session.PendingPictureCount(), 0);
}

TEST_F(RemoteMode, OlderBodyWritesEachQualityAndReadsItBack)
{
    start();
    // Body 1 is the older one, which finds its qualities by writing each one and reading it back.
    connect(1);
    const uint32_t quality = cameraWord(kEdsPropID_ImageQuality);
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), true);
    std::vector<int> expected = kNewerReports;
    // The older body's extra report of 18 comes right after the first, 6.
    expected.insert(expected.begin() + 1, 18);
    EXPECT_EQ(progress, expected);
    EXPECT_EQ(offered(caps.CompQuality), (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(offered(caps.ImageSize), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(offered(caps.CompQualityPic2RAW), std::vector<int>{3});
    EXPECT_EQ(offered(caps.ImageSizePic2RAW), std::vector<int>{1});
    // Unlike the newer body, this one offers photo effects 1 and 6.
    EXPECT_EQ(offered(caps.PhotoEffect), (std::vector<int>{1, 6}));
    EXPECT_EQ(calls("EdsSetPropertyData 0x100").size(), 30u + 24u + 1u);
    EXPECT_EQ(waitsOf(50), 12 + 1);  // one pause after each accepted quality write
    // The quality the body had before probing is written back.
    EXPECT_EQ(cameraWord(kEdsPropID_ImageQuality), quality);
}

TEST_F(RemoteMode, RefusedSecondPictureAndEmptyListsAreNotUsed)
{
    // The first body's aperture list is empty while its value is 0x30; the second body takes only
    // quality 0x00130000.
    start("[Simulator]\nCameras=2\n[Camera1]\nList.0x405=\nProp.0x405=0x30\n"
          "[Camera2]\nSubType=0\nAccept.0x100=0x00130000\n");
    connect(0);
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), true);
    // An empty list offers only flag 0 for the aperture, while the shutter and exposure fields
    // have even flag 0 cleared.
    EXPECT_EQ(offered(caps.Av), std::vector<int>{0});
    EXPECT_EQ(caps.Tv[0], 0);
    EXPECT_EQ(caps.ExposureCompensation[0], 0);
    // Neither a trial nor the restore writes the aperture.
    EXPECT_TRUE(calls("EdsSetPropertyData 0x405").empty());
    // The shutter is still tried and restored, so the empty list stops only its own field.
    EXPECT_FALSE(calls("EdsSetPropertyData 0x406").empty());

    // An older body that takes only Fine Large: no second picture beside RAW, and neither its
    // quality nor its size is restored.
    session.Disconnect();
    session.Connect(1);
    clearLog();
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), true);
    EXPECT_EQ(offered(caps.CompQuality), std::vector<int>{3});
    EXPECT_EQ(offered(caps.ImageSize), std::vector<int>{1});
    EXPECT_EQ(offered(caps.CompQualityPic2RAW), std::vector<int>{0});
    EXPECT_EQ(offered(caps.ImageSizePic2RAW), std::vector<int>{0});
    // The restore writes Fine Large back: one write more than the 54 trials.
    EXPECT_EQ(calls("EdsSetPropertyData 0x100").size(), 55u);
    EXPECT_EQ(calls("EdsSetPropertyData 0x100").back(), "EdsSetPropertyData 0x100 0x130000 = 0x00000000");
}

TEST_F(RemoteMode, SecondOpeningLoadsTheCacheAndLeavesTheCameraAlone)
{
    start();
    const ConnectInfoType info = connect(0);
    // The first opening with a folder probes and writes the cache.
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, cacheFolder(), true);
    const RemoteCapabilitiesType probed = caps;
    // Shooting mode Manual (code 3) is mode 2.
    const QString file = cacheFile(info.CameraModelName + QStringLiteral(" Mode2"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const QByteArray bytes = readFile(file);
    // The file is the four-byte stamp followed by the flag bytes, 359 bytes in all.
    ASSERT_EQ(bytes.size(), 359);
    EXPECT_EQ(bytes.left(4), QByteArray("\x46\x01\x00\x00", 4));
    EXPECT_EQ(bytes.mid(4), flagBytes(probed));
    // Masking with 0x0777 keeps Qt's user, group and other permission bits; 0x0700 means only the
    // user may read, write and enter the folder.
    EXPECT_EQ(QFileInfo(cacheFolder()).permissions() & 0x0777, QFileDevice::Permissions(0x0700));

    progress.clear();
    clearLog();
    // The 0x55 filler shows that the cached opening rewrites the whole record, which matches the
    // probe byte for byte.
    std::memset(&caps, 0x55, sizeof caps);
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, cacheFolder(), true);
    EXPECT_TRUE(progress.empty());
    EXPECT_EQ(std::memcmp(&caps, &probed, sizeof caps), 0);
    // With the cache loaded, only the save-to write is sent: no trial writes, no description
    // reads, and a single read of 0x400, the shooting mode that picks the file.
    EXPECT_EQ(calls("EdsSetPropertyData"),
              std::vector<std::string>{"EdsSetPropertyData 0xB 0x2 = 0x00000000"});
    EXPECT_TRUE(calls("EdsGetPropertyDesc").empty());
    EXPECT_EQ(calls("EdsGetPropertyData 0x400").size(), 1u);

    // Without a folder the cache is neither read nor written: the camera is probed again.
    progress.clear();
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), true);
    EXPECT_EQ(progress, kNewerReports);
    // Probing without a folder leaves the one cache file as it was.
    EXPECT_EQ(QDir(cacheFolder()).entryList(QDir::Files).size(), 1);
}

TEST_F(RemoteMode, UnusableCacheFilesAreProbedAndRewritten)
{
    struct Case {
        const char* name;
        QByteArray content;
    };
    // A full-size file with stamp 325 instead of the stamp the session writes.
    QByteArray stamp325(359, '\x01');
    stamp325.replace(0, 4, QByteArray("\x45\x01\x00\x00", 4));
    // The right stamp but one byte short.
    QByteArray shortFile(358, '\x01');
    shortFile.replace(0, 4, QByteArray("\x46\x01\x00\x00", 4));
    const Case cases[] = {{"stamp 325", stamp325}, {"358 bytes", shortFile}, {"empty", QByteArray()}};
    start();
    const ConnectInfoType info = connect(0);
    const QString file = cacheFile(info.CameraModelName + QStringLiteral(" Mode2"));
    // The folder is made first so that writeFile can put each bad file in place.
    QDir().mkpath(cacheFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.content);
        progress.clear();
        session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, cacheFolder(), true);
        // Each bad file is passed over. The full probe runs again, and the file is rewritten at
        // 359 bytes with the current stamp and the new flags.
        EXPECT_EQ(progress, kNewerReports);
        const QByteArray bytes = readFile(file);
        EXPECT_EQ(bytes.size(), 359);
        EXPECT_EQ(bytes.mid(4), flagBytes(caps));
    }
}

TEST_F(RemoteMode, UnreadableShootingModeGivesModeZeroAndTheNameIsSafe)
{
    // One failed read of 0x400 leaves the shooting mode unknown, and the model description holds a
    // slash, a space and dots.
    start("[Camera1]\nDescription=Canon/EOS ../1100D\n[Faults]\nEdsGetPropertyData.0x400=0x81,1\n");
    connect(0);
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, cacheFolder(), true);
    // The unknown mode names the file Mode 0. Each slash and dot of the description becomes an
    // underscore while the space stays, so the name is one file inside the cache folder.
    EXPECT_EQ(QDir(cacheFolder()).entryList(QDir::Files),
              QStringList{QStringLiteral("Canon_EOS ___1100D Mode0")});
}

TEST_F(RemoteMode, FailedCheckedCallEndsProbingWithWhatWasFound)
{
    // Every read of the aperture description fails as busy, which ends probing at that step.
    start("[Faults]\nEdsGetPropertyDesc.0x405=0x81,0\n");
    connect(0);
    EXPECT_EQ(camError([&] {
                  session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, cacheFolder(), true);
              }),
              "EdsGetPropertyDesc errorcode 0x00000081, Device busy");
    // Fields probed before the failure keep their values: qualities and image modes are filled and
    // the aperture is empty.
    EXPECT_EQ(offered(caps.CompQuality), (std::vector<int>{2, 3, 5}));
    EXPECT_FALSE(offered(caps.ImageMode).empty());
    EXPECT_TRUE(offered(caps.Av).empty());
    // Progress stops after 29, and neither the cache file nor its folder is written.
    EXPECT_EQ(progress, (std::vector<int>{6, 24, 29}));
    EXPECT_FALSE(QFileInfo::exists(cacheFolder()));

    // The other checked calls of remote mode end it the same way.
    struct Case {
        const char* fault;
        const char* text;
    };
    const Case cases[] = {
        {"EdsSetPropertyData.0xB=0x81,1",
         "EdsSetPropertyData, kEdsPropID_SaveTo errorcode 0x00000081, Device busy"},
        {"EdsGetDeviceInfo=0x81,1,2", "EdsGetDeviceInfo errorcode 0x00000081, Device busy"},
        {"EdsSetCapacity=0x81,1", "EdsSetCapacity errorcode 0x00000081, Device busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // TearDown ends the previous simulator, so that start can begin a new one with this case's
        // fault.
        TearDown();
        start(QByteArray("[Faults]\n") + c.fault + "\n");
        connect(0);
        EXPECT_EQ(camError([&] {
                      session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), true);
                  }),
                  QString::fromLatin1(c.text));
    }
}

TEST_F(RemoteMode, UnwritableCacheFolderStillOpensRemoteMode)
{
    start();
    connect(0);
    // A plain file stands where the cache folder's parent should be, so the folder cannot be
    // created.
    const QString blocker = cache.filePath(QStringLiteral("not-a-folder"));
    writeFile(blocker, "x");
    EXPECT_EQ(camError([&] {
                  session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, blocker + "/VuvuviZedavado", true);
              }),
              QString());
    // Probing still runs in full and fills the capabilities, and the cache gives no error.
    EXPECT_EQ(progress, kNewerReports);
    EXPECT_EQ(caps.CompQuality[RemoteFormatQualityFine], 1);
}

}  // namespace

// A camera that answers the all-ones "no value" word, alone or in its lists of values: it reads
// as no value and is never offered, whatever value would share the no-code word.
TEST_F(RemoteMode, TheNoValueWordIsNeitherReadNorOffered)
{
    // The first body holds and lists the all-ones word for ISO (0x402) and exposure compensation
    // (0x407); the second holds 0xFF for both.
    start("[Simulator]\nCameras=2\n"
          "[Camera1]\nProp.0x402=0xFFFFFFFF\nList.0x402=0,0x48,0xFF,0xFFFFFFFF\n"
          "Prop.0x407=0xFFFFFFFF\nList.0x407=0,0xFF,0xFFFFFFFF\n"
          "[Camera2]\nProp.0x402=0xFF\nProp.0x407=0xFF\n");
    struct Case {
        int camera;
        uint32_t word;
    };
    for (const Case c : {Case{0, 0xFFFFFFFFu}, Case{1, 0xFFu}}) {
        SCOPED_TRACE(c.camera);
        // Disconnecting first lets each case connect its own body.
        session.Disconnect();
        connect(c.camera);
        EXPECT_EQ(cameraWord(kEdsPropID_ISOSpeed), c.word);
        RemoteParametersType p{};
        session.GetRemoteParameters(p);
        // On both bodies ISO and exposure compensation read as NotUsed, from 0xFFFFFFFF on the
        // first and 0xFF on the second.
        EXPECT_EQ(p.ISO, RemoteFormatISONotUsed);
        EXPECT_EQ(p.ExposureCompensation, RemoteFormatExposureCompNotUsed);
    }

    session.Disconnect();
    connect(0);
    session.OpenRemoteMode(ReleaseModeOnlyToPC, caps, QString(), true);
    // Flag 0 (NotUsed) is left aside: it is not a value the operator is offered.
    const auto values = [](std::vector<int> v) {
        v.erase(std::remove(v.begin(), v.end(), 0), v.end());
        return v;
    };
    // From the list 0, 0x48, 0xFF, 0xFFFFFFFF only Auto and ISO 100 are offered; neither 0xFF nor
    // the all-ones word is.
    EXPECT_EQ(values(offered(caps.ISO)), (std::vector<int>{RemoteFormatISOAuto, RemoteFormatISO100}));
    // The exposure list 0, 0xFF, 0xFFFFFFFF offers only compensation 0.
    EXPECT_EQ(values(offered(caps.ExposureCompensation)),
              std::vector<int>{RemoteFormatExposureComp0});
}
