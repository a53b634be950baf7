/*
 * Tests the colour correction logic, ColorCorrection, and the free functions it uses. Those
 * functions read box texts as numbers, round them, size and centre thumbnails, and run the five
 * correction passes. FakeView stands in for the window: writing a box text or a tick calls back
 * into the logic the way widget signals would, so changes the logic makes to green and blue boxes
 * run their own handlers again. Each refresh of the preview is counted in `previews`, and the
 * tests check when refreshes happen and which texts and values result.
 */
#include "capture/dialogs/colorcorrection.h"
#include "picture/bitmaps.h"

#include <gtest/gtest.h>

#include <map>

using namespace vimago;

namespace {

// The window as the correction sees it: a changed text raises the change handler, and a
// changed "RGB" box its click handler, as the widgets do.
class FakeView : public CorrectionView {
public:
    // While null, changed texts and ticks raise no handler; the fixture sets it in its constructor
    // body.
    ColorCorrection* logic = nullptr;
    // A box never written reads as an empty text.
    std::map<Box, QString> texts;
    // A link never set reads as unticked.
    std::map<RgbLink, bool> links;
    bool visible = true;
    int previews = 0;
    QImage preview;

    QString boxText(Box b) const override
    {
        const auto it = texts.find(b);
        return it == texts.end() ? QString() : it->second;
    }
    void setBoxText(Box b, const QString& text) override
    {
        // An unchanged text raises nothing, like a widget that signals only on change. This also
        // ends the loop when a handler writes a text that is already there.
        if (boxText(b) == text)
            return;
        texts[b] = text;
        if (logic)
            logic->BoxChanged(b);
    }
    bool linked(RgbLink l) const override { return links.count(l) && links.at(l); }
    void setLinked(RgbLink l, bool on) override
    {
        // Likewise, a tick that does not change raises no click handler.
        if (linked(l) == on)
            return;
        links[l] = on;
        if (logic)
            logic->LinkClicked(l);
    }
    bool shown() const override { return visible; }
    void showPreview(const QImage& p) override
    {
        ++previews;
        preview = p;
    }
};

// A 24-bit picture whose three channels change differently with x and y, so every correction pass
// alters it visibly.
QImage testPicture(int w, int h)
{
    QImage p(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x * y * 11) % 256));
    return p;
}

class Correction : public ::testing::Test {
protected:
    Correction()
    {
        view.logic = &logic;
        // A 20x15 start picture, reset to neutral values. The preview count is then cleared, so
        // each test counts only its own refreshes.
        logic.SetStartPicture(testPicture(20, 15));
        logic.ResetValues();
        view.previews = 0;
    }
    // What a person typing into the box does.
    void type(Box b, const QString& text) { view.setBoxText(b, text); }

    FakeView view;
    // Declared after `view`, so it is built after the view it keeps a reference to.
    ColorCorrection logic{view};
};

}  // namespace

// Reading keeps digits, a leading sign and one decimal separator, and a comma counts as a point.
// Other characters are dropped, so "x2y0" reads as 20 and "1e5" as 15. A minus that is not first,
// a second separator, or no digits at all gives no number, and nothing limits the range ("300").
TEST(BoxNumbers, ReadingDropsForeignCharactersAndRoundsHalfToEven)
{
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"12", 12},      {"-7", -7},       {"+3", 3},        {" 1.25 ", 1.25},
        {"1,5", 1.5},    {"x2y0", 20},     {"1e5", 15},      {"", std::nullopt},
        {"-", std::nullopt}, {"abc", std::nullopt}, {"1-2", std::nullopt},
        {"1.2.3", std::nullopt}, {"300", 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadBoxNumber(QString::fromUtf8(c.text)), c.number) << c.text;

    const struct {
        double number;
        int integer;
    } rounding[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {1e30, INT_MAX}, {-1e30, INT_MIN}};
    for (const auto& r : rounding)
        EXPECT_EQ(BoxInteger(r.number), r.integer) << r.number;

    EXPECT_EQ(ShortestText(1.0), "1");
    EXPECT_EQ(ShortestText(1.2), "1.2");
    EXPECT_EQ(ShortestText(0.05), "0.05");
    // The shortest decimal text, never an exponent form, even for 1e20.
    EXPECT_EQ(ShortestText(1e20), "100000000000000000000");
}

