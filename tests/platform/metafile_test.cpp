#include "platform/metafile.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using vimago::MetafilePicture;
using vimago::test::haveTool;
using vimago::test::runTool;

namespace {

// ---- writers of the records, so each test shows the bytes it feeds the reader ----

void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, qint64 v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int((v >> 16) & 0xFFFF));
}

void putFloat(QByteArray& b, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    put32(b, bits);
}

class Wmf {
public:
    // Parameters are 16-bit words, in the order the file stores them (y before x).
    Wmf& rec(int function, std::initializer_list<int> words)
    {
        m_maxRecord = std::max<qint64>(m_maxRecord, 3 + qint64(words.size()));
        put32(m_body, 3 + qint64(words.size()));
        put16(m_body, function);
        for (int w : words)
            put16(m_body, w);
        return *this;
    }
    Wmf& raw(const QByteArray& bytes)
    {
        m_maxRecord = std::max<qint64>(m_maxRecord, bytes.size() / 2);
        m_body.append(bytes);
        return *this;
    }
    Wmf& polyline(int function, const QList<QPoint>& pts)
    {
        QByteArray b;
        put32(b, 4 + 2 * pts.size());
        put16(b, function);
        put16(b, int(pts.size()));
        for (QPoint p : pts) {
            put16(b, p.x());
            put16(b, p.y());
        }
        return raw(b);
    }
    Wmf& pen(int style, int width, QRgb color)
    {
        const quint32 ref = qRed(color) | (qGreen(color) << 8) | (qBlue(color) << 16);
        return rec(0x02FA, {style, width, 0, int(ref & 0xFFFF), int(ref >> 16)});
    }
    Wmf& brush(int style, QRgb color, int hatch = 0)
    {
        const quint32 ref = qRed(color) | (qGreen(color) << 8) | (qBlue(color) << 16);
        return rec(0x02FC, {style, int(ref & 0xFFFF), int(ref >> 16), hatch});
    }
    Wmf& select(int slot) { return rec(0x012D, {slot}); }
    Wmf& line(QPoint a, QPoint b)
    {
        return rec(0x0214, {a.y(), a.x()}).rec(0x0213, {b.y(), b.x()});
    }
    QByteArray bytes(bool placeable, QRect box = QRect(0, 0, 1000, 1000), bool eof = true) const
    {
        QByteArray body = m_body;
        if (eof)
            put32(body, 3), put16(body, 0);
        QByteArray out;
        if (placeable) {
            put32(out, 0x9AC6CDD7);
            put16(out, 0);
            put16(out, box.left());
            put16(out, box.top());
            put16(out, box.left() + box.width());
            put16(out, box.top() + box.height());
            put16(out, 254);
            put32(out, 0);
            quint16 checksum = 0;
            for (int i = 0; i < 20; i += 2)
                checksum ^= quint8(out[i]) | (quint8(out[i + 1]) << 8);
            put16(out, checksum);
        }
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        put32(out, 9 + body.size() / 2);
        put16(out, 8);
        put32(out, m_maxRecord);
        put16(out, 0);
        return out + body;
    }

private:
    QByteArray m_body;
    qint64 m_maxRecord = 3;
};

