// Writing the shooting parameters through the component, and the parameter file.
#include "tests/camera/component/componenttest.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>
#include <iterator>
#include <set>

using namespace vimago;
using namespace vimago::test;

namespace {

// The properties the camera was asked to write, from the call log.
std::set<uint32_t> writtenProperties(const std::vector<std::string>& lines)
{
    // Each log line is parsed from its first "0x" as hexadecimal, and std::stoul stops at the
    // first character that is not a hex digit, so "EdsSetPropertyData 0x406 ..." yields 0x406. A
    // line without "0x" makes substr throw std::out_of_range. The set collapses repeats, so a
    // property written twice counts once.
    std::set<uint32_t> ids;
    for (const std::string& line : lines)
        ids.insert(uint32_t(std::stoul(line.substr(line.find("0x")), nullptr, 16)));
    return ids;
}

// Builds the image of a parameter file: a 4-byte stamp, then the first recordBytes bytes of the
// record. With the default 48 the result is 52 bytes, the size the saved file is checked against
// below. A smaller recordBytes gives a truncated file, as the short-file test uses.
QByteArray stamped(int32_t stamp, const RemoteParametersType& p, int recordBytes = 48)
{
    QByteArray bytes(4, '\0');
    // The stamp is written little-endian whatever the host order, so 48 becomes the bytes 30 00 00
    // 00 that the saved file is expected to start with.
    qToLittleEndian<int32_t>(stamp, bytes.data());
    bytes.append(reinterpret_cast<const char*>(&p), recordBytes);
    return bytes;
}

}  // namespace

// Every test starts with the component connected and remote mode open, and the call log cleared,
// so the log holds only the calls the test itself causes.
class ComponentParameters : public CameraComponent {
protected:
    void SetUp() override
    {
        startComponent();
        connectComponent();
        openRemote();
        // The component must be idle before the log is cleared. Otherwise calls still pending from
        // opening remote mode could land in the test's log afterwards.
        ASSERT_TRUE(waitIdle());
        clearLog();
    }
    // The set of property ids written to the camera since the last clearLog.
    std::set<uint32_t> written() { return writtenProperties(calls("EdsSetPropertyData ")); }

    // Named as RemoteParametersFilePath names it for the simulated camera's model, which is the
    // first case of the naming test further down.
    const QString path = folder.file(QStringLiteral("Canon EOS 1100D v3RemoteParamFile.dta"));
};

TEST_F(ComponentParameters, ShootingModeDecidesWhichExposureValuesAreWrittenAndIsNeverWrittenItself)
{
    // Every exposure value is written for modes that have no special handling, such as Portrait
    // and NotUsed.
    const std::set<uint32_t> all = {kEdsPropID_Av, kEdsPropID_Tv, kEdsPropID_ExposureCompensation};
    struct Case {
        RemoteFormatShootingModeType mode;
        std::set<uint32_t> writes;
    };
    const Case cases[] = {
        {RemoteFormatShootingModeAV, {kEdsPropID_Av, kEdsPropID_ExposureCompensation}},
        {RemoteFormatShootingModeTV, {kEdsPropID_Tv, kEdsPropID_ExposureCompensation}},
        {RemoteFormatShootingModeManual, {kEdsPropID_Av, kEdsPropID_Tv}},
        {RemoteFormatShootingModeAuto, {kEdsPropID_ExposureCompensation}},
        {RemoteFormatShootingModeProgram, {kEdsPropID_ExposureCompensation}},
        {RemoteFormatShootingModeADep, {kEdsPropID_ExposureCompensation}},
        {RemoteFormatShootingModePortrait, all},
        {RemoteFormatShootingModeNotUsed, all},
    };
    for (const Case& k : cases) {
        // Value-initialised, so only the fields set below carry values.
        RemoteParametersType p{};
        p.ImageMode = k.mode;
        p.Av = RemoteFormatAVType(10);
        p.Tv = RemoteFormatTVType(38);
        p.ExposureCompensation = RemoteFormatExposureComp033Minus;
        // A copy is kept to check byte for byte that SetRemoteParameters does not change the
        // record it is given.
        const RemoteParametersType given = p;
        // The log is cleared per case, so each comparison sees only the writes of that case's
        // mode.
        clearLog();
        cam->SetRemoteParameters(p);
        EXPECT_EQ(written(), k.writes) << int(k.mode);
        EXPECT_EQ(std::memcmp(&p, &given, sizeof p), 0) << "the caller's record is left alone";
    }
}

