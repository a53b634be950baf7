#pragma once
// The rules the main window applies to the camera: which bodies count as newer models, the
// bounded retries of the live-view start, the lens buttons' thirds, the aperture and light
// sliders working against each other, and the face frame placed on the camera's face.
#include <QRect>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace vimago {

// What the model name says about the connected body.
struct CameraModelKind {
    bool NewerEOS = false;   // its shooting mode is set on its dial
    bool IsM50 = false;
    bool Type4000D = false;  // AF mode handled like the 4000D bodies
    bool operator==(const CameraModelKind&) const = default;
};

// The model lists of the settings file. `type4000DList` reads "CanonType4000D"; it is asked
// only when the name's own fragments do not settle the 4000D question.
struct CameraModelLists {
    QString Canon1100Models;
    QString Canon600Models;
    QString Canon100Models;
    std::function<QString()> type4000DList;
};

// An empty name occurs in no list.
CameraModelKind ClassifyCameraModel(const QString& modelName, const CameraModelLists& lists);

// The camera library's device-busy code as it appears in error texts.
inline constexpr const char* kDeviceBusyCode = "0x00000081";
bool IsDeviceBusyText(const QString& errorText);
// The error of a body that gives no live view: a live-view property not supported or not
// offered at all.
bool IsNoLiveViewText(const QString& errorText);

// One step of the live-view start, tried at most `kStartStepAttempts` times: a busy answer
// waits 1000 ms and tries again (the fourth busy answer raises after its pause); any other
// error raises at once. Every error leaves as ECamException with the original text. The step
// tells its end to `ended` (now or later, a failure or null); `later(ms, next)` runs `next` once
// `ms` have passed; `then` follows a step that worked.
inline constexpr int kStartStepAttempts = 4;
inline constexpr int kBusyPauseMs = 1000;
using StartStep = std::function<void(const std::function<void(std::exception_ptr)>& ended)>;
using StartStepLater = std::function<void(int ms, std::function<void()> next)>;
void RunStartStep(StartStep step, StartStepLater later, std::function<void()> then, int attempt = 1);

// The text of any exception the camera code raises.
QString ExceptionText(std::exception_ptr error);

// Lens drive step of a press at x on a lens button of width w: thirds from the left, farther
// 4, 5, 6 and nearer 3, 2, 1.
int LensDriveStep(bool farther, double x, double width);

// The aperture slider's range: 18-26, moved by the shift with the LED device.
inline constexpr int kApertureBaseMin = 18;
inline constexpr int kApertureBaseMax = 26;
struct SliderRange {
    int min = 0;
    int max = 0;
    bool operator==(const SliderRange&) const = default;
};
SliderRange ApertureRange(bool ledDevice, int apertureShift);

// Tv items: 1/60 s with the LED device, 1/125 s with the flash.
inline constexpr int kTvItemLed = 34;
inline constexpr int kTvItemFlash = 37;
inline int FlashTvItem(bool ledDevice) { return ledDevice ? kTvItemLed : kTvItemFlash; }

// The new live brightness after the aperture moved from `oldAperture` to `newAperture`: the
// light goes the other way by as many items, clamped to its range; none when the aperture did
// not move or the light slider stands at an end of its range.
std::optional<int> LightAfterApertureMove(int lightPosition, int liveBrightness, SliderRange light,
                           int oldAperture, int newAperture);

// The face frame from the camera's face (per mille of the live image) on a photo view at
// `view` (window pixels), kept to the printout's aspect; none when the face is empty.
struct PerMilleRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
std::optional<QRect> FaceFrameFromCamera(const PerMilleRect& face, const QRect& view,
                                         int aspectWidth, int aspectHeight);

}  // namespace vimago
