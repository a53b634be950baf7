// Reading a contour file from disk, as the face frame does.
#include "platform/metafile.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using vimago::MetafilePicture;

namespace {

// Run in a child: loads the file a few times with room to map only 16 MB more than the process
// holds. 0 when every load succeeds.
[[noreturn]] void loadWithLittleRoom(const QString& path)
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        std::_Exit(2);
    const rlim_t mapped =
        rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
    const rlimit tight{mapped + 16 * 1024 * 1024, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &tight) != 0)
        std::_Exit(3);
    for (int i = 0; i < 4; ++i) {
        MetafilePicture pic;
        if (!pic.load(path))
            std::_Exit(4);
    }
    std::_Exit(0);
}

}  // namespace

// A contour of a few hundred bytes is read with memory of its own size, far below the largest
// file the reader takes.
TEST(MetafileFile, ReadingASmallFileTakesLittleMemory)
{
    ASSERT_GT(MetafilePicture::kMaxFileSize, 16 * 1024 * 1024);
    const QString path = vimago::test::sourceDataFile(QStringLiteral("Podstawowy.wmf"));
    EXPECT_EXIT(loadWithLittleRoom(path), ::testing::ExitedWithCode(0), "");
}