// The saved file is 52 bytes: stamp 48 (0x30, little-endian), then the 48-byte record as
// GetRemoteParameters reports it. Saving only reads from the camera and writes nothing to it.
TEST_F(ComponentParameters, SavedFileHoldsTheStampAndTheCamerasRecord)
{
    cam->SaveParametersToFile(path);
    const QByteArray bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 52);
    EXPECT_EQ(bytes.left(4), QByteArray("\x30\x00\x00\x00", 4));
    RemoteParametersType camera{};
    cam->GetRemoteParameters(camera);
    EXPECT_EQ(bytes.mid(4), QByteArray(reinterpret_cast<const char*>(&camera), 48));
    EXPECT_EQ(camera.ImageMode, RemoteFormatShootingModeManual);
    EXPECT_TRUE(written().empty());
    // Exactly one file with "v3Remote" in its name means the save left nothing beside the target,
    // such as a temporary copy.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).filter(QStringLiteral("v3Remote")).size(), 1)
        << "no temporary file left behind";
}

// The parameter file fuzz target starts from the file this writer saves for the simulated camera.
TEST_F(ComponentParameters, SavedFileIsTheFuzzSeed)
{
    // Any change to the saved format or to the simulated camera's values makes this fail until the
    // corpus file matches again.
    cam->SaveParametersToFile(path);
    EXPECT_EQ(readFile(path),
              readFile(sourceDataFile(QStringLiteral("../tests/fuzz/corpus/paramfile/written.dta"))));
}

TEST_F(ComponentParameters, LoadingWritesTheFileButKeepsTheCamerasShootingMode)
{
    RemoteParametersType stored{};
    // Starts from the camera's own record, so only the fields changed below differ from what the
    // camera holds.
    cam->GetRemoteParameters(stored);
    stored.ImageMode = RemoteFormatShootingModeProgram;  // would clear Av and Tv
    stored.Av = RemoteFormatAV4_0;
    stored.Tv = RemoteFormatTV1_60;
    stored.ExposureCompensation = RemoteFormatExposureComp100Plus;
    // A well-formed file: stamp 48 followed by the full 48-byte record.
    writeFile(path, stamped(48, stored));
    clearLog();

    cam->LoadParametersFromFile(path);
    // The shooting mode in the file is never written, so the camera keeps its own mode.
    EXPECT_EQ(written().count(kEdsPropID_AEMode), 0u);
    EXPECT_EQ(componentWord(kEdsPropID_Av), AvToCode(RemoteFormatAV4_0));
    EXPECT_EQ(componentWord(kEdsPropID_Tv), TvToCode(RemoteFormatTV1_60));
    // The camera stays in Manual, whose exposure compensation is not written.
    EXPECT_EQ(written().count(kEdsPropID_ExposureCompensation), 0u);
    RemoteParametersType now{};
    cam->GetRemoteParameters(now);
    // Still Manual, the mode the simulated camera reports in the saving test.
    EXPECT_EQ(now.ImageMode, RemoteFormatShootingModeManual);
}

