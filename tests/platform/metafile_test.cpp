/*
 * Renders small WMF and EMF files built with the Wmf and Emf helpers, plus the shipped contour and
 * placeholder bitmap, and checks single pixels. The covered features are lines at several sizes,
 * brush and fill-mode fills, pen widths, arc direction, object slot reuse, saved and restored
 * drawing state, stock objects and path fills. The drawings use a 1000-unit frame, so a 200-pixel
 * render puts drawing x at pixel x / 5. inkAt and colorAt probe the QImage, and onImage maps a
 * drawing point into it, letterboxed when the aspect is kept.
 */
#include "tests/platform/metafile_test.h"

using vimago::MetafilePicture;
using namespace vimago::test;

// Drawing: lines, shapes, the drawing state and the shipped pictures.

TEST(MetafileLines, DrawnWhereTheRecordsPutThemAtEverySize)
{
    // A square image, a wide one and a tall one; the tall one keeps the aspect, so the drawing is
    // letterboxed there.
    const RenderSize sizes[] = {{{200, 200}, false}, {{400, 100}, false}, {{100, 300}, true}};
    // ink points lie on the drawn lines; clear points lie beside them and near every edge, where
    // stray or misplaced ink would show.
    const QPointF ink[] = {{500, 250}, {300, 250}, {750, 600}, {750, 300}, {120, 250}};
    const QPointF clear[] = {{500, 600}, {300, 700}, {30, 250}, {970, 250}, {750, 970},
                             {750, 30}};
    for (const LineFile& file : lineFiles()) {
        SCOPED_TRACE(file.name);
        const MetafilePicture pic = loaded(file.bytes);
        ASSERT_FALSE(pic.isNull());
        for (const RenderSize& rs : sizes) {
            SCOPED_TRACE(QStringLiteral("%1x%2").arg(rs.size.width()).arg(rs.size.height())
                             .toStdString());
            const QImage img = pic.render(rs.size, rs.keepAspect);
            ASSERT_EQ(img.size(), rs.size);
            for (QPointF p : ink)
                EXPECT_TRUE(inkAt(img, onImage(p, rs.size, rs.keepAspect)))
                    << "no line at " << p.x() << "," << p.y();
            for (QPointF p : clear)
                EXPECT_FALSE(inkAt(img, onImage(p, rs.size, rs.keepAspect)))
                    << "stray ink at " << p.x() << "," << p.y();
        }
    }
}

TEST(MetafileShapes, FillsFollowTheBrushAndTheFillMode)
{
    const QList<QPoint> outer{{500, 100}, {900, 100}, {900, 500}, {500, 500}};
    const QList<QPoint> inner{{600, 200}, {800, 200}, {800, 400}, {600, 400}};
    auto polyPolygon = [](const QList<QPoint>& a, const QList<QPoint>& b, int dy) {
        QByteArray r;
        // The size is in 16-bit words: 3 for the header, 1 for the polygon count, 2 for the two
        // per-polygon counts and 2 per point. For these two squares that is 3 + 1 + 2 + 16 = 22.
        put32(r, 3 + 1 + 2 + 2 * (a.size() + b.size()));
        put16(r, 0x0538);
        put16(r, 2);
        put16(r, int(a.size()));
        put16(r, int(b.size()));
        for (const auto* poly : {&a, &b})
            for (QPoint p : *poly)
                put16(r, p.x()), put16(r, p.y() + dy);
        return r;
    };
    Wmf wmf;
    wmf.pen(5, 0, 0).brush(0, qRgb(255, 0, 0)).select(0).select(1)
        .rec(0x041B, {400, 400, 100, 100})                // Rectangle bottom, right, top, left
        .raw(polyPolygon(outer, inner, 0))                 // ALTERNATE: the inner square is a hole
        .rec(0x0106, {2}).raw(polyPolygon(outer, inner, 450))  // WINDING: filled through
        .rec(0x0418, {900, 400, 600, 100});               // Ellipse
    const QImage img = loaded(wmf.bytes(true)).render({200, 200}, false);
    // Divides by 5 because 200 pixels cover 1000 units. For example, at(250, 250) reads pixel (50,
    // 50), inside the rectangle spanning 100–400.
    auto at = [&](int x, int y) { return img.pixel(x / 5, y / 5); };
    EXPECT_EQ(at(250, 250), qRgb(255, 0, 0));
    // x 450 falls between the rectangle's right edge at 400 and the outer square's left edge at
    // 500.
    EXPECT_EQ(qAlpha(at(450, 250)), 0);
    EXPECT_EQ(at(550, 300), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(at(700, 300)), 0) << "alternate fill keeps the hole";
    EXPECT_EQ(at(700, 750), qRgb(255, 0, 0)) << "winding fill fills it";
    EXPECT_EQ(at(250, 750), qRgb(255, 0, 0)) << "ellipse centre";
    // (110, 610) is inside the ellipse's 100–400 by 600–900 bounding box but outside the curve.
    EXPECT_EQ(qAlpha(at(110, 610)), 0) << "ellipse corner";
    // Row 19 is drawing y 95, just above the rectangle's top edge at 100, where any outline would
    // reach.
    EXPECT_FALSE(inkAt(img, {50, 19}, 0)) << "the null pen draws no outline";
}

