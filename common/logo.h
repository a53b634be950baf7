#pragma once
#include <QPixmap>

class QLabel;
class QVBoxLayout;

namespace vimago {

// The program's logo as the dialogs show it: the name drawn in the studio's navy, 130 x 36
// pixels on a transparent ground (no picture file has to ship for it).
QPixmap ProgramLogo();

class TBackground;

// The header strip the dialogs carry: the warm-to-light line gradient ("bgTop") with the logo
// ("imgLogo") at its right end, on the light side where the dark lettering stands out.
struct LogoHeader {
    TBackground* strip;
    QLabel* logo;
};
LogoHeader MakeLogoHeader(QWidget* parent);

// The dialogs' layout: one column without margins or spacing, the header strip `height`
// pixels high at its top; the dialog adds its body below.
struct HeaderedColumn {
    QVBoxLayout* column;
    TBackground* strip;
    QLabel* logo;
};
HeaderedColumn MakeHeaderedColumn(QWidget* dialog, int height);

}  // namespace vimago
