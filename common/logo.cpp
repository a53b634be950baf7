#include "common/logo.h"

#include <QColor>
#include <QFont>
#include <QPainter>

namespace vimago {

QPixmap ProgramLogo()
{
    QPixmap pixmap(130, 36);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(24);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0, 0, 128));
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("Vimago"));
    return pixmap;
}

}  // namespace vimago