TEST_F(ComponentParameters, ShortFileChangesOnlyTheFieldsItHolds)
{
    RemoteParametersType camera{};
    cam->GetRemoteParameters(camera);
    RemoteParametersType stored = camera;
    stored.Av = RemoteFormatAV4_0;
    stored.Tv = RemoteFormatTV1_60;                      // beyond the end of the file
    // The file is 45 bytes: the 4-byte stamp and 41 bytes of the record.
    writeFile(path, stamped(48, stored, 41));            // up to and with Av
    cam->LoadParametersFromFile(path);
    EXPECT_EQ(componentWord(kEdsPropID_Av), AvToCode(RemoteFormatAV4_0));
    // Tv keeps the camera's value because the file ends before it.
    EXPECT_EQ(componentWord(kEdsPropID_Tv), TvToCode(camera.Tv));
}

TEST_F(ComponentParameters, FileThatIsNoParameterFileIsRefusedBeforeTheCameraIsAsked)
{
    RemoteParametersType p{};
    p.Av = RemoteFormatAV4_0;
    QByteArray bigEndian = stamped(48, p);
    // Overwrites only the stamp with 48 in big-endian order (00 00 00 30). The record is
    // unchanged, so byte order is the only thing wrong.
    qToBigEndian<int32_t>(48, bigEndian.data());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"stamp 47", stamped(47, p)},
        {"stamp in the wrong byte order", bigEndian},
        {"empty", QByteArray()},
        {"shorter than the stamp", QByteArray("\x30\x00", 2)},
    };
    // Every case gives the same message, whatever the reason the file was refused.
    const QString expected = QStringLiteral("Camera remote parameters file ") + path
        + QStringLiteral(" is of invalid data format. Please create a new file.");
    for (const Case& k : cases) {
        writeFile(path, k.bytes);
        clearLog();
        EXPECT_EQ(camError([&] { cam->LoadParametersFromFile(path); }), expected) << k.name;
        // No library call of any kind was made, since each logged library call starts with "Eds".
        EXPECT_TRUE(calls("Eds").empty()) << k.name;
        // A refused file is left exactly as it was, neither rewritten nor truncated.
        EXPECT_EQ(readFile(path), k.bytes) << k.name;
    }
}

TEST_F(ComponentParameters, MissingOrUnwritablePlacesGiveAFileErrorNamingThePath)
{
    const QString missing = folder.file(QStringLiteral("none.dta"));
    const QString error = ioError([&] { cam->LoadParametersFromFile(missing); });
    // Only the prefix is checked: the quoted path followed by ". ". Whatever reason comes after it
    // is not fixed here.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot open file \"") + missing + QStringLiteral("\". ")))
        << error.toStdString();
    EXPECT_TRUE(calls("Eds").empty());

    const QString noFolder = folder.file(QStringLiteral("gone/params.dta"));
    EXPECT_TRUE(ioError([&] { cam->SaveParametersToFile(noFolder); })
                    .startsWith(QStringLiteral("Cannot create file \"") + noFolder));
    // Saving does not create a missing folder.
    EXPECT_FALSE(QFileInfo::exists(folder.file(QStringLiteral("gone"))));
}

TEST_F(ComponentParameters, FailedSaveLeavesTheOldFileAsItWas)
{
    const QByteArray old = stamped(48, RemoteParametersType{});
    writeFile(path, old);
    cam->Disconnect();  // remote mode stays on, the camera is gone
    // With no camera connected, the save fails before the file on disk is replaced.
    EXPECT_EQ(camError([&] { cam->SaveParametersToFile(path); }), QStringLiteral("No camera is connected"));
    EXPECT_EQ(readFile(path), old);
}

