/*
 * Checks the main window's camera decision rules on literal inputs, with no camera involved. Model
 * names become three flags, drawn from three written lists and a 4000D list that is read only when
 * needed. A start step is retried through injected attempt, pause and done callbacks. Lens presses
 * map to drive steps by thirds of the button, aperture moves push the light slider the other way,
 * and a face rectangle in thousandths of the view becomes a frame in the printout's proportion.
 */
#include "capture/mainwindow/camerarules.h"

#include "camera/binding/camerrors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace vimago {
namespace {

// The three lists handed to every case; the second holds two names in one string.
const char* const k1100 = "Canon EOS 1100D";
const char* const k600 = "Canon EOS 600D Canon EOS 700D";
const char* const k100 = "Canon EOS 100D";

// One classification: the model name, the text the 4000D list reader returns, and the expected
// flags in CameraModelKind's order.
struct ModelCase {
    const char* model;
    const char* type4000DList;
    CameraModelKind kind;
};

TEST(CameraModelRules, NewerBodiesM50And4000DTypes)
{
    const std::vector<ModelCase> cases = {
        {"Canon EOS 1100D", "", {true, false, false}},
        {"Canon EOS 600D", "", {true, false, false}},
        {"Canon EOS 100D", "", {true, false, false}},
        {"Canon EOS 700D", "", {true, false, false}},
        {"Canon EOS Rebel T5i 700D", "", {true, false, false}},
        {"Canon EOS 750D", "", {true, false, false}},
        {"Canon EOS 200D", "", {true, false, false}},
        {"Canon EOS M50", "", {true, true, false}},
        {"Canon EOS 4000D", "", {true, false, true}},
        {"Canon EOS 2000D", "", {true, false, true}},
        {"Canon EOS 400D DIGITAL", "", {false, false, false}},
        {"Canon EOS 5D Mark II", "", {false, false, false}},
        // Only the 4000D list makes a body a 4000D type; it does not make it newer.
        {"Canon EOS 250D", "Canon EOS 250D, Canon EOS 90D", {false, false, true}},
        {"Canon EOS 90D", "Canon EOS 250D, Canon EOS 90D", {false, false, true}},
        {"Canon EOS 90D", "", {false, false, false}},
        // Names are compared as they are written.
        {"canon eos 1100d", "", {false, false, false}},
        // An empty name is in no list.
        {"", "Canon EOS 250D", {false, false, false}},
    };
    for (const ModelCase& c : cases) {
        // Built anew for each case because the reader lambda captures c by reference and must
        // return that case's list text.
        const CameraModelLists lists{QString::fromLatin1(k1100), QString::fromLatin1(k600),
                                     QString::fromLatin1(k100),
                                     [&] { return QString::fromLatin1(c.type4000DList); }};
        EXPECT_EQ(ClassifyCameraModel(QString::fromLatin1(c.model), lists), c.kind) << c.model;
    }
}

TEST(CameraModelRules, The4000DListIsReadOnlyWhenTheNameLeavesItOpen)
{
    int reads = 0;
    // Every list is empty and the reader counts its calls, so the test sees whether classification
    // consults the 4000D list at all.
    const CameraModelLists lists{QString(), QString(), QString(), [&] {
                                     ++reads;
                                     return QString();
                                 }};
    // The 4000D and 2000D names settle the 4000D flag on their own, so the reader is not called
    // for either.
    ClassifyCameraModel(QStringLiteral("Canon EOS 4000D"), lists);
    ClassifyCameraModel(QStringLiteral("Canon EOS 2000D"), lists);
    EXPECT_EQ(reads, 0);
    // With empty lists the 1100D is not settled by its name, and its classification reads the list
    // exactly once.
    ClassifyCameraModel(QStringLiteral("Canon EOS 1100D"), lists);
    EXPECT_EQ(reads, 1);
}

// One attempt's outcome: 'o' succeeds, 'b' answers busy, 'e' fails otherwise.
struct RetryCase {
    // One character is consumed per attempt, in order; characters after the step has raised or
    // succeeded are never read.
    const char* outcomes;
    int attempts;
    int pauses;
    bool raises;
};

TEST(StartStepRetry, BusyAnswersArePausedAndRetriedFourTimesAtMost)
{
    // A busy answer earns a 1000 ms pause and another attempt, up to four attempts; the fourth
    // busy answer is paused for and then raised, so "bbbbo" never reaches its success. Any other
    // error ends the step at once, even after a busy one, as "beo" shows with two attempts and one
    // pause.
    const std::vector<RetryCase> cases = {
        {"o", 1, 0, false},
        {"bbo", 3, 2, false},
        {"bbbo", 4, 3, false},
        {"bbbb", 4, 4, true},
        {"bbbbo", 4, 4, true},
        {"e", 1, 0, true},
        {"beo", 2, 1, true},
    };
    for (const RetryCase& c : cases) {
        int attempts = 0;
        std::vector<int> pauses;
        int done = 0;
        QString raised;
        try {
            // The pause stub runs next at once, so the whole chain of attempts completes inside
            // this call and a failure propagates out of it.
            RunStartStep(
                [&](const std::function<void(std::exception_ptr)>& ended) {
                    // attempts counts the calls and indexes the next outcome; the stub answers
                    // through ended rather than by throwing.
                    const char outcome = c.outcomes[attempts++];
                    if (outcome == 'b')
                        ended(std::make_exception_ptr(ECamException(QStringLiteral(
                            "EdsSetPropertyData, kEdsPropID_Evf_Mode errorcode 0x00000081, Device busy"))));
                    else if (outcome == 'e')
                        ended(std::make_exception_ptr(
                            std::runtime_error("EdsSendCommand errorcode 0x00000002, Internal error")));
                    else
                        ended(nullptr);
                },
                [&](int ms, const std::function<void()>& next) {
                    pauses.push_back(ms);
                    next();
                },
                [&] { ++done; });
        } catch (const ECamException& e) {
            // Only ECamException is caught, so the plain runtime_error of an 'e' outcome has to
            // come out wrapped in one for raised to be set.
            raised = e.message();
        }
        EXPECT_EQ(attempts, c.attempts) << c.outcomes;
        EXPECT_EQ(int(pauses.size()), c.pauses) << c.outcomes;
        for (int ms : pauses)
            EXPECT_EQ(ms, 1000);
        EXPECT_EQ(!raised.isEmpty(), c.raises) << c.outcomes;
        EXPECT_EQ(done, c.raises ? 0 : 1) << c.outcomes;
        if (c.raises) {
            // Busy and other errors alike keep their text, so the raised message still carries the
            // camera's error code.
            EXPECT_TRUE(raised.contains(QLatin1String("errorcode 0x"))) << c.outcomes;
        }
    }
}

TEST(LensButtons, ThirdsFromTheLeft)
{
    // farther picks the steps 4 to 6 over 3 to 1; x is measured from the button's left edge.
    struct Case {
        bool farther;
        int x;
        int step;
    };
    // A button 90 pixels wide: thirds end at 30 and 60.
    const std::vector<Case> cases = {
        {false, 0, 3}, {false, 22, 3}, {false, 29, 3}, {false, 30, 2}, {false, 59, 2},
        {false, 60, 1}, {false, 89, 1}, {true, 0, 4},   {true, 22, 4},  {true, 30, 5},
        {true, 60, 6},  {true, 89, 6},
    };
    // Nearer steps run 3, 2, 1 from left to right and farther ones 4, 5, 6; a point on a boundary,
    // like x = 30, already belongs to the next third.
    for (const Case& c : cases)
        EXPECT_EQ(LensDriveStep(c.farther, c.x, 90), c.step) << c.farther << " " << c.x;
    // A width that does not divide: 100 / 3 = 33.3 and 100 / 1.5 = 66.7.
    EXPECT_EQ(LensDriveStep(true, 33, 100), 4);
    // 33 lies below 33.3 and stays in the first third while 34 moves to the second; 66 and 67 fall
    // either side of 66.7 the same way.
    EXPECT_EQ(LensDriveStep(true, 34, 100), 5);
    EXPECT_EQ(LensDriveStep(true, 66, 100), 5);
    EXPECT_EQ(LensDriveStep(true, 67, 100), 6);
}

TEST(ExposureSliders, ApertureRangeAndTheLightMovingTheOtherWay)
{
    // Without the LED device the range stays 18 to 26 whatever the shift; with it the range moves
    // by the shift, to 15..23 for -3 and 20..28 for 2.
    EXPECT_EQ(ApertureRange(false, -3), (SliderRange{18, 26}));
    EXPECT_EQ(ApertureRange(true, -3), (SliderRange{15, 23}));
    EXPECT_EQ(ApertureRange(true, 2), (SliderRange{20, 28}));
    // The flash shutter item differs with and without the LED device; the shot tests expect the
    // same two items.
    EXPECT_EQ(FlashTvItem(true), 34);
    EXPECT_EQ(FlashTvItem(false), 37);

    struct Case {
        int light;
        int oldAperture;
        int newAperture;
        std::optional<int> result;
    };
    // The light moves opposite to the aperture by the same amount: aperture 20 to 22 takes light
    // 16 to 14.
    const SliderRange light{10, 24};
    // No result means the light stays put: when the aperture did not move, or when the light
    // already sits at the end it would be pushed toward. Otherwise the result is clamped, so 11
    // pushed down by 8 gives 10, not 3.
    const std::vector<Case> cases = {
        {16, 20, 22, 14},
        {16, 22, 20, 18},
        {10, 20, 22, std::nullopt},  // at its minimum
        {24, 22, 20, std::nullopt},  // at its maximum
        {23, 20, 18, 24},            // clamped, not 25
        {11, 18, 26, 10},
        {16, 20, 20, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LightAfterApertureMove(c.light, c.light, light, c.oldAperture, c.newAperture),
                  c.result)
            << c.light << " " << c.oldAperture << "->" << c.newAperture;
}

TEST(CameraFaceFrame, PlacedAroundTheCamerasFaceInThePrintoutsProportion)
{
    struct Case {
        // The face is given as left, top, right and bottom in thousandths of the view, as the case
        // numbers trace.
        PerMilleRect face;
        QRect view;
        std::optional<QRect> frame;
    };
    // Face 400,300,600,600 in a 1000 by 800 view spans 200 by 240 pixels from 400,240. The frame
    // is 1.6 times as wide, 320, and centred, so left = 400 - 60 = 340. Its height is 320 x 45 /
    // 35 = 411.4, rounded to 411, and its top sits half a face height above, 240 - 120 = 120. The
    // second case adds the view origin, giving 390,140.
    const std::vector<Case> cases = {
        {{400, 300, 600, 600}, QRect(0, 0, 1000, 800), QRect(340, 120, 320, 411)},
        {{400, 300, 600, 600}, QRect(50, 20, 1000, 800), QRect(390, 140, 320, 411)},
        // 0.6 x 25 / 2 = 7.5 rounds to 8, 1.6 x 25 = 40; 15 / 2 = 7.5 rounds to 8.
        {{100, 100, 125, 115}, QRect(0, 0, 1000, 1000), QRect(92, 92, 40, 51)},
        {{600, 300, 600, 600}, QRect(0, 0, 1000, 800), std::nullopt},
        {{600, 300, 400, 600}, QRect(0, 0, 1000, 800), std::nullopt},
        {{400, 600, 600, 600}, QRect(0, 0, 1000, 800), std::nullopt},
        {{400, 300, 600, 600}, QRect(0, 0, 0, 0), std::nullopt},
    };
    // A face of zero or negative width or height, or an empty view, gives no frame.
    for (const Case& c : cases)
        EXPECT_EQ(FaceFrameFromCamera(c.face, c.view, 35, 45), c.frame)
            << c.face.left << " " << c.view.width();
    // A zero in the first proportion argument gives no frame either, even for a face that
    // otherwise yields one.
    EXPECT_EQ(FaceFrameFromCamera({400, 300, 600, 600}, QRect(0, 0, 1000, 800), 0, 45), std::nullopt);
}

}  // namespace
}  // namespace vimago
