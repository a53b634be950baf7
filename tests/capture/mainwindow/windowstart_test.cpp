/*
 * Tests the start-up checks of the capture program's main window against the settings file in a
 * temporary program folder: the colour-depth warning and the depth it stores, the mapping of
 * screen depths to bits per pixel, the studio-address prompt with its 119-character cap, the
 * language menu's visible items, and the blank photo. Prompts go through a recording message
 * service, and answers queued in the recorder reply to them in order.
 */
#include "capture/datamodule/settingsfile.h"
#include "capture/mainwindow/windowstart.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace vimago;

namespace {

class WindowStart : public ::testing::Test {
protected:
    void SetUp() override { settings.SetIniFileName(); }
    // Reads the value back from the file on disk rather than from the settings object, so each
    // check proves the value was written. A missing key reads as "(absent)".
    QString stored(const char* key) const
    {
        return IniDocument::load(folder.file("vimago.ini"))
            .value(QStringLiteral("Ustawienia"), QLatin1String(key))
            .value_or(QStringLiteral("(absent)"));
    }

    test::ProgramFolder folder;
    TMainSettings settings;
    RecordingMessages recorder;
    // Declared after the recorder, so it is built after it and destroyed before it.
    ScopedMessageService service{&recorder};
};

TEST_F(WindowStart, ColorDepthWarnsOncePerChangeToBelow32Bits)
{
    struct Step {
        int depth;
        bool warns;
        const char* storedAfter;
    };
    // A missing key is written "0" first, so any depth counts as a change.
    const Step steps[] = {
        {16, true, "16"}, {16, false, "16"}, {32, false, "32"}, {24, true, "24"}, {32, false, "32"},
    };
    // Each step compares against the depth the previous step stored. For example, 16 after 16 is
    // no change, 32 never warns, and 24 after a stored 32 warns again.
    for (const Step& step : steps) {
        EXPECT_EQ(ColorDepthNeedsWarning(settings, step.depth), step.warns) << step.depth;
        EXPECT_EQ(stored("ColorDepth"), QLatin1String(step.storedAfter));
    }
}

TEST_F(WindowStart, TrueColourScreensCountAs32BitsPerPixel)
{
    // Depths 24 and 32 both count as 32 bits; any other depth maps to itself, so 30 stays 30.
    const std::pair<int, int> depths[] = {{24, 32}, {32, 32}, {30, 30}, {16, 16}, {8, 8}};
    for (const auto& [depth, bits] : depths)
        EXPECT_EQ(BitsPerPixelOfDepth(depth), bits) << depth;
}

TEST_F(WindowStart, StudioAddressIsAskedForUntilOneIsGiven)
{
    // The first answer cancels the prompt; the second has 150 characters, which is more than the
    // 119 kept.
    recorder.inputs = {std::nullopt, QString(150, QLatin1Char('a'))};
    EXPECT_EQ(AskStudioAddress(settings), QString());
    EXPECT_EQ(stored("DaneTeleAdresowe"), QString());
    ASSERT_EQ(recorder.prompts.size(), 1);
    EXPECT_EQ(recorder.prompts.first(),
              QString::fromUtf8("Wprowadź dane teleadresowe Zakładu Fotogr. Dane będzie można "
                                "zmienić w dowolnym momencie na formatce ustawień. Maksymalna "
                                "długość tekstu to 119 znaków"));

    // Cancelled, so asked again; a long answer keeps its first 119 characters.
    EXPECT_EQ(AskStudioAddress(settings), QString(119, QLatin1Char('a')));
    EXPECT_EQ(stored("DaneTeleAdresowe"), QString(119, QLatin1Char('a')));
    EXPECT_EQ(settings.StudioAddress.size(), 119);

    // Stored now: no more questions.
    EXPECT_EQ(AskStudioAddress(settings), QString(119, QLatin1Char('a')));
    EXPECT_EQ(recorder.prompts.size(), 2);
}

TEST(LanguageMenu, ItemsShowForTheFileInUseAndTheMarkersOfLangs)
{
    struct Row {
        const char* file;
        const char* langs;
        LanguageMenuState state;  // polish, french, english, dutch, button
    };
    // The file in use shows its own item even without a marker. Lowercase markers such as "_pl_fr"
    // count for nothing, and in every row the button follows the English item.
    const Row rows[] = {
        {"", "", {false, false, false, false, false}},
        {"Polish.ini", "", {true, false, false, false, false}},
        {"", "_PL_EN", {true, false, true, false, true}},
        {"French.ini", "_NL", {false, true, false, true, false}},
        {"Dutch.ini", "_PL_FR_EN_NL", {true, true, true, true, true}},
        {"English.ini", "_pl_fr", {false, false, true, false, true}},
    };
    for (const Row& row : rows) {
        const LanguageMenuState s = LanguageMenu(QLatin1String(row.file), QLatin1String(row.langs));
        SCOPED_TRACE(std::string(row.file) + " / " + row.langs);
        EXPECT_EQ(s.polish, row.state.polish);
        EXPECT_EQ(s.french, row.state.french);
        EXPECT_EQ(s.english, row.state.english);
        EXPECT_EQ(s.dutch, row.state.dutch);
        EXPECT_EQ(s.button, row.state.button);
    }
}

TEST(BlankPhoto, IsAWhite24BitPicture)
{
    // Format_BGR888 is 24 bits per pixel, and the centre pixel stands for the fill.
    const QImage blank = BlankPhoto(1200, 1600);
    EXPECT_EQ(blank.size(), QSize(1200, 1600));
    EXPECT_EQ(blank.format(), QImage::Format_BGR888);
    EXPECT_EQ(blank.pixelColor(600, 800), QColor(Qt::white));
}

}  // namespace