TEST(RemoteParametersFile, NameIsTheCameraModelInTheGivenFolder)
{
    struct Case {
        QString model;
        QString name;
    };
    // In these cases '.', '/', ':' and control characters become '_', and spaces stay. For
    // example, "../../" becomes six underscores, so "../../etc/passwd" gives "______etc_passwd".
    const Case cases[] = {
        {QStringLiteral("Canon EOS 1100D"), QStringLiteral("Canon EOS 1100D v3RemoteParamFile.dta")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("______etc_passwd v3RemoteParamFile.dta")},
        {QStringLiteral("EOS\nR/6"), QStringLiteral("EOS_R_6 v3RemoteParamFile.dta")},
        {QStringLiteral(":Canon EOS 1100D"), QStringLiteral("_Canon EOS 1100D v3RemoteParamFile.dta")},
    };
    for (const Case& k : cases) {
        const QString path = RemoteParametersFilePath(QStringLiteral("/studio/bin"), k.model);
        // The folder part is exactly the given folder, so no model name can place the file
        // anywhere else.
        EXPECT_EQ(QFileInfo(path).path(), QStringLiteral("/studio/bin")) << k.model.toStdString();
        EXPECT_EQ(QFileInfo(path).fileName(), k.name) << k.model.toStdString();
    }
}

// The model names a camera reports, through the simulated camera and the binding: whatever the
// name, its parameter file is saved as one file of the given folder and read back from there,
// never from the current folder or as one of Qt's resources.
class ModelNamedParameterFile : public CameraComponent {};

TEST_F(ModelNamedParameterFile, EveryModelNameSavesAndLoadsInTheFolder)
{
    struct Case {
        const char* model;
        const char* file;
    };
    const Case cases[] = {
        {":Canon EOS 1100D", "_Canon EOS 1100D v3RemoteParamFile.dta"},
        {":/EOS", "__EOS v3RemoteParamFile.dta"},
        {"../Canon EOS 5D", "___Canon EOS 5D v3RemoteParamFile.dta"},
        {"/tmp/EOS R", "_tmp_EOS R v3RemoteParamFile.dta"},
        {"..", "__ v3RemoteParamFile.dta"},
        {"EOS\x01\x1b""R:6", "EOS__R_6 v3RemoteParamFile.dta"},
    };
    // A simulator script with one camera per case, each reporting its case's model as its
    // Description.
    QByteArray script = "[Simulator]\nCameras=" + QByteArray::number(std::size(cases))
                        + "\nTransferDelay=0\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        script += "[Camera" + QByteArray::number(i + 1) + "]\nDescription=" + cases[i].model
                  + "\nSubType=1\n";
    startComponent(script);
    // The current directory is moved to an empty temporary one, so any file written or read
    // relative to it would show up there. The check at the end relies on this.
    QTemporaryDir current;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));

    QStringList expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].model);
        cam->OpenCameraEnumeration();
        // Connects to camera i of the enumeration, so each pass uses a different model name.
        const ConnectInfoType info = cam->Connect(CamModEOS, int(i));
        // The binding reports the model name unchanged; only the file name built from it is
        // altered.
        ASSERT_EQ(info.CameraModelName, QString::fromUtf8(cases[i].model));
        openRemote();
        ASSERT_TRUE(waitIdle());
        const QString path = RemoteParametersFilePath(folder.path(), info.CameraModelName);
        EXPECT_EQ(path, folder.file(QString::fromUtf8(cases[i].file)));
        EXPECT_NO_THROW(cam->SaveParametersToFile(path));
        EXPECT_EQ(readFile(path).size(), kRemoteParametersFileSize);
        EXPECT_NO_THROW(cam->LoadParametersFromFile(path));
        expected << QString::fromUtf8(cases[i].file);
        // Remote mode is closed and the camera disconnected, so the next pass connects afresh to
        // the next model.
        cam->CloseRemoteMode();
        cam->Disconnect();
    }
    ASSERT_TRUE(QDir::setCurrent(before));
    // Sorted so it can be compared with the folder listing sorted by name.
    expected.sort();
    // Exactly the six sanitised files, one per model, are in the given folder.
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.dta")}, QDir::Files, QDir::Name),
              expected);
    // The former current directory stays empty, hidden entries included, so no name was resolved
    // against it.
    EXPECT_EQ(QDir(current.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
}
