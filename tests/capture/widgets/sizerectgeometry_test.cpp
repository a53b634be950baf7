#include "capture/widgets/sizerectgeometry.h"

#include <gtest/gtest.h>

using namespace vimago;

namespace {

bool sameRect(const PaintRect& a, const PaintRect& b)
{
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

std::string show(const PaintRect& r)
{
    return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
           std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

std::string show(const SizeRectBounds& b)
{
    return "[" + std::to_string(b.Left) + "," + std::to_string(b.Top) + " " +
           std::to_string(b.Width) + "x" + std::to_string(b.Height) + "]";
}

}  // namespace

TEST(SizeRectGeometry, FrameByBoxPosition)
{
    struct Case {
        TDragBoxPos pos;
        int box;
        PaintRect rect;
        int width, height, left, top;
    };
    // Control at (10, 20), 100 x 80. An odd box in the middle position: the rectangle is
    // inset by b/2 on each side, the size counts the whole box.
    const Case cases[] = {
        {dbpInside, 6, {0, 0, 100, 80}, 100, 80, 10, 20},
        {dbpMiddle, 6, {3, 3, 97, 77}, 94, 74, 13, 23},
        {dbpMiddle, 5, {2, 2, 98, 78}, 95, 75, 12, 22},
        {dbpOutside, 6, {6, 6, 94, 74}, 88, 68, 16, 26},
        {dbpOutside, 1, {1, 1, 99, 79}, 98, 78, 11, 21},
    };
    for (const Case& c : cases) {
        const SizeRectGeometry g({10, 20, 100, 80}, c.box, c.pos);
        EXPECT_TRUE(sameRect(g.FrameRect(), c.rect)) << int(c.pos) << " " << show(g.FrameRect());
        EXPECT_EQ(g.FrameWidth(), c.width) << int(c.pos);
        EXPECT_EQ(g.FrameHeight(), c.height) << int(c.pos);
        EXPECT_EQ(g.FrameLeft(), c.left) << int(c.pos);
        EXPECT_EQ(g.FrameTop(), c.top) << int(c.pos);
    }
}

TEST(SizeRectGeometry, BoxesSitOnTheBorderWhateverTheFramePosition)
{
    const PaintRect expected[8] = {
        {0, 0, 6, 6},      {47, 0, 53, 6},      {94, 0, 100, 6},   {0, 37, 6, 43},
        {94, 37, 100, 43}, {0, 74, 6, 80},      {47, 74, 53, 80},  {94, 74, 100, 80},
    };
    for (TDragBoxPos pos : {dbpInside, dbpMiddle, dbpOutside}) {
        const SizeRectGeometry g({5, 5, 100, 80}, 6, pos);
        for (int zone = 0; zone < 8; ++zone)
            EXPECT_TRUE(sameRect(g.BoxRect(zone), expected[zone]))
                << "zone " << zone << " " << show(g.BoxRect(zone));
    }
    // Box size 1: one pixel at each corner; the middle boxes (b/2 either side) are empty.
    const SizeRectGeometry one({0, 0, 100, 80}, 1, dbpInside);
    EXPECT_TRUE(sameRect(one.BoxRect(zoneBottomRight), {99, 79, 100, 80}));
    EXPECT_TRUE(sameRect(one.BoxRect(zoneTopMiddle), {50, 0, 50, 1}));
}

TEST(SizeRectGeometry, ZonesUnderThePointer)
{
    // 100 x 80, box 5: a hit area reaches 5 px around each box centre, edges included.
    const SizeRectGeometry g({0, 0, 100, 80}, 5, dbpInside);
    struct Case {
        int x, y, zone;
    };
    const Case cases[] = {
        {0, 0, zoneTopLeft},          {5, 5, zoneTopLeft},           {-5, -5, zoneTopLeft},
        {6, 0, zoneInside},           {0, 6, zoneInside},            {50, 0, zoneTopMiddle},
        {45, 5, zoneTopMiddle},       {44, 0, zoneInside},           {100, 0, zoneTopRight},
        {95, -5, zoneTopRight},       {0, 40, zoneMiddleLeft},       {-5, 35, zoneMiddleLeft},
        {100, 40, zoneMiddleRight},   {105, 45, zoneMiddleRight},    {0, 80, zoneBottomLeft},
        {50, 80, zoneBottomMiddle},   {55, 75, zoneBottomMiddle},    {100, 80, zoneBottomRight},
        {95, 75, zoneBottomRight},    {94, 75, zoneInside},          {50, 40, zoneInside},
        {106, 40, zoneInside},        {50, 86, zoneInside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.ZoneAt(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST(SizeRectGeometry, OverlappingHitAreasGoByTheTestOrder)
{
    // 10 x 10 with box 5: every hit area covers the centre.
    const SizeRectGeometry g({0, 0, 10, 10}, 5, dbpInside);
    struct Case {
        int x, y, zone;
    };
    const Case cases[] = {
        {5, 5, zoneTopLeft},       // all eight hit
        {10, 10, zoneBottomRight}, // bottom right before bottom left and the middles
        {0, 10, zoneBottomLeft},   // bottom left before top right
        {10, 0, zoneTopRight},
        {0, 5, zoneTopLeft},       // corners before middles
        {10, 5, zoneBottomRight},
        {5, 0, zoneTopLeft},
        {5, 10, zoneBottomRight},
        {-5, 15, zoneBottomLeft},  // the middle left reaches only to 10
        {15, 5, zoneBottomRight},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g.ZoneAt(c.x, c.y), c.zone) << c.x << "," << c.y;
}

TEST(SizeRectGeometry, BoxSizeOneOrLessIsNeverHit)
{
    for (int box : {1, 0, -3}) {
        const SizeRectGeometry g({0, 0, 80, 80}, box, dbpInside);
        for (QPoint p : {QPoint(0, 0), QPoint(80, 80), QPoint(40, 0), QPoint(0, 40)})
            EXPECT_EQ(g.ZoneAt(p.x(), p.y()), zoneInside) << box;
    }
    EXPECT_EQ(SizeRectGeometry({0, 0, 80, 80}, 2, dbpInside).ZoneAt(2, 2), zoneTopLeft);
}

TEST(SizeRectGeometry, CursorsByZone)
{
    const std::optional<Qt::CursorShape> expected[9] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
        Qt::SizeHorCursor,   Qt::SizeHorCursor, Qt::SizeBDiagCursor,
        Qt::SizeVerCursor,   Qt::SizeFDiagCursor, std::nullopt,
    };
    for (int zone = 0; zone <= zoneInside; ++zone)
        EXPECT_EQ(SizeRectGeometry::ZoneCursor(zone), expected[zone]) << zone;
}

TEST(SizeRectGeometry, ResizingByEachBox)
{
    // Control at (100, 100), 200 x 150, box 5: the least size is 10.
    const SizeRectGeometry g({100, 100, 200, 150}, 5, dbpInside);
    struct Case {
        int zone, x, y;
        SizeRectBounds to;
    };
    const Case cases[] = {
        {zoneTopLeft, 20, 30, {120, 130, 180, 120}},
        {zoneTopLeft, -20, -30, {80, 70, 220, 180}},
        {zoneTopMiddle, 77, 30, {100, 130, 200, 120}},
        {zoneTopRight, 250, 30, {100, 130, 250, 120}},
        {zoneMiddleLeft, 20, 99, {120, 100, 180, 150}},
        {zoneMiddleRight, 120, 99, {100, 100, 120, 150}},
        {zoneBottomLeft, 20, 100, {120, 100, 180, 100}},
        {zoneBottomMiddle, 3, 170, {100, 100, 200, 170}},
        {zoneBottomRight, 60, 70, {100, 100, 60, 70}},
        {zoneInside, 60, 70, {100, 100, 200, 150}},
        // Limits: a direction that would drop below two boxes stays as it was.
        {zoneMiddleLeft, 190, 0, {290, 100, 10, 150}},   // exactly the least width
        {zoneMiddleLeft, 191, 0, {100, 100, 200, 150}},  // left edge and width stay together
        {zoneMiddleLeft, 400, 0, {100, 100, 200, 150}},
        {zoneMiddleRight, 9, 0, {100, 100, 200, 150}},
        {zoneMiddleRight, -50, 0, {100, 100, 200, 150}},
        {zoneBottomMiddle, 0, 10, {100, 100, 200, 10}},
        {zoneBottomMiddle, 0, 9, {100, 100, 200, 150}},
        {zoneTopMiddle, 0, 141, {100, 100, 200, 150}},
        {zoneTopLeft, 20, 145, {120, 100, 180, 150}},   // width changes, height refused
        {zoneTopLeft, 195, 30, {100, 130, 200, 120}},   // height changes, width refused
        {zoneBottomRight, 5, 5, {100, 100, 200, 150}},
    };
    for (const Case& c : cases) {
        const SizeRectBounds to = g.Resized(c.zone, c.x, c.y);
        EXPECT_EQ(to, c.to) << "zone " << c.zone << " to " << c.x << "," << c.y << ": "
                            << show(to);
        // The edge opposite the dragged box never moves.
        if (c.zone == zoneMiddleLeft || c.zone == zoneTopLeft || c.zone == zoneBottomLeft) {
            EXPECT_EQ(to.Left + to.Width, 300) << c.zone;
        }
        if (c.zone == zoneTopLeft || c.zone == zoneTopMiddle || c.zone == zoneTopRight) {
            EXPECT_EQ(to.Top + to.Height, 250) << c.zone;
        }
    }
}

TEST(SizeRectGeometry, MovingHasNoLimits)
{
    const SizeRectGeometry g({10, 10, 80, 80}, 1, dbpInside);
    EXPECT_EQ(g.Moved(50, 50, 40, 40), (SizeRectBounds{20, 20, 80, 80}));
    EXPECT_EQ(g.Moved(-500, 40, 40, 40), (SizeRectBounds{-530, 10, 80, 80}));
    EXPECT_EQ(g.Moved(40, 9000, 40, 40), (SizeRectBounds{10, 8970, 80, 80}));
}

TEST(SizeRectTracker, ZoneIsFixedFromPressToRelease)
{
    const SizeRectGeometry g({0, 0, 100, 80}, 5, dbpInside);
    SizeRectTracker t;
    EXPECT_FALSE(t.Hovered());
    EXPECT_FALSE(t.Dragging());
    EXPECT_EQ(t.Zone(), zoneInside);

    // Without a button, the zone follows the pointer and the bounds stay.
    EXPECT_EQ(t.Move(false, 100, 80, g), g.Bounds());
    EXPECT_EQ(t.Zone(), zoneBottomRight);
    EXPECT_EQ(t.Move(false, 50, 40, g), g.Bounds());
    EXPECT_EQ(t.Zone(), zoneInside);

    t.Press(100, 40, g);
    EXPECT_TRUE(t.Dragging());
    EXPECT_EQ(t.Zone(), zoneMiddleRight);
    EXPECT_EQ(t.DownX(), 100);
    EXPECT_EQ(t.DownY(), 40);
    // Far from the box, the drag still resizes by it.
    EXPECT_EQ(t.Move(true, 150, 5, g), (SizeRectBounds{0, 0, 150, 80}));
    EXPECT_EQ(t.Zone(), zoneMiddleRight);
    // Another button while dragging moves the press point, not the zone.
    t.Press(50, 40, g);
    EXPECT_EQ(t.Zone(), zoneMiddleRight);
    EXPECT_EQ(t.DownX(), 50);
    t.Release();
    EXPECT_FALSE(t.Dragging());
    t.Move(false, 50, 40, g);
    EXPECT_EQ(t.Zone(), zoneInside);

    // A drag of the inside moves by the distance from the press point.
    t.Press(50, 40, g);
    EXPECT_EQ(t.Move(true, 47, 52, g), (SizeRectBounds{-3, 12, 100, 80}));
    // Buttons other than the left one change nothing.
    EXPECT_EQ(t.Move(false, 90, 90, g), g.Bounds());
}

TEST(SizeRectTracker, HoverDoesNotChangeDuringADrag)
{
    const SizeRectGeometry g({0, 0, 100, 80}, 5, dbpInside);
    SizeRectTracker t;
    EXPECT_TRUE(t.Enter());
    EXPECT_FALSE(t.Enter());
    EXPECT_TRUE(t.Hovered());
    t.Press(50, 50, g);
    EXPECT_FALSE(t.Leave());
    EXPECT_TRUE(t.Hovered());
    t.Release();
    EXPECT_TRUE(t.Leave());
    EXPECT_FALSE(t.Leave());
    t.Press(50, 50, g);
    EXPECT_FALSE(t.Enter());
    EXPECT_FALSE(t.Hovered());
}

TEST(SizeRectGeometry, InformationText)
{
    const SizeRectGeometry inside({-7, 20, 350, 450}, 50, dbpInside);
    const SizeRectGeometry outside({-7, 20, 350, 450}, 50, dbpOutside);
    struct Case {
        const SizeRectGeometry* g;
        QString format, text;
    };
    const Case cases[] = {
        {&inside, "w: %w h: %h l: %l t: %t", "w: 350 h: 450 l: -7 t: 20"},
        {&outside, "w: %w h: %h l: %l t: %t", "w: 250 h: 350 l: 43 t: 70"},
        {&inside, "%W x %H @ %L,%T", "350 x 450 @ -7,20"},
        {&inside, "%w%w %H%h", "350350 450450"},
        {&inside, "Twarz", "Twarz"},
        {&inside, "100% %x %", "100% %x %"},
        {&inside, "w=%w\r\nh=%h", "w=350\r\nh=450"},
        {&inside, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.g->InfoText(c.format), c.text) << c.format.toStdString();
}

TEST(SizeRectGeometry, InformationTextPlace)
{
    // 100 x 60, box 5, pen 1: the margin is 4 + 10 = 14 and both tests are strict.
    const SizeRectGeometry g({0, 0, 100, 60}, 5, dbpInside);
    EXPECT_EQ(g.InfoTextOrigin(1, 85, 45), QPoint(12, 7));
    EXPECT_EQ(g.InfoTextOrigin(1, 86, 10), std::nullopt);
    EXPECT_EQ(g.InfoTextOrigin(1, 10, 46), std::nullopt);
    EXPECT_EQ(g.InfoTextOrigin(3, 40, 20), QPoint(16, 11));
    EXPECT_EQ(g.InfoTextOrigin(3, 78, 20), std::nullopt);
}

TEST(SizeRectGeometry, TextLinesLikeAStringList)
{
    EXPECT_EQ(TextLines(""), QStringList());
    EXPECT_EQ(TextLines("w: 1"), QStringList({"w: 1"}));
    EXPECT_EQ(TextLines("a\r\n"), QStringList({"a"}));
    EXPECT_EQ(TextLines("a\r\nb"), QStringList({"a", "b"}));
    EXPECT_EQ(TextLines("a\rb\n\nc"), QStringList({"a", "b", "", "c"}));
}

TEST(SizeRectGeometry, CentreMarkNeedsRoomInTheFrame)
{
    // Outside position, box 10: the frame is 80 x 60.
    const SizeRectGeometry g({0, 0, 100, 80}, 10, dbpOutside);
    EXPECT_TRUE(g.CenterMarkShown(59));
    EXPECT_FALSE(g.CenterMarkShown(60));
    EXPECT_FALSE(g.CenterMarkShown(80));
    EXPECT_FALSE(g.CenterMarkShown(200));
    EXPECT_TRUE(SizeRectGeometry({0, 0, 100, 80}, 10, dbpInside).CenterMarkShown(79));
}

TEST(SizeRectGeometry, CentreMarkShapes)
{
    const SizeRectGeometry g({0, 0, 80, 60}, 1, dbpInside);  // centre (40, 30)
    EXPECT_TRUE(sameRect(g.CenterMarkRect(5), {38, 28, 42, 32}));
    EXPECT_TRUE(sameRect(g.CenterMarkRect(15), {33, 23, 47, 37}));

    // The cross covers 2·(r/2) + 1 pixels each way, odd or even r.
    for (int r : {15, 14}) {
        EXPECT_EQ(g.CrossVertical(r), (PixelLine{{40, 23}, {40, 37}})) << r;
        EXPECT_EQ(g.CrossHorizontal(r), (PixelLine{{33, 30}, {47, 30}})) << r;
    }

    // X: d = round(r/√2)/2; a 1 px pen adds e = 1 to one end of each stroke.
    struct Case {
        int r, pen;
        std::optional<PixelLine> falling, rising;
    };
    const Case cases[] = {
        // r 15: 10.61 -> 11, d 5
        {15, 1, PixelLine{{35, 24}, {45, 34}}, PixelLine{{45, 24}, {35, 34}}},
        {15, 2, PixelLine{{35, 25}, {44, 34}}, PixelLine{{45, 25}, {36, 34}}},
        // r 5: 3.54 -> 4, d 2
        {5, 1, PixelLine{{38, 27}, {42, 31}}, PixelLine{{42, 27}, {38, 31}}},
        // r 1: 0.71 -> 1, d 0: a single point with a thin pen, nothing with a thick one
        {1, 1, PixelLine{{40, 29}, {40, 29}}, PixelLine{{40, 29}, {40, 29}}},
        {1, 3, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(g.XMarkFalling(c.r, c.pen), c.falling) << c.r << " " << c.pen;
        EXPECT_EQ(g.XMarkRising(c.r, c.pen), c.rising) << c.r << " " << c.pen;
    }
}

TEST(SizeRectGeometry, CustomMarkOnlyWhenItFits)
{
    // 100 x 80, box 10: the picture must be narrower than 70 and lower than 50.
    const SizeRectGeometry g({0, 0, 100, 80}, 10, dbpInside);
    EXPECT_EQ(g.CustomMarkOrigin(20, 10), QPoint(40, 35));
    EXPECT_EQ(g.CustomMarkOrigin(69, 49), QPoint(16, 16));
    EXPECT_EQ(g.CustomMarkOrigin(70, 10), std::nullopt);
    EXPECT_EQ(g.CustomMarkOrigin(10, 50), std::nullopt);
    EXPECT_EQ(g.CustomMarkOrigin(0, 0), std::nullopt);
}