TEST(MetafileShapes, GeometricPensScaleWithThePicture)
{
    // A 40-unit pen in a 1000-unit frame is 8 pixels wide at 200 pixels; a zero-width pen
    // stays one pixel wide however large the picture.
    Wmf wmf;
    wmf.pen(0, 40, qRgb(0, 0, 0)).select(0).line({100, 300}, {900, 300})
        .pen(0, 0, qRgb(0, 0, 0)).select(1).line({100, 700}, {900, 700});
    const MetafilePicture pic = loaded(wmf.bytes(true));
    const QImage small = pic.render({200, 200}, false);
    // The line at y 300 lands on pixel row 60, and an 8-pixel pen covers roughly rows 56–64, so
    // rows 57 and 63 are inked and 54 and 66 are not.
    EXPECT_TRUE(inkAt(small, {100, 57}, 0));
    EXPECT_TRUE(inkAt(small, {100, 63}, 0));
    EXPECT_FALSE(inkAt(small, {100, 66}, 0));
    EXPECT_FALSE(inkAt(small, {100, 54}, 0));
    const QImage large = pic.render({1000, 1000}, false);
    // In the 1000-pixel image the y 700 line sits on row 700; three rows away there must be
    // nothing.
    EXPECT_TRUE(inkAt(large, {500, 700}, 0));
    EXPECT_FALSE(inkAt(large, {500, 703}, 0));
    EXPECT_FALSE(inkAt(large, {500, 697}, 0));
}