class Emf {
public:
    // A reference device of 10 pixels per millimetre; the frame in pixels of that device.
    explicit Emf(QRect framePx = QRect(0, 0, 1000, 1000)) : m_frame(framePx) {}
    Emf& rec(quint32 type, std::initializer_list<qint64> values)
    {
        QByteArray payload;
        for (qint64 v : values)
            put32(payload, v);
        return recRaw(type, payload);
    }
    Emf& recRaw(quint32 type, const QByteArray& payload, qint64 sizeOverride = -1)
    {
        put32(m_body, type);
        put32(m_body, sizeOverride >= 0 ? sizeOverride : 8 + payload.size());
        m_body.append(payload);
        return *this;
    }
    Emf& points(quint32 type, const QList<QPoint>& pts, bool small)
    {
        QByteArray b;
        for (int i = 0; i < 4; ++i)
            put32(b, 0);
        put32(b, pts.size());
        for (QPoint p : pts) {
            if (small)
                put16(b, p.x()), put16(b, p.y());
            else
                put32(b, p.x()), put32(b, p.y());
        }
        return recRaw(type, b);
    }
    Emf& transform(quint32 type, const QTransform& t, int mode = -1)
    {
        QByteArray b;
        for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
            putFloat(b, float(v));
        if (mode >= 0)
            put32(b, mode);
        return recRaw(type, b);
    }
    Emf& line(QPoint a, QPoint b) { return rec(27, {a.x(), a.y()}).rec(54, {b.x(), b.y()}); }
    QByteArray bytes(bool eof = true) const
    {
        QByteArray body = m_body;
        if (eof)
            put32(body, 14), put32(body, 20), put32(body, 0), put32(body, 16), put32(body, 20);
        QByteArray h;
        put32(h, 1);
        put32(h, 88);
        for (int v : {m_frame.left(), m_frame.top(), m_frame.right(), m_frame.bottom()})
            put32(h, v);
        // Frame in hundredths of a millimetre: 10 px per mm.
        for (int v : {m_frame.left(), m_frame.top(), m_frame.left() + m_frame.width(),
                      m_frame.top() + m_frame.height()})
            put32(h, v * 10);
        put32(h, 0x464D4520);
        put32(h, 0x10000);
        put32(h, 88 + body.size());
        put32(h, 0);
        put16(h, 16);
        put16(h, 0);
        for (int v : {0, 0, 0, 2000, 2000, 200, 200})
            put32(h, v);
        return h + body;
    }

private:
    QRect m_frame;
    QByteArray m_body;
};

// ---- reading the rendered image ----

// Colours compared without the premultiplied alpha of the rendered image.
QRgb colorAt(const QImage& img, QPoint p)
{
    return img.convertToFormat(QImage::Format_ARGB32).pixel(p);
}

bool inkAt(const QImage& img, QPoint p, int radius = 1)
{
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (img.rect().contains(x, y) && qAlpha(img.pixel(x, y)) > 64)
                return true;
    return false;
}

// Where a point of the 1000 x 1000 frame lands in the image.
QPoint onImage(QPointF ref, QSize size, bool keepAspect)
{
    QRectF target(QPointF(0, 0), QSizeF(size));
    if (keepAspect)
        target = MetafilePicture::fitRect(QSizeF(1000, 1000), target);
    return (target.topLeft() + QPointF(ref.x() / 1000 * target.width(),
                                       ref.y() / 1000 * target.height())).toPoint();
}

MetafilePicture loaded(const QByteArray& bytes)
{
    MetafilePicture pic;
    QString error;
    EXPECT_TRUE(pic.loadFromData(bytes, &error)) << error.toStdString();
    return pic;
}

// The same drawing in many encodings: a horizontal line at y 250 from x 100 to 900 and a
// vertical one at x 750 from y 100 to 900, in a 1000 x 1000 frame.
struct LineFile {
    const char* name;
    QByteArray bytes;
};

