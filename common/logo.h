#pragma once
#include <QPixmap>

namespace vimago {

// The program's logo as the dialogs show it: the name drawn in the studio's navy, 130 x 36
// pixels on a transparent ground (no picture file has to ship for it).
QPixmap ProgramLogo();

}  // namespace vimago
