#pragma once
#include "platform/color.h"

#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>

class QObject;
class QPainter;

namespace vimago {

constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clWhite = 0xFFFFFF;

enum TGradientStyle : std::uint8_t { gsLine, gsEllipse, gsRect, gsCustomRect };
enum TDirection : std::uint8_t { diHorizonal, diVertical };
enum TBackStyle : std::uint8_t { bgSingleColor, bgGradient, bgSingleBitmap, bgTileBitmap };

// A rectangle by its edges: Right and Bottom lie just outside it.
struct PaintRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    QRect toQRect() const { return QRect(Left, Top, width(), height()); }
};

// Sender (always null from the painters), the canvas with its brush set, the step's rectangle.
using TDrawRectEvent = std::function<void(QObject* sender, QPainter& canvas, const PaintRect& rect)>;

class TGradient {
public:
    using NotifyEvent = std::function<void(TGradient& sender)>;

    TGradientStyle GradientStyle() const { return m_style; }
    int LineSize() const { return m_lineSize; }
    TColor Color(int index) const { return m_colors[index]; }  // 0..4 for Color1..Color5
    TColor Color1() const { return m_colors[0]; }
    TColor Color2() const { return m_colors[1]; }
    TColor Color3() const { return m_colors[2]; }
    TColor Color4() const { return m_colors[3]; }
    TColor Color5() const { return m_colors[4]; }
    int ColorCount() const { return m_colorCount; }
    TDirection LineDirection() const { return m_direction; }

    // Each setter notifies only when the value changes.
    void setGradientStyle(TGradientStyle v);
    void setLineSize(int v);
    void setColor(int index, TColor v);
    void setColor1(TColor v) { setColor(0, v); }
    void setColor2(TColor v) { setColor(1, v); }
    void setColor3(TColor v) { setColor(2, v); }
    void setColor4(TColor v) { setColor(3, v); }
    void setColor5(TColor v) { setColor(4, v); }
    void setColorCount(int v);
    void setLineDirection(TDirection v);

    // Copies the values (not the handlers), then notifies.
    void CopyFrom(const TGradient& other);

    TDrawRectEvent OnDrawRect;
    NotifyEvent OnChange;

private:
    void changed();

    TGradientStyle m_style = gsLine;
    int m_lineSize = 3;
    TColor m_colors[5] = {clGray, clWhite, clSilver, clWhite, clBlack};
    int m_colorCount = 3;
    TDirection m_direction = diHorizonal;
};

// One colour, a gradient, a picture or a tiled picture. Any change of its gradient is
// reported as a change of the background object.
class TBackgndObj {
public:
    using NotifyEvent = std::function<void(TBackgndObj& sender)>;

    TBackgndObj();
    TBackgndObj(const TBackgndObj&) = delete;
    TBackgndObj& operator=(const TBackgndObj&) = delete;

    TGradient& Gradient() { return m_gradient; }
    const TGradient& Gradient() const { return m_gradient; }
    const QImage& Picture() const { return m_picture; }
    TBackStyle BackStyle() const { return m_backStyle; }
    TColor Color() const { return m_color; }

    void setGradient(const TGradient& other);  // copies, notifies; the own gradient: nothing
    void setPicture(const QImage& other);      // copies, notifies; the own picture: nothing
    void setBackStyle(TBackStyle v);
    void setColor(TColor v);
    // Picture, gradient and style; not the colour.
    void CopyFrom(const TBackgndObj& other);

    NotifyEvent OnChange;

private:
    void changed();

    QImage m_picture;
    TColor m_color = 0;
    TBackStyle m_backStyle = bgSingleColor;
    TGradient m_gradient;
};

// Colour routines.
TColor ColorToRGB(TColor color);  // system colour codes become the current palette's colour
void SplitColor(TColor color, int& red, int& green, int& blue);
TColor ComposeColor(double red, double green, double blue);  // rounded half to even, clamped
TColor BrightenColor(TColor color, int amount);
TColor DarkenColor(TColor color, int amount);

// Painters. Nothing is painted over an empty rectangle.
void DrawBackground(QPainter& canvas, const PaintRect& rect, const TBackgndObj& backObj);
void DrawGradient(QPainter& canvas, const PaintRect& rect, const TGradient& gradient);
void TileBitmap(QPainter& canvas, const QImage& bitmap, const PaintRect& rect);
void TileBitmapAnchored(QPainter& canvas, const QImage& bitmap, const PaintRect& rect);

}  // namespace vimago
