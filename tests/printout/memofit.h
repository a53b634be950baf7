#pragma once
// Whether a memo's text is whole in its box on the printer: measured at 600 dpi in the memo's
// font and in the wider DejaVu Sans a desktop without that font draws instead.
#include "printout/reportpage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

namespace vimago::test {

inline void expectMemoFits(const TReportMemo& memo)
{
    const QString text = memo.Lines.join('\n');
    QImage device(8, 8, QImage::Format_RGB32);
    device.setDotsPerMeterX(qRound(600 / 0.0254));
    device.setDotsPerMeterY(qRound(600 / 0.0254));
    const double room = (memo.Width - 1) / kReportUnitsPerMm / 25.4 * 600;
    for (const QString& family : {memo.FontName, QStringLiteral("DejaVu Sans")}) {
        QFont font(family);
        font.setPointSizeF(memo.FontSize);
        EXPECT_LE(QFontMetricsF(font, &device).horizontalAdvance(text), room)
            << text.toStdString() << " in " << family.toStdString();
    }
}

}  // namespace vimago::test
