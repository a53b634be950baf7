// The remote-control window's plain rules: camera information texts, camera-event boxes and
// log lines, picture announcements, and the download's replacement of "G7.jpg".
#include "camera/remotewindow/formremote.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/remotewindow/windowrules.h"
#include "common/langfile.h"
#include "common/radiogroup.h"
#include "platform/inifile.h"
#include "tests/camera/remotewindow/formremotetest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace vimago;
using namespace vimago::test;

TEST(RemoteWindowRules, BatteryTextsAndBar)
{
    // Source codes 1 to 5 each have their own name, while 0, 6 and 255 all fall back to a dash.
    const std::pair<uint8_t, const char*> sources[] = {{0, "-"}, {1, "AC"}, {2, "Litium"}, {3, "NiMH"},
                                                       {4, "NiCD"}, {5, "AlMN"}, {6, "-"}, {255, "-"}};
    for (const auto& [source, text] : sources)
        EXPECT_EQ(batterySourceText(source), QLatin1String(text)) << int(source);
    // The bar position does not follow the level in order: level 1 gives 5, 2 gives 3 and 3 gives
    // 2, while 0 and 4 both give 1.
    const std::pair<uint8_t, int> levels[] = {{0, 1}, {1, 5}, {2, 3}, {3, 2}, {4, 1}};
    for (const auto& [level, bar] : levels)
        EXPECT_EQ(batteryBarPosition(level), bar) << int(level);
}

TEST(RemoteWindowRules, CameraEventBoxesAndLogLines)
{
    struct Case {
        EventCallbackType event;
        bool box;
        const char* caption;
        const char* text;
    };
    // Severity 1 gives no box whatever the code. Severity 2 gets the warning caption and 3 the
    // shutdown caption, while 0 still gets a box but with an empty caption. Codes 0 and 14 have no
    // text, which leaves only the "Camera event-" prefix.
    const Case cases[] = {
        {{1, 11}, false, "", ""},
        {{1, 5}, false, "", ""},
        {{2, 1}, true, "Camera warning event", "Camera event-Battery level normal"},
        {{2, 8}, true, "Camera warning event", "Camera event-Camera connection disappeared"},
        {{3, 9}, true, "Camera shutdown event", "Camera event-Unrecoverable error"},
        {{3, 12}, true, "Camera shutdown event", "Camera event-Capture error"},
        {{3, 13}, true, "Camera shutdown event", "Camera event-Shutdown reason not known"},
        {{2, 0}, true, "Camera warning event", "Camera event-"},
        {{2, 14}, true, "Camera warning event", "Camera event-"},
        {{0, 3}, true, "", "Camera event-Battery level safety low"},
    };
    for (const Case& c : cases) {
        const auto box = cameraEventMessage(c.event);
        // ASSERT ends the test when a box is missing, so the optional is never dereferenced while
        // empty.
        ASSERT_EQ(box.has_value(), c.box) << int(c.event.Severity) << "/" << int(c.event.EventCode);
        if (!box)
            continue;
        EXPECT_EQ(box->caption, QLatin1String(c.caption));
        EXPECT_EQ(box->text, QLatin1String(c.text));
        // Every box in these cases carries the same flags, 48, and a zero spare field, whatever
        // the severity.
        EXPECT_EQ(box->flags, 48);
        EXPECT_EQ(box->spare, 0);
    }
    // These are the codes that the box cases above do not reach.
    const QStringList texts = {cameraEventCodeText(4), cameraEventCodeText(5), cameraEventCodeText(6),
                               cameraEventCodeText(7), cameraEventCodeText(10), cameraEventCodeText(11)};
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Battery level LB"), QStringLiteral("Dial changed"),
                                  QStringLiteral("CF gate opened"), QStringLiteral("Battery cover opened"),
                                  QStringLiteral("Unknown command received"),
                                  QStringLiteral("Remote parameter changed")}));

    const QDateTime at(QDate(2026, 12, 15), QTime(9, 5, 7));
    // The log line runs its fields together with no separators. The time uses two zero-padded
    // digits each for year, month, day, hour, minute and second, so 2026-12-15 09:05:07 becomes
    // 261215090507.
    EXPECT_EQ(cameraEventLogLine({3, 13}, at), QStringLiteral("Callback Severity=3Event =13Time = 261215090507"));
    EXPECT_EQ(logTimeStamp(at), QStringLiteral("261215090507"));
    // 2250 gives "2.25", so the argument is divided by 1000 and trailing zeros are dropped; 0
    // gives a bare "0" with no point.
    EXPECT_EQ(secondsText(2250), QStringLiteral("2.25"));
    EXPECT_EQ(secondsText(0), QStringLiteral("0"));
}