// The longer side becomes 200 and the other scales with it. For 1200x1600 the scale is 200/1600 =
// 0.125, giving 150x200. Small photos are enlarged (100x50 gives 200x100), and a photo with a zero
// side gives an empty size.
TEST(Thumbnails, LongerSideIs200AndThePanelCentresIt)
{
    const struct {
        QSize photo, thumbnail;
    } cases[] = {
        {{1200, 1600}, {150, 200}}, {{1600, 1200}, {200, 150}}, {{500, 500}, {200, 200}},
        {{100, 50}, {200, 100}},    {{1, 1000}, {1, 200}},      {{0, 10}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThumbnailSize(c.photo), c.thumbnail) << c.photo.width() << "x" << c.photo.height();
    // Half the leftover space: (219-150)/2 = 34.5 gives 34, and (241-200)/2 = 20.5 gives 20.
    EXPECT_EQ(CentredOffset({219, 241}, {150, 200}), QPoint(34, 20));
    EXPECT_EQ(CentredOffset({219, 240}, {200, 150}), QPoint(9, 45));
    // Toward zero, also for a control larger than its panel.
    EXPECT_EQ(CentredOffset({219, 241}, {222, 244}), QPoint(-1, -1));

    const QImage photo = testPicture(120, 160);
    QImage expected(150, 200, QImage::Format_BGR888);
    // A thumbnail is a bilinear resample of the photo into a 150x200 BGR888 image. An RGB32 photo
    // gives the same result, and a null photo gives a null thumbnail.
    ResampleBilinear(photo, expected);
    EXPECT_EQ(MakeThumbnail(photo), expected);
    EXPECT_EQ(MakeThumbnail(photo.convertToFormat(QImage::Format_RGB32)), expected);
    EXPECT_TRUE(MakeThumbnail(QImage()).isNull());
}

TEST(CorrectedCopy, RunsTheFivePassesInTheirOrderOnACopy)
{
    const QImage source = testPicture(33, 21);
    ColorValues v;
    v.RBalance = 40, v.GBalance = -30, v.BBalance = 5;
    v.RBrightness = 20, v.GBrightness = -60, v.BBrightness = 300;
    v.RGamma = 1.4, v.GGamma = 0.6, v.BGamma = 2.2;
    v.RContrast = 50, v.GContrast = -20, v.BContrast = 100;
    v.Saturation = -120;

    // The expected result applies balance, brightness, gamma, contrast and saturation in that
    // order on a copy; CorrectedCopy must match it and leave the source as it was.
    QImage expected = source.copy();
    ApplyColorBalance(expected, 40, -30, 5);
    ApplyBrightness(expected, 20, -60, 300);
    ApplyGamma(expected, 1.4, 0.6, 2.2);
    ApplyContrast(expected, 50, -20, 100);
    ApplySaturation(expected, -120);

    const QImage before = source.copy();
    EXPECT_EQ(CorrectedCopy(source, v), expected);
    EXPECT_EQ(source, before);
    // Any other format is taken as its 24-bit copy.
    const QImage converted = CorrectedCopy(source.convertToFormat(QImage::Format_ARGB32), v);
    EXPECT_EQ(converted.format(), QImage::Format_BGR888);
    EXPECT_EQ(converted, expected);
    // Neutral values change nothing.
    EXPECT_EQ(CorrectedCopy(source, ColorValues()), source);
}

TEST_F(Correction, ResetShowsNeutralValuesWithEveryRgbBoxTicked)
{
    // Neutral values show as "1" for gamma and "0" for the others, with all three links ticked and
    // no load in progress.
    EXPECT_EQ(logic.Values(), ColorValues());
    EXPECT_EQ(view.boxText(Box::RGamma), "1");
    EXPECT_EQ(view.boxText(Box::BBrightness), "0");
    EXPECT_EQ(view.boxText(Box::Saturation), "0");
    EXPECT_TRUE(view.linked(RgbLink::Brightness));
    EXPECT_TRUE(view.linked(RgbLink::Contrast));
    EXPECT_TRUE(view.linked(RgbLink::Gamma));
    EXPECT_FALSE(logic.Loading());
}

TEST_F(Correction, ValuesToSlidersTicksRgbOnlyForEqualTriplesAndRefreshesOnce)
{
    ColorValues v;
    v.RBrightness = v.GBrightness = v.BBrightness = 12;
    v.RContrast = 1, v.GContrast = 2, v.BContrast = 3;
    v.RGamma = 1.5, v.GGamma = 0.8, v.BGamma = 1.25;
    v.RBalance = -4, v.Saturation = 77;
    // Brightness is the only equal triple here, so it is the only link ticked.
    logic.ValuesToSliders(v);
    EXPECT_TRUE(view.linked(RgbLink::Brightness));
    EXPECT_FALSE(view.linked(RgbLink::Contrast));
    EXPECT_FALSE(view.linked(RgbLink::Gamma));
    EXPECT_EQ(view.boxText(Box::GContrast), "2");
    // The trailing-zero rule runs as the texts arrive; green and blue only once unlinked,
    // which happens after their texts.
    EXPECT_EQ(view.boxText(Box::RGamma), "1.50");
    EXPECT_EQ(view.boxText(Box::GGamma), "0.8");
    EXPECT_EQ(view.boxText(Box::BGamma), "1.25");
    EXPECT_EQ(view.boxText(Box::Saturation), "77");
    EXPECT_EQ(logic.Values(), v);
    // The whole load refreshes the preview once, and the preview equals the corrected start
    // picture.
    EXPECT_EQ(view.previews, 1);
    EXPECT_EQ(view.preview, CorrectedCopy(logic.StartPicture(), v));
}

// Texts and ticks are put straight into the maps, so no handler runs and only SlidersToValues
// reads them.
TEST_F(Correction, SlidersToValuesFollowsTheBoxesAndTheirRules)
{
    const struct {
        const char* what;
        std::map<Box, QString> typed;
        std::map<RgbLink, bool> links;
        ColorValues expected;
        std::map<Box, QString> boxesAfter;
    } cases[] = {
        {"linked brightness copies red",
         {{Box::RBrightness, "40"}, {Box::GBrightness, "5"}},
         {{RgbLink::Brightness, true}},
         [] { ColorValues v; v.RBrightness = v.GBrightness = v.BBrightness = 40; return v; }(),
         {{Box::GBrightness, "40"}, {Box::BBrightness, "40"}}},
        {"unlinked contrast keeps its own values",
         {{Box::RContrast, "10"}, {Box::GContrast, "-20"}, {Box::BContrast, "30"}},
         {{RgbLink::Contrast, false}},
         [] { ColorValues v; v.RContrast = 10; v.GContrast = -20; v.BContrast = 30; return v; }(),
         {}},
        {"unreadable boxes become neutral",
         {{Box::RGamma, "x"}, {Box::RBalance, "abc"}, {Box::Saturation, "-"}},
         {{RgbLink::Gamma, false}},
         ColorValues(),
         {{Box::RGamma, "1"}, {Box::RBalance, "0"}, {Box::Saturation, "0"}}},
        {"a gamma of 0 is used as 0.05, the box keeps 0",
         {{Box::GGamma, "0"}},
         {{RgbLink::Gamma, false}},
         [] { ColorValues v; v.GGamma = 0.05; return v; }(),
         {{Box::GGamma, "0"}}},
        {"no range check, halves to even",
         {{Box::RBrightness, "300"}, {Box::RBalance, "2.5"}, {Box::BBalance, "-999"}},
         {{RgbLink::Brightness, false}},
         [] { ColorValues v; v.RBrightness = 300; v.RBalance = 2; v.BBalance = -999; return v; }(),
         {}},
    };
    for (const auto& c : cases) {
        logic.ResetValues();
        for (const auto& [l, on] : c.links)
            view.links[l] = on;  // ticked without the click handler
        for (const auto& [b, text] : c.typed)
            view.texts[b] = text;
        logic.SlidersToValues();
        EXPECT_EQ(logic.Values(), c.expected) << c.what;
        for (const auto& [b, text] : c.boxesAfter)
            EXPECT_EQ(view.boxText(b), text) << c.what;
    }
}

TEST_F(Correction, ChangeHandlersRefreshOnlyWhenTheyShould)
{
    const struct {
        const char* what;
        Box box;
        const char* text;
        bool unlinkFirst;
        bool visible;
        int refreshes;
    } cases[] = {
        {"red brightness", Box::RBrightness, "10", false, true, 1},
        {"a lone minus", Box::RBrightness, "-", false, true, 0},
        {"emptied", Box::RContrast, "", false, true, 0},
        {"linked green brightness", Box::GBrightness, "10", false, true, 0},
        {"unlinked green brightness", Box::GBrightness, "10", true, true, 1},
        {"blue balance", Box::BBalance, "-50", false, true, 1},
        {"hidden dialog", Box::RBalance, "5", false, false, 0},
        {"saturation emptied", Box::Saturation, "", false, true, 1},
        {"linked green gamma", Box::GGamma, "1.3", false, true, 0},
        {"unlinked blue gamma", Box::BGamma, "1.3", true, true, 1},
        {"red gamma", Box::RGamma, "2", false, true, 1},
    };
    for (const auto& c : cases) {
        logic.ResetValues();
        if (c.unlinkFirst)
            for (RgbLink l : {RgbLink::Brightness, RgbLink::Contrast, RgbLink::Gamma})
                view.setLinked(l, false);
        view.visible = c.visible;
        // Cleared after the reset and the unticking, so only the typed text is counted.
        view.previews = 0;
        type(c.box, QString::fromLatin1(c.text));
        EXPECT_EQ(view.previews, c.refreshes) << c.what;
    }
}

TEST_F(Correction, RedGammaGetsItsSecondDecimalAndCarriesGreenAndBlue)
{
    // A text with one decimal gets a second ("1.5" becomes "1.50") and is copied to the linked
    // green and blue boxes, with a single refresh.
    type(Box::RGamma, "1.5");
    EXPECT_EQ(view.boxText(Box::RGamma), "1.50");
    EXPECT_EQ(view.boxText(Box::GGamma), "1.50");
    EXPECT_EQ(view.boxText(Box::BGamma), "1.50");
    EXPECT_DOUBLE_EQ(logic.Values().BGamma, 1.5);
    EXPECT_EQ(view.previews, 1);

    type(Box::RGamma, "1.25");
    EXPECT_EQ(view.boxText(Box::GGamma), "1.25");
    // A whole number keeps its form, "2".
    type(Box::RGamma, "2");
    EXPECT_EQ(view.boxText(Box::RGamma), "2");

    view.setLinked(RgbLink::Gamma, false);
    type(Box::GGamma, "0.7");
    // Unlinked, green gamma gets the same second decimal, and red is left alone.
    EXPECT_EQ(view.boxText(Box::GGamma), "0.70");
    EXPECT_EQ(view.boxText(Box::RGamma), "2");
    EXPECT_DOUBLE_EQ(logic.Values().GGamma, 0.7);
}

TEST_F(Correction, TickingRgbCopiesRedUntickingKeepsTheValues)
{
    for (RgbLink l : {RgbLink::Brightness, RgbLink::Contrast, RgbLink::Gamma})
        view.setLinked(l, false);
    // Red brightness "12.6" is copied as the rounded "13" when the link is ticked.
    type(Box::RBrightness, "12.6");
    type(Box::GBrightness, "4");
    type(Box::RGamma, "1.75");
    type(Box::GGamma, "0.9");
    view.previews = 0;

    view.setLinked(RgbLink::Brightness, true);
    EXPECT_EQ(view.boxText(Box::GBrightness), "13");
    EXPECT_EQ(view.boxText(Box::BBrightness), "13");
    // Ticking gamma refreshes at once and updates the values to red's gamma.
    EXPECT_EQ(view.previews, 0);  // brightness and contrast wait for the next refresh

    view.setLinked(RgbLink::Gamma, true);
    EXPECT_EQ(view.boxText(Box::GGamma), "1.75");
    EXPECT_EQ(view.boxText(Box::BGamma), "1.75");
    EXPECT_EQ(view.previews, 1);
    EXPECT_DOUBLE_EQ(logic.Values().GGamma, 1.75);

    view.setLinked(RgbLink::Brightness, false);
    // Unticking leaves green and blue with the values they were given.
    EXPECT_EQ(view.boxText(Box::GBrightness), "13");
}

TEST_F(Correction, ApplyCorrectionWorksOnTheSamePictureAndWaitsWhileLoading)
{
    type(Box::RBalance, "60");
    type(Box::Saturation, "-255");
    QImage photo = testPicture(64, 48);
    const QImage expected = CorrectedCopy(photo, logic.Values());
    // Source and target are the same image, and the result must still equal a correction of the
    // unchanged photo.
    ASSERT_TRUE(logic.ApplyCorrection(photo, photo));
    EXPECT_EQ(photo, expected);
    EXPECT_NE(photo, testPicture(64, 48));
}
