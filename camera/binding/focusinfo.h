#pragma once
// The camera's autofocus frames in live view, in the camera's focus coordinate system.
#include <cstdint>

namespace vimago {

inline constexpr int kFocusFrameCapacity = 600;

struct FocusFrameType {
    uint8_t Filled = 0;     // 1 when the entry holds a frame
    uint8_t Selected = 0;   // 0/1
    uint8_t JustFocus = 0;  // 0/1: the frame is in focus
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    uint32_t FocusFlags = 0;  // the camera's focus state word
};

struct FocusInfoType {
    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    uint32_t FrameCount = 0;  // frames filled, never above kFocusFrameCapacity
    FocusFrameType Frames[kFocusFrameCapacity];
};

}  // namespace vimago