TEST(RemoteWindowRules, OnlyAPictureReadyForTransferIsCounted)
{
    struct Case {
        RemoteEventCallbackType event;
        uint16_t dataReady;
        bool counted;
    };
    // Only the image-ready event counts. With it, 0x0202 and 0x0200 count while 0x0102 and 0x0002
    // do not, so in these cases the high byte decides. Movie-ready and release-complete do not
    // count even with 0x0202.
    for (const Case c : {Case{RemoteEventCallbackReleaseImageReady, 0x0202, true},
                         Case{RemoteEventCallbackReleaseImageReady, 0x0200, true},
                         Case{RemoteEventCallbackReleaseImageReady, 0x0102, false},
                         Case{RemoteEventCallbackReleaseImageReady, 0x0002, false},
                         Case{RemoteEventCallbackReleaseMovieReady, 0x0202, false},
                         Case{RemoteEventCallbackReleaseComplete, 0x0202, false}}) {
        AdditionNotifyRemoteEventType data;
        data.DataReady = c.dataReady;
        EXPECT_EQ(announcesPicture(c.event, data), c.counted) << int(c.event) << " " << c.dataReady;
    }
}

TEST(RemoteWindowRules, DownloadReplacesTheTargetOnlyWhenComplete)
{
    // The test's own program folder, in which the download target is expected to lie.
    ProgramFolder folder;
    const QString target = downloadTargetPath();
    EXPECT_EQ(target, folder.file(QStringLiteral("G7.jpg")));
    // The picture is written to a separate part file, so the target changes only when
    // replaceWithDownload moves the part over it.
    const QString part = downloadPartPath(target);
    EXPECT_NE(part, target);
    writeFile(target, "old");
    writeFile(part, "new picture");
    // Starting at -1 shows that a successful replace writes 0 itself.
    int error = -1;
    ASSERT_TRUE(replaceWithDownload(part, target, &error)) << error;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(readFile(target), QByteArray("new picture"));
    EXPECT_FALSE(QFile::exists(part));

    // Nothing to put in its place: the target stays as it was, with the system's reason.
    EXPECT_FALSE(replaceWithDownload(part, target, &error));
    // The first replace consumed the part file, so the move fails with the system's ENOENT.
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(readFile(target), QByteArray("new picture"));
}

TEST(RemoteWindowRules, ProbeProgressText)
{
    // The text is in the default language, Polish, with the percentage inserted as a plain number.
    EXPECT_EQ(probeProgressText(40), QStringLiteral("Pobiera ustawienia aparatu. 40 procent ukończono"));
}

// In each of the four language files, both window sections must hold at least three keys, and
// every key must begin with its section name. A key of three dot-separated parts must name a child
// object of that window, so renaming a widget without updating the files fails this test.
TEST_F(RemoteWindow, LanguageFilesNameTheComponentsOfBothWindows)
{
    startWindow();
    TFormSelectCamera select;
    for (const char* name : {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"}) {
        const IniDocument doc = IniDocument::load(sourceDataFile(QLatin1String(name)));
        for (const auto& [section, window] : {std::pair<QString, QWidget*>{QStringLiteral("FormRemote"), form.get()},
                                              {QStringLiteral("FormSelectCamera"), &select}}) {
            const QStringList keys = doc.keys(section);
            EXPECT_GE(keys.size(), 3) << name;
            for (const QString& key : keys) {
                const QStringList parts = key.split(QLatin1Char('.'));
                EXPECT_EQ(parts[0], section) << name << " " << key.toStdString();
                if (parts.size() == 3) {
                    // parts[1] is looked up by object name with findChild, which searches all
                    // descendants.
                    EXPECT_TRUE(window->findChild<QObject*>(parts[1])) << name << " " << key.toStdString();
                }
            }
        }
    }
    const IniDocument dutch = IniDocument::load(sourceDataFile(QStringLiteral("Dutch.ini")));
    const LanguageFile file(QStringLiteral("Dutch.ini"), dutch);
    // The Dutch texts reach captions, tab texts, combo items, radio-group items and tooltips; the
    // checks below pick one of each.
    ApplyFormTexts(form.get(), file);
    ApplyFormTexts(&select, file);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Afstandsbediening"));
    EXPECT_EQ(form->PageControl->tabText(1), QStringLiteral("&Parameters"));
    EXPECT_EQ(form->ButtonTakePic->text(), QStringLiteral("&Foto maken"));
    EXPECT_EQ(form->ComboBoxViewfinderThread->itemText(0), QStringLiteral("Veilige weergave"));
    EXPECT_EQ(form->rgViewfinderThread->item(1), QStringLiteral("Modus 2"));
    // The radio group's tooltip keeps a line break from the file.
    EXPECT_TRUE(form->rgViewfinderThread->toolTip().contains(QLatin1Char('\n')));
    EXPECT_EQ(select.windowTitle(), QStringLiteral("Camera kiezen"));
    EXPECT_EQ(select.LabelSelectCamera->text(), QStringLiteral("Kies de camera om mee te verbinden:"));
}