TEST(MetafileShapes, ArcsRunCounterclockwiseUnlessTheFileSaysOtherwise)
{
    // From three o'clock to twelve: the upper right quarter, or the other three clockwise.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool clockwise;
    };
    const Case cases[] = {
        {"WMF Arc", Wmf().rec(0x0817, {0, 500, 500, 1000, 1000, 1000, 0, 0}).bytes(true), false},
        {"EMF Arc", Emf().rec(45, {0, 0, 1000, 1000, 1000, 500, 500, 0}).bytes(), false},
        {"EMF Arc clockwise",
         Emf().rec(57, {2}).rec(45, {0, 0, 1000, 1000, 1000, 500, 500, 0}).bytes(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage img = loaded(c.bytes).render({200, 200}, false);
        const int d = 71;   // 500 / sqrt(2), in pixels of the 200-pixel image
        // The probes sit on the circle at 45° in each quadrant. Only the upper right one, at image
        // (100 + d, 100 − d), lies on the counterclockwise path from three o'clock to twelve.
        EXPECT_EQ(inkAt(img, {100 + d, 100 - d}), !c.clockwise);
        EXPECT_EQ(inkAt(img, {100 - d, 100 - d}), c.clockwise);
        EXPECT_EQ(inkAt(img, {100 - d, 100 + d}), c.clockwise);
        EXPECT_EQ(inkAt(img, {100 + d, 100 + d}), c.clockwise);
    }
}

TEST(MetafileState, NewObjectsTakeTheLowestFreeSlot)
{
    // Red pen in slot 0, a brush in 1; deleting 0 and creating the blue pen reuses 0.
    Wmf wmf;
    wmf.pen(0, 0, qRgb(255, 0, 0)).brush(1, 0).rec(0x01F0, {0}).pen(0, 0, qRgb(0, 0, 255))
        .select(0).line({100, 500}, {900, 500});
    const QImage img = loaded(wmf.bytes(true)).render({100, 100}, false);
    // The line at y 500 lands on pixel row 50. Blue there and little red show that select(0) found
    // the new pen in the freed slot.
    const QRgb c = colorAt(img, {50, 50});
    EXPECT_GT(qAlpha(c), 64);
    EXPECT_GT(qBlue(c), 200);
    EXPECT_LT(qRed(c), 50);
}

TEST(MetafileState, RestoreDcBringsBackThePenAndStockObjectsWork)
{
    Emf emf;
    emf.rec(37, {0x80000008})                       // NULL_PEN
        .rec(33, {})                                // SaveDC
        .rec(38, {1, 0, 0, 0, 0x0000FF})            // CreatePen 1: red, cosmetic
        .rec(37, {1}).line({100, 200}, {900, 200})   // drawn
        .rec(34, {-1}).line({100, 500}, {900, 500})  // restored null pen: not drawn
        .rec(40, {1})                               // DeleteObject
        .rec(37, {0x80000007}).line({100, 800}, {900, 800});  // BLACK_PEN
    const QImage img = loaded(emf.bytes()).render({100, 100}, false);
    // The lines at y 200, 500 and 800 land on pixel rows 20, 50 and 80 of the 100-pixel image.
    EXPECT_TRUE(inkAt(img, {50, 20}));
    EXPECT_GT(qRed(colorAt(img, {50, 20})), 200);
    EXPECT_FALSE(inkAt(img, {50, 50}));
    EXPECT_TRUE(inkAt(img, {50, 80}));
}

TEST(MetafileState, PathsFillWithTheCurrentBrush)
{
    Emf emf;
    emf.rec(39, {1, 0, 0x00FF00, 0}).rec(37, {1})  // green solid brush
        .rec(59, {}).line({100, 100}, {900, 100}).rec(54, {500, 900}).rec(61, {}).rec(60, {})
        .rec(62, {0, 0, 0, 0});                     // FillPath
    const QImage img = loaded(emf.bytes()).render({100, 100}, false);
    // The path is the triangle (100, 100), (900, 100), (500, 900), so pixel (50, 30), which is
    // (500, 300), is inside.
    EXPECT_EQ(img.pixel(50, 30), qRgb(0, 255, 0));
    // At y 800 the triangle spans only x 450–550, so x 150 here and x 850 below are outside.
    EXPECT_EQ(qAlpha(img.pixel(15, 80)), 0);
    EXPECT_EQ(qAlpha(img.pixel(85, 80)), 0);
}

TEST(MetafileShipped, DefaultContourOutlinesAHeadInTheDesignerPreview)
{
    MetafilePicture pic;
    QString error;
    ASSERT_TRUE(pic.load(vimago::test::sourceDataFile("Podstawowy.wmf"), &error))
        << error.toStdString();
    EXPECT_EQ(pic.format(), MetafilePicture::Format::PlaceableWmf);
    EXPECT_NEAR(pic.sizeMm().width(), 35.0, 0.01);
    EXPECT_NEAR(pic.sizeMm().height(), 45.0, 0.01);

    // The designer's preview: 185 x 185, centred and proportional.
    const QImage img = pic.render({185, 185}, true);
    // The 35 × 45 mm picture fitted into 185 × 185 is 185 high and 185 × 35 / 45 ≈ 143.9 wide,
    // centred across.
    const QRectF frame = MetafilePicture::fitRect(pic.size(), QRectF(0, 0, 185, 185));
    EXPECT_NEAR(frame.width(), 185.0 * 35 / 45, 0.5);
    // The picture is 350 by 450 tenths of a millimetre, so each probe is scaled by frame width /
    // 350 and frame height / 450.
    auto at = [&](double x, double y) {   // tenths of a millimetre on the photo
        return QPoint(int(frame.left() + x / 350 * frame.width()),
                      int(frame.top() + y / 450 * frame.height()));
    };
    EXPECT_TRUE(inkAt(img, at(175, 50))) << "crown of the head oval";
    EXPECT_TRUE(inkAt(img, at(175, 380))) << "chin";
    EXPECT_TRUE(inkAt(img, at(55, 215))) << "left cheek";
    EXPECT_TRUE(inkAt(img, at(295, 215))) << "right cheek";
    EXPECT_TRUE(inkAt(img, at(92, 418))) << "left shoulder";
    EXPECT_TRUE(inkAt(img, at(258, 418))) << "right shoulder";
    EXPECT_TRUE(inkAt(img, at(140, 385))) << "neck";
    EXPECT_FALSE(inkAt(img, at(110, 120))) << "inside the face, off the guides";
    EXPECT_FALSE(inkAt(img, at(20, 100))) << "beside the head";

    // Outside the photo's frame nothing is painted.
    int outside = 0, inside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool drawn = qAlpha(img.pixel(x, y)) != 0;
            // One pixel of slack on each side absorbs antialiasing at the frame's edges.
            if (x < int(frame.left()) - 1 || x > int(frame.right()) + 1)
                outside += drawn;
            else
                inside += drawn;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 500);
    // The upper bound of a quarter of the image shows the outline is not filled in.
    EXPECT_LT(inside, 185 * 185 / 4);
}

TEST(MetafileShipped, PlaceholderPortraitIsA24BitBitmap)
{
    const QString path = vimago::test::sourceDataFile("P_PaszportIcon.bmp");
    const QByteArray bytes = vimago::test::readFile(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header; the two bytes at offset 28
    // hold bits per pixel.
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(quint8(bytes[28]) | (quint8(bytes[29]) << 8), 24);
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(413, 531));
}