std::vector<LineFile> lineFiles()
{
    std::vector<LineFile> files;
    files.push_back({"placeable WMF, MoveTo/LineTo",
                     Wmf().line({100, 250}, {900, 250}).line({750, 100}, {750, 900}).bytes(true)});
    files.push_back({"plain WMF with window, Polyline, an unknown record",
                     Wmf().rec(0x020B, {0, 0}).rec(0x020C, {1000, 1000})
                         .rec(0x0626, {15, 4, 1, 2, 3, 4})
                         .polyline(0x0325, {{100, 250}, {900, 250}})
                         .polyline(0x0325, {{750, 100}, {750, 900}}).bytes(false)});
    files.push_back({"plain WMF, y-up window",
                     Wmf().rec(0x020B, {1000, 0}).rec(0x020C, {-1000, 1000})
                         .line({100, 750}, {900, 750}).line({750, 900}, {750, 100}).bytes(false)});
    files.push_back({"placeable WMF, box not at the origin, viewport",
                     Wmf().rec(0x020E, {500, 500}).rec(0x020D, {10, 10})
                         .line({-400, -250}, {400, -250}).line({250, -400}, {250, 400})
                         .bytes(true, QRect(-500, -500, 1000, 1000))});
    files.push_back({"placeable WMF, its own window stretched onto the box",
                     Wmf().rec(0x020C, {500, 2000}).line({200, 125}, {1800, 125})
                         .line({1500, 50}, {1500, 450}).bytes(true)});
    files.push_back({"EMF MM_TEXT, MoveToEx/LineTo, a comment record",
                     Emf().recRaw(70, QByteArray(12, 'x'))
                         .line({100, 250}, {900, 250}).line({750, 100}, {750, 900}).bytes()});
    files.push_back({"EMF anisotropic window twice the viewport, Polyline16",
                     Emf().rec(17, {8}).rec(9, {2000, 2000}).rec(11, {1000, 1000})
                         .points(87, {{200, 500}, {1800, 500}}, true)
                         .points(87, {{1500, 200}, {1500, 1800}}, true).bytes()});
    files.push_back({"EMF isotropic: the smaller of the two scales serves both",
                     Emf().rec(17, {7}).rec(9, {2000, 4000}).rec(11, {1000, 1000})
                         .line({400, 1000}, {3600, 1000}).line({3000, 400}, {3000, 3600})
                         .bytes()});
    files.push_back({"EMF world transform halves, Polyline",
                     Emf().transform(35, QTransform::fromScale(0.5, 0.5))
                         .points(4, {{200, 500}, {1800, 500}}, false)
                         .transform(36, QTransform::fromTranslate(0, 0), 2)
                         .points(4, {{1500, 200}, {1500, 1800}}, false).bytes()});
    files.push_back({"EMF MM_HIMETRIC (y up), PolyBezier16",
                     Emf().rec(17, {3})
                         .points(85, {{1000, -2500}, {3000, -2500}, {6000, -2500}, {9000, -2500}}, true)
                         .points(85, {{7500, -1000}, {7500, -3000}, {7500, -6000}, {7500, -9000}}, true)
                         .bytes()});
    files.push_back({"EMF path bracket, StrokePath",
                     Emf().rec(59, {}).line({100, 250}, {900, 250}).line({750, 100}, {750, 900})
                         .rec(60, {}).rec(64, {0, 0, 0, 0}).bytes()});
    return files;
}

struct RenderSize {
    QSize size;
    bool keepAspect;
};

}  // namespace

TEST(MetafileLines, DrawnWhereTheRecordsPutThemAtEverySize)
{
    const RenderSize sizes[] = {{{200, 200}, false}, {{400, 100}, false}, {{100, 300}, true}};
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
    auto at = [&](int x, int y) { return img.pixel(x / 5, y / 5); };
    EXPECT_EQ(at(250, 250), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(at(450, 250)), 0);
    EXPECT_EQ(at(550, 300), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(at(700, 300)), 0) << "alternate fill keeps the hole";
    EXPECT_EQ(at(700, 750), qRgb(255, 0, 0)) << "winding fill fills it";
    EXPECT_EQ(at(250, 750), qRgb(255, 0, 0)) << "ellipse centre";
    EXPECT_EQ(qAlpha(at(110, 610)), 0) << "ellipse corner";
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
    EXPECT_TRUE(inkAt(small, {100, 57}, 0));
    EXPECT_TRUE(inkAt(small, {100, 63}, 0));
    EXPECT_FALSE(inkAt(small, {100, 66}, 0));
    EXPECT_FALSE(inkAt(small, {100, 54}, 0));
    const QImage large = pic.render({1000, 1000}, false);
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
    EXPECT_EQ(img.pixel(50, 30), qRgb(0, 255, 0));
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
    const QRectF frame = MetafilePicture::fitRect(pic.size(), QRectF(0, 0, 185, 185));
    EXPECT_NEAR(frame.width(), 185.0 * 35 / 45, 0.5);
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
            if (x < int(frame.left()) - 1 || x > int(frame.right()) + 1)
                outside += drawn;
            else
                inside += drawn;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 500);
    EXPECT_LT(inside, 185 * 185 / 4);
}

