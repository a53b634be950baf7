/*
 * Tests for the TSizeRect frame control, with the control placed on a parent of one plain colour.
 * The fixture turns pointer positions in the parent's pixels into mouse, enter and leave events
 * sent straight to the control. It then grabs the parent and reads pixels back in the control's
 * coordinates, so each drawn part is known by its colour. The tests cover the default settings,
 * resizing and moving with their limits, the cursors, the handlers, the hover looks, the centre
 * marks and the information text. They also cover the paint handler, the context popup and the
 * hint.
 */
#include "capture/widgets/sizerect.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

using namespace vimago;

namespace {

// Pure, distinct colours, so one pixel tells whether the parent, the frame outline, a box or the
// active pen drew it.
const QColor kBack(0, 160, 0);
const QColor kFrame(0, 0, 255);
const QColor kBox(255, 0, 0);
const QColor kActive(255, 128, 0);

// A parent of one colour with the control on it; the pointer is given in the parent's pixels,
// as a real one stays put while the control moves under it.
class SizeRectWidget : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(400, 300);
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, kBack);
        parent.setPalette(pal);
        sr = new TSizeRect(&parent);
        // A control at (50, 40), 120 by 100, with its bottom-right corner at (170, 140) of the
        // parent; the drag tests below reckon from these numbers.
        sr->setBounds(50, 40, 120, 100);
        parent.show();
    }

    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        // The control moves during a drag, so its current position is taken off on every event. A
        // press at (168, 138) arrives as the local point (118, 98).
        const QPointF local = at - sr->pos();
        QMouseEvent e(type, local, sr->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(sr, &e);
    }
    void hover(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    void press(QPoint at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void drag(QPoint at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPoint at) { send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    void enter()
    {
        // The point given with the enter event is arbitrary; the tests only need the control to
        // see an enter.
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), sr->mapToGlobal(QPointF(1, 1)));
        QApplication::sendEvent(sr, &e);
    }
    void leave()
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(sr, &e);
    }

    QRect bounds() const { return sr->geometry(); }
    // The painted parent; pixels are read in the control's coordinates.
    QImage shot() { return parent.grab().toImage(); }
    // Offsets by the control's current position, so pixel checks stay right after setBounds or a
    // drag.
    QColor at(const QImage& image, int x, int y) const
    {
        return image.pixelColor(sr->x() + x, sr->y() + y);
    }
    // QRect's right() and bottom() are inclusive, so an area of 15 by 15 from 33 spans 33 to 47 on
    // each axis.
    int count(const QImage& image, const QRect& area, const QColor& colour) const
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += at(image, x, y) == colour;
        return n;
    }

    // Clear fills, so whatever is not a line shows the parent.
    void lines(QColor frame = kFrame, QColor box = kBox)
    {
        // With no brush, every pixel that is not a line shows kBack, so a test can tell lines from
        // fill.
        sr->setNormalPen(QPen(frame, 1));
        sr->setNormalBrush(Qt::NoBrush);
        sr->setNormalBoxPen(QPen(box, 1));
        sr->setNormalBoxBrush(Qt::NoBrush);
    }

    QWidget parent;
    TSizeRect* sr = nullptr;
};

}  // namespace

TEST(SizeRectDefaults, NewControl)
{
    // An unparented control, so these are its values before any setter is called.
    TSizeRect sr;
    EXPECT_EQ(sr.size(), QSize(100, 100));
    EXPECT_EQ(sr.NormalPen(), QPen(Qt::black, 1));
    EXPECT_EQ(sr.NormalBrush(), QBrush(Qt::white, Qt::SolidPattern));
    EXPECT_EQ(sr.ActiveBoxPen(), QPen(Qt::black, 1));
    EXPECT_EQ(sr.BoxSize(), 5);
    EXPECT_EQ(sr.BoxPos(), dbpInside);
    EXPECT_FALSE(sr.AutoHideBoxes());
    EXPECT_FALSE(sr.DisplayInfo());
    EXPECT_FALSE(sr.ActiveAnimation());
    EXPECT_FALSE(sr.ActiveBoxAnimation());
    EXPECT_EQ(sr.CenterMark(), cmNone);
    EXPECT_EQ(sr.CenterMarkRadius(), 5);
    EXPECT_EQ(sr.DisplayInfoFormat(), QString("w: %w h: %h l: %l t: %t"));
    EXPECT_TRUE(sr.CustomCenterMark().isNull());
    EXPECT_EQ(sr.DefaultCursor().shape(), Qt::SizeAllCursor);
    EXPECT_EQ(sr.cursor().shape(), Qt::SizeAllCursor);
    EXPECT_FALSE(sr.Hovered());
    EXPECT_FALSE(sr.Dragging());
    EXPECT_TRUE(sr.hasMouseTracking());
    EXPECT_FALSE(sr.autoFillBackground());
    EXPECT_EQ(sr.Canvas(), nullptr);
}

