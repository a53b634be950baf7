#pragma once
// The settings dialog's surroundings for tests: the settings and password files of a fresh
// program folder, the remote window's controls, and what the dialog called.
#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/settingsfile.h"
#include "capture/dialogs/settingshost.h"
#include "capture/dialogs/settingslogic.h"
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

// The main window's settings over "vimago.ini" and "password.ini" of the program folder, with
// the keys the dialog wrote and the printouts routines it called.
class RecordingHost : public TMainSettingsHost {
public:
    RecordingHost(TMainSettings& settings, TProfile& password)
        : TMainSettingsHost(
              settings, password, [this] { ++loadPrintouts; },
              [this](const QString& path) { printoutsFile = path; })
    {
    }
    void WriteSettingText(const QString& key, const QString& text) override
    {
        written.push_back(key);
        TMainSettingsHost::WriteSettingText(key, text);
    }
    void WriteSettingInt(const QString& key, int value) override
    {
        written.push_back(key);
        TMainSettingsHost::WriteSettingInt(key, value);
    }
    void SaveQualitySettings() override
    {
        written.push_back(QStringLiteral("FQuality"));
        TMainSettingsHost::SaveQualitySettings();
    }

    static QString passwordFile() { return resolveInProgramFolder(QStringLiteral("password.ini")); }

    std::vector<QString> written;
    int loadPrintouts = 0;
    QString printoutsFile;
};

// The remote-control window's boxes and lists, with its other-flash handler reduced to what
// the dialog relies on (the field follows the box).
class FakeRemote : public RemoteSettingsAccess {
public:
    explicit FakeRemote(TMainSettings& fields) : m_fields(fields) {}

    bool checked(RemoteBox box) const override { return boxes.at(box).checked; }
    void setChecked(RemoteBox box, bool on) override
    {
        CheckControl& b = boxes[box];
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
    TMainSettings& m_fields;
};

// A program folder with the cipher's installation file and a settings file written by the
// main window's start (the quality entry among them).
class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageService(&box);
        ASSERT_TRUE(CreateDataModule());
        fields.SetIniFileName();
        password.setFileName(QStringLiteral("password.ini"));
        password.setSection(QStringLiteral("Autoryzacja"));
        password.setEntry(QStringLiteral("Haslo"));
        fields.PhotoFolder = folder.path() + QStringLiteral("/");
        fields.StudioAddress = QStringLiteral("Foto Studio, ul. Długa 1, Gdańsk");
        host.SaveQualitySettings();
        host.written.clear();
    }
    void TearDown() override
    {
        DestroyDataModule();
        setMessageService(nullptr);
    }
    void setStored(const QString& key, const QString& value)
    {
        writeProfileString(QStringLiteral("Ustawienia"), key, value, folder.file("vimago.ini"));
    }
    std::optional<QString> stored(const QString& key) const
    {
        return readProfileValue(folder.file("vimago.ini"), QStringLiteral("Ustawienia"), key);
    }
    void setQuality(int quality)
    {
        fields.JpegQuality = quality;
        host.SaveQualitySettings();
    }

    SettingsFieldRefs refs() { return SettingsFieldsOf(fields, newerEOS, languageFile); }

    test::ProgramFolder folder{{QStringLiteral("installation.ini")}};
    RecordingMessages box;
    TMainSettings fields;
    bool newerEOS = false;
    QString languageFile;
    TProfile password;
    RecordingHost host{fields, password};
    FakeRemote remote{fields};
};

}  // namespace vimago::settingstest
