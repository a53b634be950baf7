#pragma once
#include <QColor>
#include <cstdint>

namespace vimago {

// A colour as the printouts file and the settings store it: 0x00BBGGRR, red in the low byte.
// A high byte of 0xFF names a system colour (common/gradient.h: ColorToRGB). A Windows COLORREF
// has the same layout.
using TColor = std::uint32_t;

// The three low bytes as they are.
inline QColor toQColor(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

}  // namespace vimago