TEST_F(SizeRectWidget, ResizingByACornerBoxWithItsCursorAndEvents)
{
    std::vector<QPoint> moves;
    int resizes = 0, downs = 0, ups = 0;
    // Each move is recorded in the control's own coordinates; the expected list at the end is
    // checked against these.
    sr->OnMouseMove = [&](TSizeRect* s, Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) {
        EXPECT_EQ(s, sr);
        moves.emplace_back(x, y);
    };
    sr->OnResize = [&](TSizeRect*) { ++resizes; };
    sr->OnMouseDown = [&](TSizeRect*, Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
        EXPECT_EQ(b, Qt::LeftButton);
        ++downs;
    };
    sr->OnMouseUp = [&](TSizeRect*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++ups; };

    hover({168, 138});  // near the bottom-right corner (170, 140)
    EXPECT_EQ(sr->Zone(), zoneBottomRight);
    EXPECT_EQ(sr->cursor().shape(), Qt::SizeFDiagCursor);
    press({168, 138});
    EXPECT_TRUE(sr->Dragging());
    // The press point in local coordinates: (168 - 50, 138 - 40).
    EXPECT_EQ(sr->DownX(), 118);
    EXPECT_EQ(sr->DownY(), 98);

    // Local (150, 120): the bottom-right corner follows the pointer, so the size becomes 150 by
    // 120 while the top-left stays at (50, 40).
    drag({200, 160});
    EXPECT_EQ(bounds(), QRect(50, 40, 150, 120));
    // Local (10, 10) gives 10 by 10, two boxes of the default size 5.
    drag({60, 50});  // down to two boxes
    EXPECT_EQ(bounds(), QRect(50, 40, 10, 10));
    // Local (5, 5) would leave less than two boxes, so the bounds do not change.
    drag({55, 45});  // below: refused
    EXPECT_EQ(bounds(), QRect(50, 40, 10, 10));
    // Local (350, 5): each axis is checked on its own, so the width takes 350 while the height
    // keeps 10.
    drag({400, 45});  // width grows, height refused
    EXPECT_EQ(bounds(), QRect(50, 40, 350, 10));
    EXPECT_EQ(sr->Zone(), zoneBottomRight);
    EXPECT_EQ(sr->cursor().shape(), Qt::SizeFDiagCursor);
    release({400, 45});
    EXPECT_FALSE(sr->Dragging());

    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    // At least three drags changed the size; the refused one may or may not call the handler, so
    // no exact count is checked.
    EXPECT_GE(resizes, 3);
    // The handler gets the points as the control received them.
    const std::vector<QPoint> expected = {{118, 98}, {150, 120}, {10, 10}, {5, 5}, {350, 5}};
    EXPECT_EQ(moves, expected);
}

