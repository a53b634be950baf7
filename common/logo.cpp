/*
 * Builds the program's header artwork in code. ProgramLogo paints the name onto a transparent
 * pixmap, and MakeLogoHeader puts that pixmap in a label at the right end of a gradient strip.
 * MakeHeaderedColumn places the strip, at a fixed height, at the top of a dialog's margin-less
 * vertical layout. Every widget is created with a parent, so Qt's parent chain owns them.
 */
#include "common/logo.h"

#include "common/background.h"

#include <QColor>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vimago {

QPixmap ProgramLogo()
{
    QPixmap pixmap(130, 36);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn on it.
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

LogoHeader MakeLogoHeader(QWidget* parent)
{
    // Packs the three bytes into one int with red lowest; for example, colour(0, 0, 128) gives 128
    // << 16 = 0x800000.
    const auto colour = [](int r, int g, int b) { return TColor(r | g << 8 | b << 16); };
    auto* strip = new TBackground(parent);
    strip->setObjectName(QStringLiteral("bgTop"));
    strip->setLineGradient(colour(224, 121, 86), colour(0, 0, 128), colour(225, 225, 225),
                           colour(148, 198, 252), colour(148, 198, 252), 4, diVertical, 3);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 6, 8, 6);
    auto* logo = new QLabel(strip);
    logo->setObjectName(QStringLiteral("imgLogo"));
    logo->setPixmap(ProgramLogo());
    // The stretch before the label pushes the logo to the right end of the strip.
    row->addStretch();
    row->addWidget(logo);
    return {strip, logo};
}

HeaderedColumn MakeHeaderedColumn(QWidget* dialog, int height)
{
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const LogoHeader header = MakeLogoHeader(dialog);
    // The fixed height stops the column from growing or shrinking the strip with the dialog.
    header.strip->setFixedHeight(height);
    column->addWidget(header.strip);
    return {column, header.strip, header.logo};
}

}  // namespace vimago
