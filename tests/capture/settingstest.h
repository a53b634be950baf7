/*
 * Stands in for the main window and the remote-control window around the settings dialog logic, so
 * tests can drive it against real settings and password files in a temporary program folder.
 * IniHost reads and writes entries of the settings file through TProfile and records which keys
 * were written, while FakeRemote keeps the remote window's boxes and lists in maps and counts
 * camera writes and modal shows. Both hold a reference to one SettingsFields, so values the dialog
 * sets are what they save and mirror. SettingsFixture installs a recording message service and the
 * data module before each test and removes them after it.
 */
#pragma once
// The settings dialog's surroundings for tests: the settings and password files of a fresh
// program folder, the remote window's controls, and what the dialog called.
#include "capture/datamodule.h"
#include "capture/settingslogic.h"
#include "common/profile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace vimago::settingstest {

// "vimago.ini" and "password.ini" of the program folder, read and written entry by entry as
// the main window does.
class IniHost : public SettingsHost {
public:
    // Keeps a reference, not a copy, so the quality and aperture savers see the fields as the
    // dialog last left them.
    explicit IniHost(SettingsFields& fields) : m_fields(fields) {}

    QString ReadSettingText(const QString& key, const QString& defaultText,
                            bool writeBack) override
    {
        TProfile p;
        setup(p, key);
        const QString t = p.text();
        // An empty stored text counts as missing, so a blank entry falls back to the default just
        // as an absent one does; with writeBack the default is then stored.
        if (!t.isEmpty())
            return t;
        if (writeBack)
            p.setText(defaultText);
        return defaultText;
    }
    int ReadSettingInt(const QString& key, int defaultValue, bool writeBack) override
    {
        TProfile p;
        setup(p, key);
        // Whether a number is stored is decided by the entry's text, so an empty entry returns the
        // default rather than whatever value() would give for it.
        if (!p.text().isEmpty())
            return p.value();
        if (writeBack)
            p.setValue(defaultValue);
        return defaultValue;
    }
    void WriteSettingText(const QString& key, const QString& text) override
    {
        TProfile p;
        setup(p, key);
        p.setText(text);
        // Each key is recorded after the write, in call order and with repeats, whatever setText
        // returned.
        written.push_back(key);
    }
    void WriteSettingInt(const QString& key, int value) override
    {
        // Goes through the text writer, so integer writes are recorded in written too.
        WriteSettingText(key, QString::number(value));
    }
    void SaveQualitySettings() override
    {
        // The quality becomes three spaces, a sign and its digits after five zeros: 85 gives "
        // +0000085" and -5 gives "   -000005"; the encrypted form is stored under FQuality.
        const QString plain = QStringLiteral("   %1%2")
                                  .arg(m_fields.JpegQuality < 0 ? '-' : '+')
                                  .arg(QString::number(std::abs(m_fields.JpegQuality)).prepend(
                                      QStringLiteral("00000")));
        WriteSettingText(QStringLiteral("FQuality"), EncryptText(plain));
    }
    void SaveApertureIndex() override
    {
        WriteSettingInt(QStringLiteral("ZarvDeviceApertureIndex"), m_fields.ZarvApertureIndex);
    }
    void LoadPrintouts() override { ++loadPrintouts; }
    void SetPrintoutsFile(const QString& path) override { printoutsFile = path; }
    QString ReadPasswordDigest() override
    {
        // Reads the password file directly from its resolved path; a missing file or entry gives
        // an empty digest.
        return readProfileValue(passwordFile(), QStringLiteral("Autoryzacja"),
                                QStringLiteral("Haslo"))
            .value_or(QString());
    }
    bool WritePasswordDigest(const QString& digest, QString* error) override
    {
        TProfile p;
        // Writing goes through TProfile with the bare file name, while reading uses the resolved
        // path.
        p.setFileName(QStringLiteral("password.ini"));
        p.setSection(QStringLiteral("Autoryzacja"));
        p.setEntry(QStringLiteral("Haslo"));
        const bool ok = p.setText(digest);
        // The error text is copied only on failure and only when the caller passed a place for it.
        if (!ok && error)
            *error = p.lastError();
        return ok;
    }

    static QString passwordFile() { return resolveInProgramFolder(QStringLiteral("password.ini")); }