TEST_F(SizeRectWidget, LeftEdgeStopsAtTwoBoxesAndTheRightEdgeStays)
{
    hover({50, 90});  // middle of the left edge
    EXPECT_EQ(sr->Zone(), zoneMiddleLeft);
    EXPECT_EQ(sr->cursor().shape(), Qt::SizeHorCursor);
    press({50, 90});
    // The left edge follows the pointer to 80 while the right edge stays at 170, giving a width of
    // 90.
    drag({80, 90});
    EXPECT_EQ(bounds(), QRect(80, 40, 90, 100));
    // A left edge at 200 would pass the right edge at 170, so the drag is refused.
    drag({200, 90});
    EXPECT_EQ(bounds(), QRect(80, 40, 90, 100));
    // Left 160 leaves a width of 10, exactly two boxes; at 165 the width would be 5 and is
    // refused.
    drag({160, 90});
    EXPECT_EQ(bounds(), QRect(160, 40, 10, 100));
    drag({165, 90});
    EXPECT_EQ(bounds(), QRect(160, 40, 10, 100));
    EXPECT_EQ(sr->x() + sr->width(), 170);
    release({165, 90});

    hover({165, 90});
    // At 10 by 10 the boxes cover the point that was inside at the full size.
    EXPECT_NE(sr->Zone(), zoneInside);  // a small control is nearly all boxes
}

TEST_F(SizeRectWidget, MovingByTheInsideHasNoLimits)
{
    hover({110, 90});
    EXPECT_EQ(sr->Zone(), zoneInside);
    EXPECT_EQ(sr->cursor().shape(), Qt::SizeAllCursor);
    sr->setDefaultCursor(QCursor(Qt::PointingHandCursor));
    EXPECT_EQ(sr->cursor().shape(), Qt::PointingHandCursor);
    press({110, 90});
    // The pointer moved by (20, 5) since the press, and the whole rectangle moves by that amount.
    drag({130, 95});
    EXPECT_EQ(bounds(), QRect(70, 45, 120, 100));
    // A move of (-210, 410) from the press point carries the control past the parent's edges
    // without any clamping.
    drag({-100, 500});  // wholly outside the parent
    EXPECT_EQ(bounds(), QRect(-160, 450, 120, 100));
    release({-100, 500});
}

TEST_F(SizeRectWidget, BoxSizeOneMovesOnlyAndShowsItsCross)
{
    // The eye marker's settings.
    const QColor pen(255, 128, 64);
    sr->setBounds(50, 40, 80, 80);
    // With one-pixel boxes the corner counts as inside, so a press there moves the control and
    // does not resize it.
    sr->setBoxSize(1);
    sr->setNormalBrush(Qt::NoBrush);
    sr->setNormalPen(QPen(pen, 1));
    sr->setCenterMark(cmCross);
    sr->setCenterMarkRadius(15);

    hover({50, 40});  // the top-left corner
    EXPECT_EQ(sr->Zone(), zoneInside);
    press({50, 40});
    drag({60, 45});
    EXPECT_EQ(bounds(), QRect(60, 45, 80, 80));
    release({60, 45});

    // The cross: 15 pixels each way around the centre (40, 40), sharing the middle one.
    const QImage image = shot();
    // With the control at (60, 45) and 80 by 80, its centre is (40, 40); a radius of 15 spans 33
    // to 47 on each axis. Two lines of 15 pixels share one pixel, which gives 29.
    const QRect around(33, 33, 15, 15);
    EXPECT_EQ(count(image, around, pen), 29);
    EXPECT_EQ(at(image, 40, 33), pen);
    EXPECT_EQ(at(image, 40, 47), pen);
    EXPECT_EQ(at(image, 33, 40), pen);
    EXPECT_EQ(at(image, 47, 40), pen);
    // One pixel past the vertical arm, and one pixel off both arms, show the parent.
    EXPECT_EQ(at(image, 40, 32), kBack);
    EXPECT_EQ(at(image, 41, 41), kBack);

    // A radius that is not below both frame sides draws no mark.
    sr->setCenterMarkRadius(80);
    EXPECT_EQ(count(shot(), around, pen), 0);
}

