/*
 * Decision rules the main window uses around the camera: it sorts a model name into flags,
 * recognises busy and no-live-view errors by their text, turns any stored exception into a
 * message, and retries a live-view start step. It also computes lens steps, the aperture range,
 * the light's counter-move and the face frame. Only RunStartStep drives control flow, through the
 * step and timer callbacks it is handed.
 */
#include "capture/mainwindow/camerarules.h"

#include "camera/binding/camerrors.h"
#include "common/rounding.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace vimago {

namespace {

bool occursIn(const QString& name, const QString& list)
{
    // This is a plain substring test on the whole list text. An empty name is ruled out because
    // every string contains it.
    return !name.isEmpty() && list.contains(name);
}

int roundEven(double v)
{
    return int(RoundHalfEven(v));
}

}  // namespace

CameraModelKind ClassifyCameraModel(const QString& modelName, const CameraModelLists& lists)
{
    // These fragments mark a body as newer even when the settings lists do not name it.
    static const char* const kNewerFragments[] = {"1200D", "1300D", "4000D", "2000D", "200D",
                                                  "700D",  "750D",  "800D",  "M50"};
    CameraModelKind kind;
    kind.NewerEOS = occursIn(modelName, lists.Canon1100Models)
        || occursIn(modelName, lists.Canon100Models) || occursIn(modelName, lists.Canon600Models)
        || std::any_of(std::begin(kNewerFragments), std::end(kNewerFragments),
                       [&](const char* f) { return modelName.contains(QLatin1String(f)); });
    kind.IsM50 = modelName.contains(QLatin1String("M50"));
    // Example: "Canon EOS 2000D" sets Type4000D through its fragment, and the short-circuit means
    // the list reader is never called. It is also skipped when unset.
    kind.Type4000D = modelName.contains(QLatin1String("4000D"))
        || modelName.contains(QLatin1String("2000D"))
        || (lists.type4000DList && occursIn(modelName, lists.type4000DList()));
    return kind;
}

bool IsDeviceBusyText(const QString& errorText)
{
    return errorText.contains(QLatin1String(kDeviceBusyCode));
}

bool IsNoLiveViewText(const QString& errorText)
{
    return errorText.contains(QLatin1String("kEdsPropID_Evf_"))
        && (errorText.contains(QLatin1String("errorcode 0x00000007"))
            || errorText.contains(QLatin1String("errorcode 0x00000050")));
}

QString ExceptionText(std::exception_ptr error)
{
    try {
        // Rethrowing lets the catch clauses sort the exception by type. The two camera error types
        // give their message(), other std::exceptions give what() read as UTF-8, and anything else
        // gives a fixed text.
        std::rethrow_exception(error);
    } catch (const ECamException& e) {
        return e.message();
    } catch (const EInOutError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void RunStartStep(StartStep step, StartStepLater later, std::function<void()> then, int attempt)
{
    // The closure keeps its own copy of the step so a retry can run it again after this call has
    // returned.
    const StartStep again = step;
    step([again, later, then, attempt](std::exception_ptr failure) {
        if (!failure) {
            then();
            return;
        }
        const QString text = ExceptionText(failure);
        // This throws from inside the callback, so the error surfaces wherever the step reports
        // its end.
        if (!IsDeviceBusyText(text))
            throw ECamException(text);
        later(kBusyPauseMs, [again, later, then, attempt, text] {
            // Busy answers on attempts 1 to 3 retry after the pause, and attempt 4's busy answer
            // throws after it. The step therefore runs at most four times.
            if (attempt >= kStartStepAttempts)
                throw ECamException(text);
            RunStartStep(again, later, then, attempt + 1);
        });
    });
}

int LensDriveStep(bool farther, double x, double width)
{
    // Example: with width 90 and x 50, x is not below 30 but is below 60, so third is 1, giving 5
    // farther or 2 nearer.
    const int third = x < width / 3 ? 0 : (x < width / 1.5 ? 1 : 2);
    return farther ? 4 + third : 3 - third;
}

SliderRange ApertureRange(bool ledDevice, int apertureShift)
{
    const int shift = ledDevice ? apertureShift : 0;
    // With the LED device and a shift of 2 the range is 20 to 28.
    return {kApertureBaseMin + shift, kApertureBaseMax + shift};
}

std::optional<int> LightAfterApertureMove(int lightPosition, int liveBrightness, SliderRange light,
                                          int oldAperture, int newAperture)
{
    // A light slider already at either end is left where it stands.
    if (newAperture == oldAperture || lightPosition == light.min || lightPosition == light.max)
        return std::nullopt;
    // Example: brightness 30 with the aperture moved from 22 to 24 gives 30 + (22 - 24) = 28, then
    // clamped to the light range.
    return std::clamp(liveBrightness + (oldAperture - newAperture), light.min, light.max);
}

std::optional<QRect> FaceFrameFromCamera(const PerMilleRect& face, const QRect& view,
                                         int aspectWidth, int aspectHeight)
{
    const int W = view.width();
    const int H = view.height();
    // The 64-bit product keeps per-mille times width from overflowing before the division.
    const int faceLeft = int(qint64(face.left) * W / 1000);
    const int faceRight = int(qint64(face.right) * W / 1000);
    const int faceTop = int(qint64(face.top) * H / 1000);
    const int faceBottom = int(qint64(face.bottom) * H / 1000);
    // Checking aspectWidth here also guards the later division.
    if (faceLeft >= faceRight || faceTop >= faceBottom || aspectWidth <= 0)
        return std::nullopt;
    const int fw = faceRight - faceLeft;
    const int fh = faceBottom - faceTop;
    // The frame is 1.6 face widths wide, 0.3 of a face width past each side, and starts half a
    // face height above the face. Example: a view at (10, 20) sized 500 x 400 with face 200-400 x
    // 250-500 per mille gives face pixels 100-200 by 100-200. That yields left 80, top 70, width
    // 160, and with aspect 3:4 a height of 4 * 160 / 3 = 213.
    const int left = faceLeft + view.left() - roundEven(fw * 0.6 / 2);
    const int top = faceTop + view.top() - roundEven(fh / 2.0);
    const int width = roundEven(fw * 1.6);
    const int height = int(qint64(aspectHeight) * width / aspectWidth);
    return QRect(left, top, width, height);
}

}  // namespace vimago
