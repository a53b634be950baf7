/*
 * Tests how the remote window's registry values are read from and written to an INI-backed
 * registry file under a temporary config home. The fixture opens the window's key once. store
 * replaces the file with raw entries under the key's section, and read parses them using the
 * controls' creation-time states as defaults plus a given start folder. The tests cover a first
 * start, the round trip and the stored format, a text value keeping its kind when an integer is
 * written over it, nonsense values falling back to defaults, and the one-shot clearing of the
 * only-supported-parameters flag.
 */
#include "camera/remotewindow/registryvalues.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vimago;
using vimago::test::readFile;
using vimago::test::writeFile;

namespace {

struct RegistryValuesFixture : ::testing::Test {
    vimago::test::ConfigHome dir;
    RegistryKey key;
    // Default-constructed, so it holds the states the controls have when the window is created;
    // read falls back to it for every value the file lacks or spoils.
    const RemoteRegistryValues controls;  // the controls' states at creation

    RegistryValuesFixture() { EXPECT_TRUE(key.open(QString::fromLatin1(kRemoteRegistryKey))); }
    QString file() const { return dir.file(QStringLiteral("VuvuviZedavado/registry.ini")); }
    void store(const QByteArray& entries)
    {
        QDir().mkpath(QFileInfo(file()).absolutePath());
        // Each call replaces the whole file, so the entries of one case never mix with those of
        // the previous case.
        writeFile(file(), "[Software\\VuvuviZedavado]\n" + entries);
    }
    RemoteRegistryValues read() const
    {
        // The folder passed here becomes pcDirectory whenever the file stores none, as the first
        // test shows.
        return readRemoteRegistryValues(key, controls, QStringLiteral("/start/folder"));
    }
};

}  // namespace

TEST_F(RegistryValuesFixture, FirstStartGivesTheControlsDefaults)
{
    EXPECT_FALSE(readDebugSwitch(key));
    const RemoteRegistryValues v = read();
    EXPECT_EQ(v.pcDirectory, QStringLiteral("/start/folder"));
    EXPECT_FALSE(v.debug);
    EXPECT_EQ(v.transferMode, -1);
    EXPECT_EQ(v.viewfinderThread, 1);
    EXPECT_FALSE(v.onlySupportedParam);
    EXPECT_TRUE(v.probeRemoteParameters);
    // Reading alone never creates the registry file.
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(RegistryValuesFixture, DestructionWritesEveryValueInItsFormat)
{
    RemoteRegistryValues v;
    v.pcDirectory = QStringLiteral("/home/operator/Zdjęcia");
    v.debug = true;
    v.transferMode = 2;
    v.viewfinderThread = 0;
    v.onlySupportedParam = false;
    v.probeRemoteParameters = false;
    EXPECT_TRUE(writeRemoteRegistryValues(key, v).isEmpty());
    // Text values are written as they are, check boxes as 0 or 1, and the two combo box indexes as
    // dword: with eight hex digits, always in this order.
    EXPECT_EQ(readFile(file()), QStringLiteral("[Software\\VuvuviZedavado]\n"
                                               "EditPCDirectory=/home/operator/Zdjęcia\n"
                                               "CheckBoxDebug=1\n"
                                               "ComboBoxTransferMode=dword:00000002\n"
                                               "ComboBoxViewfinderThread=dword:00000000\n"
                                               "CheckBoxOnlySupportedParam=0\n"
                                               "CheckBoxProbeRemoteParameters=0\n")
                                    .toUtf8());
    EXPECT_TRUE(readDebugSwitch(key));
    const RemoteRegistryValues back = read();
    EXPECT_EQ(back.pcDirectory, v.pcDirectory);
    EXPECT_TRUE(back.debug);
    EXPECT_EQ(back.transferMode, 2);
    EXPECT_EQ(back.viewfinderThread, 0);
    EXPECT_FALSE(back.probeRemoteParameters);

    // No selected transfer mode is kept as -1.
    v.transferMode = -5;
    // Stored and read back, the -5 becomes -1.
    writeRemoteRegistryValues(key, v);
    EXPECT_EQ(key.readInteger(QStringLiteral("ComboBoxTransferMode"), 0), -1);
    EXPECT_EQ(read().transferMode, -1);
}

TEST_F(RegistryValuesFixture, IntegerOverATextValueStaysText)
{
    // The transfer mode already exists as plain text and the viewfinder thread as a dword, so each
    // keeps its kind: 2 goes in as text, while 0 goes in as dword:00000000.
    store("ComboBoxTransferMode=1\nComboBoxViewfinderThread=dword:00000001\n");
    RemoteRegistryValues v;
    v.transferMode = 2;
    v.viewfinderThread = 0;
    writeRemoteRegistryValues(key, v);
    EXPECT_EQ(key.kind(QStringLiteral("ComboBoxTransferMode")), RegistryValueKind::Text);
    EXPECT_TRUE(readFile(file()).contains("ComboBoxTransferMode=2\n"));
    EXPECT_TRUE(readFile(file()).contains("ComboBoxViewfinderThread=dword:00000000\n"));
}

TEST_F(RegistryValuesFixture, StoredValuesThatMakeNoSenseGiveTheDefaults)
{
    const struct {
        QByteArray entries;
        int transferMode;
        int viewfinderThread;
        bool probe;
        bool debug;
    } cases[] = {
        {"ComboBoxTransferMode=Only to PC\nCheckBoxProbeRemoteParameters=yes\n", -1, 1, true, false},
        {"ComboBoxTransferMode=dword:00000007\nComboBoxViewfinderThread=dword:fffffffe\n", -1, 1,
         true, false},
        {"ComboBoxTransferMode=0\nComboBoxViewfinderThread=1\nCheckBoxDebug=2\n", 0, 1, true, true},
        {"ComboBoxViewfinderThread=dword:00000002\nCheckBoxProbeRemoteParameters=0\n"
         "CheckBoxDebug=True\n", -1, 1, false, false},
    };
    for (const auto& c : cases) {
        store(c.entries);
        const RemoteRegistryValues v = read();
        EXPECT_EQ(v.transferMode, c.transferMode) << c.entries.constData();
        EXPECT_EQ(v.viewfinderThread, c.viewfinderThread) << c.entries.constData();
        EXPECT_EQ(v.probeRemoteParameters, c.probe) << c.entries.constData();
        EXPECT_EQ(v.debug, c.debug) << c.entries.constData();
    }
}

TEST_F(RegistryValuesFixture, OnlySupportedParametersIsClearedAfterItsRead)
{
    store("CheckBoxOnlySupportedParam=1\n");
    // Even a stored 1 reads back as false.
    EXPECT_FALSE(read().onlySupportedParam);
}