    // Keys passed to WriteSettingText in order; the fixture clears it after its own setup write.
    std::vector<QString> written;
    // These stand in for the printouts actions, so tests can check how often and with which path
    // they were called.
    int loadPrintouts = 0;
    QString printoutsFile;

private:
    // Every settings entry lives in one section of vimago.ini; only the entry name varies.
    static void setup(TProfile& p, const QString& key)
    {
        p.setFileName(QStringLiteral("vimago.ini"));
        p.setSection(QStringLiteral("Ustawienia"));
        p.setEntry(key);
    }
    SettingsFields& m_fields;
};

// The remote-control window's boxes and lists, with its other-flash handler reduced to what
// the dialog relies on (the field follows the box).
class FakeRemote : public RemoteSettingsAccess {
public:
    explicit FakeRemote(SettingsFields& fields) : m_fields(fields) {}

    // at() throws for a box missing from the map; all three boxes are seeded below, so every box
    // the const readers ask for is found.
    bool checked(RemoteBox box) const override { return boxes.at(box).checked; }
    void setChecked(RemoteBox box, bool on) override
    {
        CheckControl& b = boxes[box];
        // An unchanged state returns early, so the field is touched only on a real change, as with
        // a change handler.
        if (b.checked == on)
            return;
        b.checked = on;
        if (box == RemoteBox::OtherFlash)
            m_fields.UseOtherFlash = on;
    }
    void setEnabled(RemoteBox box, bool on) override { boxes[box].enabled = on; }
    int itemIndex(RemoteList list) const override { return lists.at(list).index; }
    void setItemIndex(RemoteList list, int index) override
    {
        // With refuseManualMode set, the image-mode list keeps its index, so tests can see how the
        // dialog copes when that list does not take a new value.
        if (list == RemoteList::ImageMode && refuseManualMode)
            return;
        lists[list].index = index;
    }
    void setEnabled(RemoteList list, bool on) override { lists[list].enabled = on; }
    bool newerEOS() const override { return newer; }
    void SetCameraSettings() override { ++cameraWrites; }
    void ShowModal() override { ++modalShows; }

    struct List {
        int index = 0;
        bool enabled = true;
    };
    // Seeded with every box and list so checked() and itemIndex(), which use at(), find them
    // before any setter has run.
    std::map<RemoteBox, CheckControl> boxes{{RemoteBox::OtherFlash, {}},
                                            {RemoteBox::ViewControl, {}},
                                            {RemoteBox::InitFromFile, {}}};
    std::map<RemoteList, List> lists{{RemoteList::ImageMode, {}}, {RemoteList::Tv, {}},
                                     {RemoteList::Av, {}},        {RemoteList::Iso, {}},
                                     {RemoteList::WhiteBalance, {}}};
    bool newer = false;
    bool refuseManualMode = false;
    int cameraWrites = 0;
    int modalShows = 0;

private:
    SettingsFields& m_fields;
};

// A program folder with the cipher's installation file and a settings file written by the
// main window's start (the quality entry among them).
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message service is installed before the data module is created, so messages raised
        // while creating it are recorded in box.
        setMessageService(&box);
        ASSERT_TRUE(CreateDataModule());
        fields.PhotoFolder = folder.path() + QStringLiteral("/");
        fields.StudioAddress = QStringLiteral("Foto Studio, ul. Długa 1, Gdańsk");
        // Writes the quality entry as the main window's start would, then clears written so each
        // test sees only the keys its own calls wrote.
        host.SaveQualitySettings();
        host.written.clear();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp.
        DestroyDataModule();
        setMessageService(nullptr);
    }
    void setStored(const QString& key, const QString& value)
    {
        // Writes straight into the folder's settings file, bypassing IniHost, so nothing lands in
        // written.
        writeProfileString(QStringLiteral("Ustawienia"), key, value, folder.file("vimago.ini"));
    }
    std::optional<QString> stored(const QString& key) const
    {
        // Reads the file directly; an absent entry gives an empty optional, unlike the host's
        // readers, which return a default.
        return readProfileValue(folder.file("vimago.ini"), QStringLiteral("Ustawienia"), key);
    }
    void setQuality(int quality)
    {
        // Changes the field and saves at once, so the stored FQuality entry matches the field.
        fields.JpegQuality = quality;
        host.SaveQualitySettings();
    }

    test::ProgramFolder folder{{QStringLiteral("installation.ini")}};
    RecordingMessages box;
    // Declared before host and remote because both bind a reference to it while they are
    // constructed.
    SettingsFields fields;
    IniHost host{fields};
    FakeRemote remote{fields};
};

}  // namespace vimago::settingstest
