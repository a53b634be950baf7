/*
 * Builds WMF and EMF bytes by hand for the metafile tests and inspects the images they render to.
 * put16, put32 and putFloat append little-endian values, and Wmf and Emf collect records in a body
 * buffer through chained calls. Only bytes() adds the header, whose sizes come from the finished
 * body, and it can also append the end record. lineFiles() uses both builders to encode one
 * two-line drawing in many ways, loaded() parses bytes through MetafilePicture, and colorAt, inkAt
 * and onImage check where ink lands in the rendered image.
 */
#pragma once
// Writers of metafile records, so each test shows the bytes it feeds the reader, and checks of
// the rendered image: shared by the metafile tests.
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

namespace vimago::test {

// ---- writers of the records, so each test shows the bytes it feeds the reader ----

inline void put16(QByteArray& b, int v)
{
    // Low byte first, so 0x1234 appends 0x34 and then 0x12. Only the low 16 bits of v are kept, so
    // a negative coordinate such as -400 becomes the word 0xFE70.
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// Writes the low word and then the high word, so the whole 32-bit value is little-endian. Taking
// qint64 lets unsigned 32-bit values such as float bits pass in without turning negative.
inline void put32(QByteArray& b, qint64 v)
{
    put16(b, int(v & 0xFFFF));
    put16(b, int((v >> 16) & 0xFFFF));
}

// memcpy copies the IEEE bit pattern without converting the value, so 0.5f is written as its four
// bytes rather than as the integer 0.
inline void putFloat(QByteArray& b, float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    put32(b, bits);
}

// Records go into m_body as they are added, and the largest record size in words is tracked for
// the header. Records can therefore be chained in any order before bytes() is called.
class Wmf {
public:
    // Parameters are 16-bit words, in the order the file stores them (y before x).
    Wmf& rec(int function, std::initializer_list<int> words)
    {
        // Size in 16-bit words: two for the size field, one for the function and one per
        // parameter. A record with two parameter words therefore has size 5.
        m_maxRecord = std::max<qint64>(m_maxRecord, 3 + qint64(words.size()));
        put32(m_body, 3 + qint64(words.size()));
        put16(m_body, function);
        for (int w : words)
            put16(m_body, w);
        return *this;
    }
    Wmf& raw(const QByteArray& bytes)
    {
        // The header counts the largest record in words, hence the byte count halved.
        m_maxRecord = std::max<qint64>(m_maxRecord, bytes.size() / 2);
        m_body.append(bytes);
        return *this;
    }
    Wmf& polyline(int function, const QList<QPoint>& pts)
    {
        QByteArray b;
        // The size is 4 + 2n words: the size field (2), the function (1), the point count (1),
        // then an x and a y for each point. Unlike rec(), this stores x before y, so two points
        // make an 8-word record.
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
        // Red goes in the low byte and blue in the third, the reverse of QRgb's order, and the
        // value is then split into two words. Pure red gives the words 0x00FF and 0x0000.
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
        // Two records, one for each point, each with y before x as rec() expects.
        return rec(0x0214, {a.y(), a.x()}).rec(0x0213, {b.y(), b.x()});
    }
    QByteArray bytes(bool placeable, QRect box = QRect(0, 0, 1000, 1000), bool eof = true) const
    {
        // Works on a copy, so the same builder can produce bytes several times with different
        // options.
        QByteArray body = m_body;
        // The end record is three words with function 0. Pass eof false to get a file that stops
        // without it.
        if (eof)
            put32(body, 3), put16(body, 0);
        QByteArray out;
        if (placeable) {
            put32(out, 0x9AC6CDD7);
            put16(out, 0);
            // The box is written as left, top, right and bottom, with right = left + width, so
            // QRect(-500, -500, 1000, 1000) writes -500, -500, 500, 500.
            put16(out, box.left());
            put16(out, box.top());
            put16(out, box.left() + box.width());
            put16(out, box.top() + box.height());
            put16(out, 254);
            put32(out, 0);
            // XOR of the ten little-endian words written so far (bytes 0 to 19), appended as the
            // eleventh word.
            quint16 checksum = 0;
            for (int i = 0; i < 20; i += 2)
                checksum ^= quint8(out[i]) | (quint8(out[i + 1]) << 8);
            put16(out, checksum);
        }
        put16(out, 1);
        put16(out, 9);
        put16(out, 0x0300);
        // The file size is in words: 9 header words plus the body. An empty builder with eof gives
        // 9 + 3 = 12.
        put32(out, 9 + body.size() / 2);
        put16(out, 8);
        put32(out, m_maxRecord);
        put16(out, 0);
        return out + body;
    }

private:
    QByteArray m_body;
    // Starts at 3, the size of the end record that bytes() may add.
    qint64 m_maxRecord = 3;
};

class Emf {
public:
    // A reference device of 10 pixels per millimetre; the frame in pixels of that device.
    explicit Emf(QRect framePx = QRect(0, 0, 1000, 1000)) : m_frame(framePx) {}
    // Each value becomes one 32-bit field, so rec(27, {100, 250}) gives a 16-byte record: type,
    // size 16, x and y.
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
        // sizeOverride writes a declared size that differs from the payload; the default -1 uses 8
        // plus the payload size.
        put32(m_body, sizeOverride >= 0 ? sizeOverride : 8 + payload.size());
        m_body.append(payload);
        return *this;
    }
    Emf& points(quint32 type, const QList<QPoint>& pts, bool small)
    {
        // The payload is four zero fields, the point count, then x and y pairs. With small the
        // coordinates are 16-bit, otherwise 32-bit. Two small points give 16 + 4 + 8 = 28 payload
        // bytes, a 36-byte record.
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
        // Stores the six matrix entries as floats, in the order m11, m12, m21, m22, dx, dy. A mode
        // of zero or more adds one 32-bit field after them.
        for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
            putFloat(b, float(v));
        if (mode >= 0)
            put32(b, mode);
        return recRaw(type, b);
    }
    // Coordinates are 32-bit and x comes before y, unlike Wmf::line.
    Emf& line(QPoint a, QPoint b) { return rec(27, {a.x(), a.y()}).rec(54, {b.x(), b.y()}); }
    QByteArray bytes(bool eof = true) const
    {
        QByteArray body = m_body;
        if (eof)
            put32(body, 14), put32(body, 20), put32(body, 0), put32(body, 16), put32(body, 20);
        QByteArray h;
        put32(h, 1);
        put32(h, 88);
        // right() and bottom() are inclusive, so the default frame's bounds end at 999. The frame
        // fields below use left + width instead and end at 1000, written as 10000.
        for (int v : {m_frame.left(), m_frame.top(), m_frame.right(), m_frame.bottom()})
            put32(h, v);
        // Frame in hundredths of a millimetre: 10 px per mm.
        for (int v : {m_frame.left(), m_frame.top(), m_frame.left() + m_frame.width(),
                      m_frame.top() + m_frame.height()})
            put32(h, v * 10);
        put32(h, 0x464D4520);
        put32(h, 0x10000);
        // Total size in bytes: the header plus the body, including the end record.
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
inline QRgb colorAt(const QImage& img, QPoint p)
{
    return img.convertToFormat(QImage::Format_ARGB32).pixel(p);
}

// Looks at the (2r+1)-square around p, 3 x 3 by default, so a line rendered one pixel off still
// counts. Pixels outside the image are skipped, and only alpha above 64 counts as ink.
inline bool inkAt(const QImage& img, QPoint p, int radius = 1)
{
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (img.rect().contains(x, y) && qAlpha(img.pixel(x, y)) > 64)
                return true;
    return false;
}

// Where a point of the 1000 x 1000 frame lands in the image.
inline QPoint onImage(QPointF ref, QSize size, bool keepAspect)
{
    // Without keepAspect the frame stretches over the whole size: in a 2000 x 1000 image the point
    // (250, 500) lands at (500, 500). With keepAspect, fitRect decides the area the frame takes.
    QRectF target(QPointF(0, 0), QSizeF(size));
    if (keepAspect)
        target = MetafilePicture::fitRect(QSizeF(1000, 1000), target);
    return (target.topLeft() + QPointF(ref.x() / 1000 * target.width(),
                                       ref.y() / 1000 * target.height())).toPoint();
}

inline MetafilePicture loaded(const QByteArray& bytes)
{
    MetafilePicture pic;
    QString error;
    // EXPECT_TRUE does not stop the test, so a failed load prints the reader's message and the
    // checks that follow still run against the empty picture.
    EXPECT_TRUE(pic.loadFromData(bytes, &error)) << error.toStdString();
    return pic;
}

// The same drawing in many encodings: a horizontal line at y 250 from x 100 to 900 and a
// vertical one at x 750 from y 100 to 900, in a 1000 x 1000 frame.
struct LineFile {
    const char* name;
    QByteArray bytes;
};

inline std::vector<LineFile> lineFiles()
{
    std::vector<LineFile> files;
    files.push_back({"placeable WMF, MoveTo/LineTo",
                     Wmf().line({100, 250}, {900, 250}).line({750, 100}, {750, 900}).bytes(true)});
    // The record with six parameters is 9 words long and draws nothing; the reader must step over
    // it by its size.
    files.push_back({"plain WMF with window, Polyline, an unknown record",
                     Wmf().rec(0x020B, {0, 0}).rec(0x020C, {1000, 1000})
                         .rec(0x0626, {15, 4, 1, 2, 3, 4})
                         .polyline(0x0325, {{100, 250}, {900, 250}})
                         .polyline(0x0325, {{750, 100}, {750, 900}}).bytes(false)});
    // The window origin's y of 1000 and extent's y of -1000 (y words come first) turn the axis
    // over: y 750 in the file draws at 1000 - 750 = 250.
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

// An output size and whether the frame keeps its aspect in it, the same pair that onImage() takes.
struct RenderSize {
    QSize size;
    bool keepAspect;
};

}  // namespace vimago::test
