#pragma once
// The camera commands as both camera libraries read them: what a command with its parameter
// asks of the body, and which parameters are refused. Each library then does it its own way.
// Inline, so that it is compiled into each library (and the tests of the value tables) alone.
#include "camera/binding/edsdk.h"

#include <cstdint>
#include <optional>

namespace edsobj {

struct CommandRequest {
    enum Action {
        Nothing,            // accepted, nothing to do (the shut-down timer)
        Release,            // a picture, without focusing first
        HalfPress,          // the shutter button half pressed: focus if the body can
        FullPress,          // focus, then a picture
        Autofocus,          // live view's autofocus
        CancelAutofocus,    // the autofocus stopped: the button let go, live view's AF off
        DriveLens,          // the lens drive by `lensStep` towards `farther`
        ClickWhiteBalance,  // the white balance from a point of the live image
        Invalid,            // a parameter the command does not take
        NotSupported,       // a command the libraries do not know
    };
    Action action = NotSupported;
    int lensStep = 0;      // DriveLens: 1 to 3
    bool farther = false;  // DriveLens: towards infinity
};

// The lens drive's parameter: 1 to 3 for the step, bit 0x8000 towards infinity, nothing else.
inline std::optional<CommandRequest> lensDriveOf(int32_t param)
{
    const int step = param & 0x7FFF;
    if (step < 1 || step > 3 || (param & ~0x8003) != 0)
        return std::nullopt;
    CommandRequest r;
    r.action = CommandRequest::DriveLens;
    r.lensStep = step;
    r.farther = (param & 0x8000) != 0;
    return r;
}

inline CommandRequest commandRequest(EdsCameraCommand command, int32_t param)
{
    const auto only = [](CommandRequest::Action a) {
        CommandRequest r;
        r.action = a;
        return r;
    };
    switch (command) {
    case kEdsCameraCommand_TakePicture: return only(CommandRequest::Release);
    case kEdsCameraCommand_ExtendShutDownTimer: return only(CommandRequest::Nothing);
    case kEdsCameraCommand_PressShutterButton:
        switch (param) {
        case kEdsShutterButton_OFF: return only(CommandRequest::CancelAutofocus);
        case kEdsShutterButton_Halfway_NonAF: return only(CommandRequest::Nothing);
        case kEdsShutterButton_Halfway: return only(CommandRequest::HalfPress);
        case kEdsShutterButton_Completely: return only(CommandRequest::FullPress);
        case kEdsShutterButton_Completely_NonAF: return only(CommandRequest::Release);
        default: return only(CommandRequest::Invalid);
        }
    case kEdsCameraCommand_DoEvfAf:
        return only(param == 1 ? CommandRequest::Autofocus
                    : param == 0 ? CommandRequest::CancelAutofocus
                                 : CommandRequest::Invalid);
    case kEdsCameraCommand_DriveLensEvf:
        return lensDriveOf(param).value_or(only(CommandRequest::Invalid));
    case kEdsCameraCommand_DoClickWBEvf: return only(CommandRequest::ClickWhiteBalance);
    default: return only(CommandRequest::NotSupported);
    }
}

}  // namespace edsobj