TEST(MetafileShipped, PlaceholderPortraitIsA24BitBitmap)
{
    const QString path = vimago::test::sourceDataFile("P_PaszportIcon.bmp");
    const QByteArray bytes = vimago::test::readFile(path);
    ASSERT_GT(bytes.size(), 54);
    EXPECT_EQ(bytes.left(2), QByteArray("BM"));
    EXPECT_EQ(quint8(bytes[28]) | (quint8(bytes[29]) << 8), 24);
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(413, 531));
}

namespace {

struct Damaged {
    const char* name;
    QByteArray bytes;
    const char* reason;   // part of the expected error text
};

QByteArray randomBytes(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(gen() & 0xFF);
    return b;
}

QByteArray emfPolyPolygon(quint32 polygons, quint32 total, QList<quint32> counts)
{
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        put32(b, 0);
    put32(b, polygons);
    put32(b, total);
    for (quint32 c : counts)
        put32(b, c);
    for (int i = 0; i < 8; ++i)
        put32(b, 100 * i);
    return b;
}

std::vector<Damaged> damagedFiles()
{
    QByteArray wmfPastEnd;
    put32(wmfPastEnd, 1000), put16(wmfPastEnd, 0x0213), put16(wmfPastEnd, 1),
        put16(wmfPastEnd, 2);
    QByteArray wmfZero;
    put32(wmfZero, 0), put16(wmfZero, 0x0213);
    QByteArray wmfHugeCount;
    put32(wmfHugeCount, 8), put16(wmfHugeCount, 0x0325), put16(wmfHugeCount, 30000);
    for (int v : {0, 0, 10, 10})
        put16(wmfHugeCount, v);
    QByteArray wmfNegativeCount;
    put32(wmfNegativeCount, 8), put16(wmfNegativeCount, 0x0324), put16(wmfNegativeCount, -5);
    for (int v : {0, 0, 10, 10})
        put16(wmfNegativeCount, v);
    QByteArray wmfPolygons;
    put32(wmfPolygons, 5), put16(wmfPolygons, 0x0538), put16(wmfPolygons, 60000),
        put16(wmfPolygons, 3);

    const QByteArray goodWmf = Wmf().line({1, 1}, {9, 9}).bytes(false);
    const QByteArray goodEmf = Emf().line({1, 1}, {9, 9}).bytes();
    QByteArray emfHugeHeader = goodEmf;
    emfHugeHeader[4] = char(0xF0), emfHugeHeader[5] = char(0xFF);

    return {
        {"empty", QByteArray(), "empty"},
        {"random bytes", randomBytes(4096, 7), "not a Windows metafile"},
        {"placeable header alone", Wmf().bytes(true).left(22), "damaged"},
        {"WMF cut inside a record header", goodWmf.left(goodWmf.size() - 3), "cut short"},
        {"WMF cut inside a record", goodWmf.left(18 + 8), "past the end"},
        {"WMF record length past the end", Wmf().raw(wmfPastEnd).bytes(false), "past the end"},
        {"WMF zero-length record", Wmf().raw(wmfZero).bytes(false), "impossible length"},
        {"WMF huge point count", Wmf().raw(wmfHugeCount).bytes(false), "too short"},
        {"WMF negative point count", Wmf().raw(wmfNegativeCount).bytes(false), "too short"},
        {"WMF huge polygon count", Wmf().raw(wmfPolygons).bytes(false), "too short"},
        {"WMF without its end record", Wmf().line({1, 1}, {9, 9}).bytes(false, {}, false),
         "end record"},
        {"EMF header size past the end", emfHugeHeader, "header is damaged"},
        {"EMF zero-length record", Emf().recRaw(54, QByteArray(8, '\0'), 0).bytes(),
         "impossible length"},
        {"EMF record length past the end", Emf().recRaw(54, QByteArray(8, '\0'), 4000).bytes(),
         "past the end"},
        {"EMF huge point count",
         Emf().recRaw(4, emfPolyPolygon(0x7FFFFFFF, 0, {}).left(24 + 4)).bytes(), "too short"},
        {"EMF huge polygon count", Emf().recRaw(8, emfPolyPolygon(0xFFFFFFFF, 4, {4})).bytes(),
         "too short"},
        {"EMF polygon counts beyond the total",
         Emf().recRaw(8, emfPolyPolygon(2, 4, {3, 0xFFFFFFFE})).bytes(), "too short"},
        {"EMF without its end record", Emf().line({1, 1}, {9, 9}).bytes(false), "end record"},
        {"EMF cut inside a record", goodEmf.left(88 + 12), "past the end"},
    };
}

}  // namespace