TEST_F(SizeRectWidget, FrameAndBoxesOnTheirPixels)
{
    lines();
    sr->setBoxSize(6);
    // Outside boxes put the boxes at the control's edge, and the frame is drawn inset by the box
    // size of 6.
    sr->setBoxPos(dbpOutside);
    const QImage image = shot();
    // Frame (6, 6, 114, 94): its outline on columns 6 and 113.
    EXPECT_EQ(at(image, 5, 30), kBack);
    EXPECT_EQ(at(image, 6, 30), kFrame);
    EXPECT_EQ(at(image, 7, 30), kBack);  // the parent shows through
    EXPECT_EQ(at(image, 113, 30), kFrame);
    EXPECT_EQ(at(image, 114, 30), kBack);
    EXPECT_EQ(at(image, 60, 6), kFrame);
    EXPECT_EQ(at(image, 60, 93), kFrame);
    // Top-left box (0, 0, 6, 6) and bottom-right box (114, 94, 120, 100).
    EXPECT_EQ(at(image, 0, 0), kBox);
    EXPECT_EQ(at(image, 5, 3), kBox);
    // The box is only an outline with no fill, so its middle shows the parent.
    EXPECT_EQ(at(image, 3, 3), kBack);
    EXPECT_EQ(at(image, 119, 99), kBox);
    EXPECT_EQ(at(image, 114, 97), kBox);
    // Middle boxes: top (57, 0, 63, 6) and left (0, 47, 6, 53).
    EXPECT_EQ(at(image, 57, 0), kBox);
    EXPECT_EQ(at(image, 62, 5), kBox);
    EXPECT_EQ(at(image, 5, 50), kBox);
    // Nothing beyond the control.
    EXPECT_EQ(image.pixelColor(sr->x() - 1, sr->y() - 1), kBack);
    EXPECT_EQ(image.pixelColor(sr->x() + 120, sr->y() + 100), kBack);

    // The default solid white brush fills the frame.
    sr->setNormalBrush(QBrush(Qt::white, Qt::SolidPattern));
    EXPECT_EQ(at(shot(), 60, 30), QColor(Qt::white));
}

TEST_F(SizeRectWidget, HoverShowsHiddenBoxesAndActiveLooksButNotDuringADrag)
{
    lines();
    sr->setAutoHideBoxes(true);
    sr->setActiveAnimation(true);
    sr->setActivePen(QPen(kActive, 1));
    sr->setActiveBoxAnimation(true);
    sr->setActiveBoxPen(QPen(Qt::white, 1));

    // Box 5: the top-left box's outline runs through (4, 2).
    QImage image = shot();
    // While the control is not hovered, auto-hidden boxes are not drawn and the frame keeps its
    // normal pen.
    EXPECT_EQ(at(image, 4, 2), kBack);
    EXPECT_EQ(at(image, 0, 30), kFrame);

    int enters = 0, leaves = 0;
    sr->OnMouseEnter = [&](TSizeRect*) { ++enters; };
    sr->OnMouseLeave = [&](TSizeRect*) { ++leaves; };
    enter();
    EXPECT_TRUE(sr->Hovered());
    image = shot();
    // On hover the boxes appear in the active box pen, and the frame takes the active pen.
    EXPECT_EQ(at(image, 4, 2), QColor(Qt::white));
    EXPECT_EQ(at(image, 0, 30), kActive);

    // Leaving during a drag keeps the hover look.
    press({110, 90});
    // A leave that comes while the left button is down keeps the hovered state and its looks.
    leave();
    EXPECT_TRUE(sr->Hovered());
    EXPECT_EQ(at(shot(), 4, 2), QColor(Qt::white));
    release({110, 90});
    leave();
    EXPECT_FALSE(sr->Hovered());
    image = shot();
    EXPECT_EQ(at(image, 4, 2), kBack);
    EXPECT_EQ(at(image, 0, 30), kFrame);
    EXPECT_EQ(enters, 1);
    // One leave came during the drag and one after the release; the handler was called for both.
    EXPECT_EQ(leaves, 2);  // the handler runs either way

    // Without the box animation the hovered boxes keep their normal pen.
    sr->setActiveBoxAnimation(false);
    enter();
    // The control is hovered again; with the box animation off, the shown boxes use the normal box
    // pen.
    EXPECT_EQ(at(shot(), 4, 2), kBox);
}

