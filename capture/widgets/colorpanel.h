#pragma once
#include "common/gradient.h"

#include <QWidget>

namespace vimago {

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// A panel with three-dimensional bevels drawn from its own colour: the frame's light and
// dark edges are the colour brightened and darkened by 64.
class TCustomColorPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    // The owner's colour when the owner is a window or another colour panel.
    explicit TCustomColorPanel(QWidget* owner = nullptr);

    TColor Color() const { return m_color; }
    void setColor(TColor v);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void setBevelInner(TBevelCut v);
    TBevelCut BevelOuter() const { return m_bevelOuter; }
    void setBevelOuter(TBevelCut v);
    int BevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int v);
    int BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int v);
    Qt::Alignment Alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment v);
    QString caption() const { return m_caption; }
    void setCaption(const QString& v);

    // Paints the frames inside `rect` and shrinks it by their widths.
    virtual void PaintBevels(QPainter& canvas, QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor m_color = clSilver;
    TBevelCut m_bevelInner = bvNone;
    TBevelCut m_bevelOuter = bvRaised;
    int m_bevelWidth = 1;
    int m_borderWidth = 0;
    Qt::Alignment m_alignment = Qt::AlignHCenter;
    QString m_caption;
};

class TColorPanel : public TCustomColorPanel {
    Q_OBJECT
public:
    using TCustomColorPanel::TCustomColorPanel;
};

}  // namespace vimago