TEST(MetafileDamaged, RefusedWithAReasonAndAnEmptyPicture)
{
    for (const Damaged& d : damagedFiles()) {
        SCOPED_TRACE(d.name);
        MetafilePicture pic = loaded(Wmf().line({1, 1}, {9, 9}).bytes(true));
        QString error;
        EXPECT_FALSE(pic.loadFromData(d.bytes, &error));
        EXPECT_TRUE(pic.isNull()) << "a failed load leaves no earlier picture behind";
        EXPECT_TRUE(error.contains(QLatin1String(d.reason))) << error.toStdString();
        const QImage img = pic.render({50, 50}, true);
        EXPECT_EQ(img.pixel(25, 25), 0u);
    }
}

TEST(MetafileDamaged, AnAbsurdlyComplexDrawingIsRefused)
{
    // 40 polylines of 30000 points each: over the element limit, in under 5 MB.
    QList<QPoint> zigzag;
    for (int i = 0; i < 30000; ++i)
        zigzag.append(QPoint(i % 1000, (i * 7) % 1000));
    Wmf wmf;
    for (int i = 0; i < 40; ++i)
        wmf.polyline(0x0325, zigzag);
    MetafilePicture pic;
    QString error;
    EXPECT_FALSE(pic.loadFromData(wmf.bytes(true), &error));
    EXPECT_TRUE(error.contains(QLatin1String("too many elements"))) << error.toStdString();
    EXPECT_TRUE(pic.isNull());
}

TEST(MetafileDamaged, ErrorNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Kontur.wmf"));
    vimago::test::writeFile(path, randomBytes(100, 3));
    MetafilePicture pic;
    QString error;
    EXPECT_FALSE(pic.load(path, &error));
    EXPECT_TRUE(error.contains(QLatin1String("Kontur.wmf"))) << error.toStdString();
    EXPECT_FALSE(pic.load(dir.filePath(QStringLiteral("missing.emf")), &error));
    EXPECT_TRUE(error.contains(QLatin1String("missing.emf"))) << error.toStdString();
}

TEST(MetafileDamaged, EveryTruncationAndRandomDamageIsSurvived)
{
    const auto lines = lineFiles();
    const QByteArray files[] = {lines[1].bytes, lines[5].bytes, lines[10].bytes,
                                vimago::test::readFile(vimago::test::sourceDataFile("Podstawowy.wmf"))};
    std::mt19937 gen(2024);
    for (const QByteArray& whole : files) {
        ASSERT_FALSE(whole.isEmpty());
        for (qsizetype n = 0; n < whole.size(); ++n) {
            MetafilePicture pic;
            EXPECT_FALSE(pic.loadFromData(whole.left(n))) << "cut at " << n;
        }
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = whole;
            for (int k = 0; k < 4; ++k)
                bytes[qsizetype(gen() % bytes.size())] = char(gen() & 0xFF);
            MetafilePicture pic;
            if (pic.loadFromData(bytes))
                pic.render({64, 64}, round % 2 == 0);   // whatever it holds must paint
        }
    }
}