TEST_F(SizeRectWidget, InformationTextOnlyWhenItFits)
{
    lines();
    const QColor text(200, 0, 200);
    const QColor activeText(0, 200, 200);
    QFont font = parent.font();
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::NoAntialias);  // whole pixels of the text colour
    sr->setNormalDisplayFont({font, text});
    sr->setActiveDisplayFont({font, activeText});
    // Only %t is replaced, by the top, which stays 40 while resizing, so the widest line is "Twarz
    // 40".
    sr->setDisplayInfoFormat("Twarz %t\nOK");  // its width does not depend on the control's
    sr->setDisplayInfo(true);

    const QFontMetrics metrics(font, sr);
    const int greatest = metrics.horizontalAdvance("Twarz 40");
    const int total = 2 * metrics.height();
    // Pen 1, box 5: room when 14 + text < side; the text starts at (12, 7).
    sr->resize(14 + greatest + 1, 14 + total + 1);
    QImage image = shot();
    const QRect area(12, 7, greatest, total);
    EXPECT_GT(count(image, area, text), 10);
    // Nothing of the text colour left of its start column at 12.
    EXPECT_EQ(count(image, QRect(0, 0, 12, sr->height()), text), 0);

    enter();
    sr->setActiveAnimation(true);
    image = shot();
    // On hover with the active animation, the active display font's colour replaces the normal
    // one.
    EXPECT_EQ(count(image, area, text), 0);
    EXPECT_GT(count(image, area, activeText), 10);
    leave();

    // The width is exactly 14 + text, which is not above it, so nothing is drawn; the next resize
    // checks the height the same way.
    sr->resize(14 + greatest, 14 + total + 1);
    EXPECT_EQ(count(shot(), QRect(0, 0, sr->width(), sr->height()), text), 0);
    sr->resize(14 + greatest + 1, 14 + total);
    EXPECT_EQ(count(shot(), QRect(0, 0, sr->width(), sr->height()), text), 0);
    sr->resize(14 + greatest + 1, 14 + total + 1);
    sr->setDisplayInfo(false);
    EXPECT_EQ(count(shot(), area, text), 0);
}

TEST_F(SizeRectWidget, XMarkAndCircleOnTheirPixels)
{
    lines();
    sr->setBoxSize(1);
    sr->resize(80, 60);  // centre (40, 30)
    sr->setCenterMarkRadius(15);
    sr->setCenterMark(cmXMark);
    QImage image = shot();
    // Falling stroke from (35, 24) to (46, 35) without its last point; rising likewise.
    EXPECT_EQ(at(image, 35, 24), kFrame);
    EXPECT_EQ(at(image, 45, 34), kFrame);
    EXPECT_EQ(at(image, 46, 35), kBack);
    EXPECT_EQ(at(image, 45, 24), kFrame);
    EXPECT_EQ(at(image, 35, 34), kFrame);
    EXPECT_EQ(at(image, 34, 35), kBack);
    EXPECT_EQ(count(image, QRect(30, 20, 20, 20), kFrame), 21);  // they share (40, 29)

    // Circle and square in (33, 23, 47, 37).
    sr->setCenterMark(cmSquare);
    image = shot();
    // The square's outline runs from (33, 23) to (46, 36). Column 47 stays clear, as the right and
    // bottom sides are one pixel in.
    EXPECT_EQ(at(image, 33, 23), kFrame);
    EXPECT_EQ(at(image, 46, 36), kFrame);
    EXPECT_EQ(at(image, 47, 30), kBack);
    sr->setCenterMark(cmCircle);
    image = shot();
    EXPECT_EQ(at(image, 33, 30), kFrame);
    EXPECT_EQ(at(image, 40, 23), kFrame);
    // The circle passes through the middle of each side, so the square's corner is left unpainted.
    EXPECT_EQ(at(image, 33, 23), kBack);
    sr->setCenterMark(cmNone);
    EXPECT_EQ(count(shot(), QRect(30, 20, 20, 20), kFrame), 0);
}

