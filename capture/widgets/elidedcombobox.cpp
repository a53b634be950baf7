/*
 * Shows a combo box whose width does not grow with its entries; the chosen entry is cut with an
 * ellipsis to the edit field, while the tooltip holds the full text.
 */
#include "capture/widgets/elidedcombobox.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace vimago {

TElidedComboBox::TElidedComboBox(QWidget* parent) : QComboBox(parent)
{
    // With a minimum length of 0 this policy lets the layout, not the longest entry, decide the
    // width.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(0);
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString& text) { setToolTip(text); });
}

QString TElidedComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                QStyle::SC_ComboBoxEditField, this);
    // The style draws the label one pixel in from either side.
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, field.width() - 2);
}

void TElidedComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The frame and arrow are drawn from the full option; only the label then gets the elided
    // text.
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText();
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

}  // namespace vimago