TEST(MetafileCrossCheck, LibwmfAcceptsOurWmfFiles)
{
    if (!haveTool(QStringLiteral("wmf2svg")))
        GTEST_SKIP() << "wmf2svg (libwmf-bin) not installed";
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("lines.wmf"));
    vimago::test::writeFile(made, lineFiles()[0].bytes);
    struct File {
        QString path;
        int ellipses, polylines, lines;
    };
    const File files[] = {{vimago::test::sourceDataFile("Podstawowy.wmf"), 1, 2, 2},
                          {made, 0, 0, 2}};
    for (const File& f : files) {
        SCOPED_TRACE(f.path.toStdString());
        const QString svg = dir.filePath(QStringLiteral("out.svg"));
        QByteArray err;
        ASSERT_EQ(runTool(QStringLiteral("wmf2svg"), {QStringLiteral("-o"), svg, f.path},
                          nullptr, &err), 0) << err.toStdString();
        const QString text = QString::fromUtf8(vimago::test::readFile(svg));
        EXPECT_EQ(text.count(QLatin1String("<ellipse")), f.ellipses);
        EXPECT_EQ(text.count(QLatin1String("<polyline")), f.polylines);
        EXPECT_EQ(text.count(QLatin1String("<line")), f.lines);
    }
}

TEST(MetafileCrossCheck, RendersAnEmfWrittenByFig2dev)
{
    if (!haveTool(QStringLiteral("fig2dev")))
        GTEST_SKIP() << "fig2dev not installed";
    // contour.fig, in units of 1/1200 inch: a line along y 1200 from x 1200 to 4800, one
    // down x 4800 to y 3600, an ellipse round (3000, 3000) with radii 1200 and 600.
    QTemporaryDir dir;
    const QString emf = dir.filePath(QStringLiteral("contour.emf"));
    QByteArray err;
    ASSERT_EQ(runTool(QStringLiteral("fig2dev"),
                      {QStringLiteral("-L"), QStringLiteral("emf"),
                       QStringLiteral(VIMAGO_SOURCE_DIR "/tests/platform/contour.fig"), emf},
                      nullptr, &err), 0) << err.toStdString();
    MetafilePicture pic;
    QString error;
    ASSERT_TRUE(pic.load(emf, &error)) << error.toStdString();
    EXPECT_EQ(pic.format(), MetafilePicture::Format::Emf);
    // Drawing units are the 1200-dpi device; the frame hugs the drawing and its pen.
    const QRectF b = pic.bounds();
    EXPECT_NEAR(b.left(), 1130, 15);
    EXPECT_NEAR(b.top(), 1130, 15);
    EXPECT_NEAR(b.right(), 4870, 15);
    EXPECT_NEAR(b.bottom(), 3670, 15);
    const QSize size(374, 254);
    const QImage img = pic.render(size, false);
    auto at = [&](double x, double y) {
        return QPoint(int((x - b.left()) / b.width() * size.width()),
                      int((y - b.top()) / b.height() * size.height()));
    };
    EXPECT_TRUE(inkAt(img, at(3000, 1200)));
    EXPECT_TRUE(inkAt(img, at(4800, 2400)));
    EXPECT_TRUE(inkAt(img, at(1800, 3000))) << "ellipse, left";
    EXPECT_TRUE(inkAt(img, at(4200, 3000))) << "ellipse, right";
    EXPECT_TRUE(inkAt(img, at(3000, 2400))) << "ellipse, top";
    EXPECT_FALSE(inkAt(img, at(3000, 3000))) << "inside the unfilled ellipse";
    EXPECT_FALSE(inkAt(img, at(2000, 1800)));
}
