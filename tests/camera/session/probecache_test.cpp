// The probe cache file and its place in the per-user cache folder.
#include "camera/session/probecache.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <sys/stat.h>

using namespace vimago;
using namespace vimago::test;

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope. Whether it was set, and its old value, are
    // noted first so that the destructor restores exactly that state.
    ScopedEnv(const char* name, const QByteArray* value) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

// Fills every byte of the structure with a mixed pattern: even offsets get 1, and odd offsets get
// 1 only at multiples of 7 such as 7, 21 and 35, else 0. A shifted or lost byte therefore shows up
// in the comparisons.
RemoteCapabilitiesType patterned()
{
    RemoteCapabilitiesType caps;
    auto* bytes = reinterpret_cast<uint8_t*>(&caps);
    for (size_t i = 0; i < sizeof caps; ++i)
        bytes[i] = uint8_t(i % 2 == 0 ? 1 : (i % 7 == 0 ? 1 : 0));
    return caps;
}

// Returns the path's permission bits, or -1 when stat fails.
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// An absolute XDG_CACHE_HOME is used as it is. A relative value, or none at all, falls back to
// .cache in the home folder, and the program's folder name is appended either way.
TEST(ProbeCache, FolderIsThePerUserCacheFolder)
{
    const QByteArray cache = "/srv/cache-of-user";
    const QByteArray relative = "relative/cache";
    {
        ScopedEnv env("XDG_CACHE_HOME", &cache);
        EXPECT_EQ(ProbeCacheFolder(), QStringLiteral("/srv/cache-of-user/VuvuviZedavado"));
    }
    const QString fallback = QDir::homePath() + QStringLiteral("/.cache/VuvuviZedavado");
    {
        ScopedEnv env("XDG_CACHE_HOME", &relative);
        EXPECT_EQ(ProbeCacheFolder(), fallback);
    }
    ScopedEnv env("XDG_CACHE_HOME", nullptr);
    EXPECT_EQ(ProbeCacheFolder(), fallback);
}

TEST(ProbeCache, PathIsModelNameAndShootingMode)
{
    struct Case {
        const char* folder;
        QString name;
        RemoteFormatShootingModeType mode;
        QString path;
    };
    // Traced: a trailing separator on the folder is dropped and its backslashes become slashes. In
    // the name, slashes, backslashes, tab, DEL and each dot of a pair of dots become underscores,
    // while a single trailing dot stays. An empty name still gets the space and the mode suffix,
    // whose number follows the shooting mode, e.g. 16 for Program.
    const Case cases[] = {
        {"/c", QStringLiteral("Canon EOS 1100D"), RemoteFormatShootingModeProgram,
         QStringLiteral("/c/Canon EOS 1100D Mode16")},
        {"/c/", QStringLiteral("Canon EOS 1100D"), RemoteFormatShootingModeNotUsed,
         QStringLiteral("/c/Canon EOS 1100D Mode0")},
        {"C:\\Temp\\VuvuviZedavado", QStringLiteral("Canon EOS 5D"), RemoteFormatShootingModeManual,
         QStringLiteral("C:/Temp/VuvuviZedavado/Canon EOS 5D Mode2")},
        {"/c", QStringLiteral("../../etc/passwd"), RemoteFormatShootingModeAuto,
         QStringLiteral("/c/______etc_passwd Mode1")},
        {"/c", QStringLiteral("EOS\\R..5\t\x7f"), RemoteFormatShootingModeAV,
         QStringLiteral("/c/EOS_R__5__ Mode18")},
        {"/c", QStringLiteral("Canon EOS 7D Mark II."), RemoteFormatShootingModeTV,
         QStringLiteral("/c/Canon EOS 7D Mark II. Mode17")},
        {"/c", QString(), RemoteFormatShootingModeTV, QStringLiteral("/c/ Mode17")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProbeCachePath(QString::fromLatin1(c.folder), c.name, c.mode), c.path) << c.folder;
}

TEST(ProbeCache, LongNamesAreCutToFitOneFileName)
{
    // 300 single-byte characters are cut to 248 bytes, so that with the 7-byte " Mode41" suffix
    // the file name is exactly 255 bytes.
    const QString ascii(300, QLatin1Char('E'));
    const QString path = ProbeCachePath(QStringLiteral("/c"), ascii, RemoteFormatShootingModeSCN);
    const QString file = QFileInfo(path).fileName();
    EXPECT_EQ(QFile::encodeName(file).size(), 255);
    EXPECT_TRUE(file.endsWith(QStringLiteral(" Mode41")));

    // Multi-byte characters are never cut in half.
    const QString polish = QString(200, QChar(0x0141));  // Ł, two bytes each
    // The 7 is the suffix length, which leaves 248 bytes; at two bytes per character that is
    // exactly 124 characters.
    const QString cut = SanitizeCameraFileName(polish, 7);
    EXPECT_LE(QFile::encodeName(cut).size(), 248);
    EXPECT_EQ(cut, QString(124, QChar(0x0141)));
}

TEST(ProbeCache, SavedFileIsReadBack)
{
    QTemporaryDir dir;
    // None of these folders exists yet, so SaveProbeCache must create each of them.
    const QString folder = dir.filePath(QStringLiteral("a/b/VuvuviZedavado"));
    const QString path = ProbeCachePath(folder, QStringLiteral("Canon EOS 1100D"),
                                        RemoteFormatShootingModeProgram);
    const RemoteCapabilitiesType caps = patterned();
    ASSERT_TRUE(SaveProbeCache(path, caps));
    const QByteArray bytes = readFile(path);
    // 359 bytes: a 4-byte little-endian stamp, then the 355 bytes of the structure from its offset
    // 5 on.
    ASSERT_EQ(bytes.size(), 359);
    EXPECT_EQ(bytes.left(4), QByteArray("\x46\x01\x00\x00", 4));
    EXPECT_EQ(bytes.mid(4), QByteArray(reinterpret_cast<const char*>(&caps) + 5, 355));
    // Each folder the save created is readable, writable and enterable only by its owner, 0700.
    for (const char* made : {"a", "a/b", "a/b/VuvuviZedavado"})
        EXPECT_EQ(modeOf(dir.filePath(QString::fromLatin1(made))), 0700) << made;
    // Only the cache file remains in the folder, with no leftover temporary or hidden file.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("Canon EOS 1100D Mode16")});

    RemoteCapabilitiesType loaded;
    // 0xEE marks the bytes that the load must leave alone.
    std::memset(&loaded, 0xEE, sizeof loaded);
    ASSERT_TRUE(LoadProbeCache(path, loaded));
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(&loaded) + 5,
                          reinterpret_cast<const uint8_t*>(&caps) + 5, 355), 0);
    for (int i = 0; i < 5; ++i)  // the booleans are not stored
        EXPECT_EQ(reinterpret_cast<uint8_t*>(&loaded)[i], 0xEE);

    // Overwriting keeps one file and gives the new flags.
    RemoteCapabilitiesType other{};
    other.ISO[3] = 1;
    ASSERT_TRUE(SaveProbeCache(path, other));
    ASSERT_TRUE(LoadProbeCache(path, loaded));
    EXPECT_EQ(loaded.ISO[3], 1);
    EXPECT_EQ(loaded.Av[1], 0);
}