TEST_F(SizeRectWidget, CustomMarkDrawnTransparentWhenItFits)
{
    lines();
    QImage mark(20, 10, QImage::Format_RGB32);
    mark.fill(Qt::magenta);
    // The bottom-left pixel's colour, white, is treated as transparent across the picture, so the
    // white pixel at (5, 5) also shows the parent.
    mark.setPixelColor(0, 9, Qt::white);  // the transparent colour
    mark.setPixelColor(5, 5, Qt::white);
    sr->setCustomCenterMark(mark);
    sr->setCenterMark(cmCustom);
    // 120 x 100, centre (60, 50): the picture from (50, 45).
    QImage image = shot();
    EXPECT_EQ(at(image, 50, 45), QColor(Qt::magenta));
    EXPECT_EQ(at(image, 69, 54), QColor(Qt::magenta));
    // Mark pixel (5, 5) lands at (55, 50) and mark pixel (0, 9) lands at (50, 54): both white, so
    // both show kBack.
    EXPECT_EQ(at(image, 55, 50), kBack);
    EXPECT_EQ(at(image, 50, 54), kBack);
    EXPECT_EQ(at(image, 70, 50), kBack);

    // Too large for the control (120 - 3·5 = 105 wide): not drawn.
    QImage wide(105, 10, QImage::Format_RGB32);
    wide.fill(Qt::magenta);
    wide.setPixelColor(0, 9, Qt::white);
    // With a box size of 5, the limit is 120 - 15 = 105. A picture exactly that wide is not drawn
    // at all, not clipped.
    sr->setCustomCenterMark(wide);
    EXPECT_EQ(count(shot(), QRect(0, 0, 120, 100), QColor(Qt::magenta)), 0);
}

TEST_F(SizeRectWidget, PaintHandlerDrawsOnTheCanvasAfterTheControl)
{
    lines();
    QPainter* during = nullptr;
    sr->OnPaint = [&](TSizeRect* s) {
        during = s->Canvas();
        // Drawn in the control's coordinates through the painter it provides only while painting.
        s->Canvas()->fillRect(QRect(0, 20, 1, 20), Qt::yellow);
    };
    const QImage image = shot();
    EXPECT_NE(during, nullptr);
    EXPECT_EQ(sr->Canvas(), nullptr);
    // The handler runs after the control's own drawing, so its yellow covers the frame column;
    // lower rows keep the frame.
    EXPECT_EQ(at(image, 0, 30), QColor(Qt::yellow));  // over the frame
    EXPECT_EQ(at(image, 0, 60), kFrame);
}

TEST_F(SizeRectWidget, ContextPopupAndMenu)
{
    QMenu menu;
    menu.addAction("Drukuj");
    sr->setPopupMenu(&menu);
    bool handle = true;
    QPoint asked;
    sr->OnContextPopup = [&](TSizeRect*, QPoint pos, bool& handled) {
        asked = pos;
        // Setting handled to true stops the control from showing its menu.
        handled = handle;
    };
    auto popup = [&] {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(10, 12), sr->mapToGlobal(QPoint(10, 12)));
        QApplication::sendEvent(sr, &e);
    };
    popup();
    EXPECT_EQ(asked, QPoint(10, 12));
    EXPECT_FALSE(menu.isVisible());

    // The menu takes the mouse: the drag of the right press ends with it.
    handle = false;
    // A right press starts a drag, just as a left one does.
    send(QEvent::MouseButtonPress, {60, 52}, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(sr->Dragging());
    popup();
    EXPECT_TRUE(menu.isVisible());
    // Opening the menu ends the drag started by the right press.
    EXPECT_FALSE(sr->Dragging());
    menu.close();

    // With no menu and the handler leaving handled false, the popup shows nothing.
    sr->setPopupMenu(nullptr);
    popup();
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(SizeRectWidget, HintFollowsShowHint)
{
    const QString hint = QString::fromUtf8("Wskaż położenie i rozmiar obszaru twarzy");
    // The hint shows as the tooltip only while hints are shown; it is kept, and comes back when
    // they are turned on again.
    sr->setHint(hint);
    EXPECT_TRUE(sr->ParentShowHint());
    EXPECT_EQ(sr->toolTip(), hint);
    sr->setShowHint(false);
    EXPECT_FALSE(sr->ParentShowHint());
    EXPECT_EQ(sr->toolTip(), QString());
    sr->setShowHint(true);
    EXPECT_EQ(sr->toolTip(), hint);
}