TEST(ProbeCache, OtherFilesAreNotUsedAndLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Canon EOS 1100D Mode2"));
    // A well-formed file: the stamp followed by 355 bytes of 1.
    QByteArray good(359, '\x01');
    good.replace(0, 4, QByteArray("\x46\x01\x00\x00", 4));
    struct Case {
        const char* name;
        QByteArray content;
    };
    // Each case breaks the good file in one way: a stamp one lower, the stamp's bytes reversed,
    // one byte short, the stamp alone, or no content.
    const Case cases[] = {
        {"stamp 325", QByteArray("\x45\x01\x00\x00", 4) + good.mid(4)},
        {"stamp big-endian", QByteArray("\x00\x00\x01\x46", 4) + good.mid(4)},
        {"358 bytes", good.left(358)},
        {"stamp only", good.left(4)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(path, c.content);
        RemoteCapabilitiesType caps;
        std::memset(&caps, 0x33, sizeof caps);
        // A rejected file leaves the structure untouched, which ISO[0] keeping 0x33 shows, and the
        // file is neither changed nor removed.
        EXPECT_FALSE(LoadProbeCache(path, caps));
        EXPECT_EQ(caps.ISO[0], 0x33);
        EXPECT_EQ(readFile(path), c.content);
    }
    RemoteCapabilitiesType caps;
    // A missing path and a folder both fail to load.
    EXPECT_FALSE(LoadProbeCache(dir.filePath(QStringLiteral("missing")), caps));
    EXPECT_FALSE(LoadProbeCache(dir.path(), caps));  // a folder
}

TEST(ProbeCache, UnwritablePlacesReportFailure)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("file")), "x");
    const RemoteCapabilitiesType caps = patterned();
    // A regular file stands where a folder is needed, so nothing can be created under it. Both
    // saves fail, and the file keeps its content.
    EXPECT_FALSE(SaveProbeCache(dir.filePath(QStringLiteral("file/sub/Canon Mode1")), caps));
    EXPECT_FALSE(SaveProbeCache(dir.filePath(QStringLiteral("file")) + QStringLiteral("/Canon Mode1"), caps));
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("file"))), QByteArray("x"));
}

}  // namespace
