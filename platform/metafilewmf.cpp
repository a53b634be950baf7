// Windows metafile (".wmf"), plain or with the placeable header in front.
#include "platform/metafilegdi.h"

#include <set>

namespace vimago::metafile {

namespace {

// When the first 32-bit word of the file equals this key, readWmf treats the first 22 bytes as a
// placeable header that comes before the metafile header.
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
// This caps the object table: with this many slots held and none free, addObject drops the new
// object, so a later SelectObject of that number finds nothing.
constexpr int kMaxObjects = 65535;

// Record functions we act on. Others are skipped by their size.
enum : quint16 {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
};

// WmfPlayer decodes the parameters of one record at a time, as readWmf passes them in, and turns
// them into GdiPlayer calls. It also keeps the WMF object table that create, select and delete
// records share.
class WmfPlayer {
public:
    GdiPlayer gdi{GdiPlayer::Kind::Wmf};

    void play(quint16 function, RecordView& r);

private:
    // Parameters are 16-bit words after the 6-byte record header.
    qint16 w(RecordView& r, int index) { return r.s16(6 + 2 * index); }
    // WMF stores a point with y first, so word index holds y and word index+1 holds x. For
    // example, the words 10, 20 give QPointF(20, 10).
    QPointF yx(RecordView& r, int index) { return QPointF(w(r, index + 1), w(r, index)); }
    QSizeF yxSize(RecordView& r, int index) { return QSizeF(w(r, index + 1), w(r, index)); }
    // Bottom, right, top, left: the order the rectangle records store their box in.
    QRectF box(RecordView& r, int index)
    {
        // Words index+3 and index+2 give the left and top corner, and words index+1 and index give
        // the right and bottom corner.
        return QRectF(QPointF(w(r, index + 3), w(r, index + 2)),
                      QPointF(w(r, index + 1), w(r, index)));
    }
    QPolygonF points(RecordView& r, qsizetype offset, qsizetype count);
    void addObject(const GdiObject& object);
    void polyPolygon(RecordView& r);

    std::vector<GdiObject> m_objects;
    std::set<int> m_freeSlots;   // deleted slots below m_objects.size()
};

// Reads count points, each two signed 16-bit words (x then y), starting at byte offset. A negative
// count, or one whose 4*count bytes do not fit, marks the record bad and returns an empty polygon
// before anything is reserved.
QPolygonF WmfPlayer::points(RecordView& r, qsizetype offset, qsizetype count)
{
    QPolygonF poly;
    if (count < 0 || !r.has(offset, count * 4)) {
        r.fail();
        return poly;
    }
    poly.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        poly.append(QPointF(r.s16(offset + 4 * i), r.s16(offset + 4 * i + 2)));
    return poly;
}

// The number a WMF file uses to select an object is its slot index, so the order of creates and
// deletes decides which slot each new object lands in.
void WmfPlayer::addObject(const GdiObject& object)
{
    // A new object takes the lowest free slot; SelectObject refers to slots by number.
    if (!m_freeSlots.empty()) {
        m_objects[*m_freeSlots.begin()] = object;
        m_freeSlots.erase(m_freeSlots.begin());
    } else if (int(m_objects.size()) < kMaxObjects) {
        m_objects.push_back(object);
    }
}

// The layout is a polygon count at byte 6, then one point count per polygon, then all the points
// back to back. For example, with two polygons of 3 and 4 points, the counts sit at bytes 8 and
// 10, the first polygon's points start at 12, and the second's start at 24.
void WmfPlayer::polyPolygon(RecordView& r)
{
    const quint16 polygons = r.u16(6);
    // The whole count array is checked before the loop reads it, so the u16 reads of the counts
    // can't run past the record.
    if (!r.has(8, qsizetype(polygons) * 2)) {
        r.fail();
        return;
    }
    qsizetype offset = 8 + qsizetype(polygons) * 2;
    std::vector<QPolygonF> list;
    list.reserve(polygons);
    // The loop stops at the first polygon that doesn't fit. Nothing is then drawn, and readWmf
    // reports the record as too short.
    for (int i = 0; i < polygons && r.ok(); ++i) {
        const qsizetype count = r.u16(8 + 2 * i);
        list.push_back(points(r, offset, count));
        offset += count * 4;
    }
    if (r.ok())
        gdi.polyPolygon(list);
}

// Unknown functions fall through to default and are skipped. Most cases pass values without
// checking ok(): a short record reads as zeros, and readWmf then rejects the whole file, so those
// zeros never reach a finished picture.
void WmfPlayer::play(quint16 function, RecordView& r)
{
    switch (function) {
    case META_SETBKMODE: gdi.setBkMode(r.u16(6)); break;
    case META_SETMAPMODE: gdi.setMapMode(r.u16(6)); break;
    case META_SETPOLYFILLMODE: gdi.setPolyFillMode(r.u16(6)); break;
    case META_SETBKCOLOR: gdi.setBkColor(toQColor(r.u32(6))); break;
    case META_SAVEDC: gdi.saveDC(); break;
    case META_RESTOREDC: gdi.restoreDC(w(r, 0)); break;
    case META_SETWINDOWORG: gdi.setWindowOrg(yx(r, 0)); break;
    case META_SETWINDOWEXT: gdi.setWindowExt(yxSize(r, 0)); break;
    case META_SETVIEWPORTORG: gdi.setViewportOrg(yx(r, 0)); break;
    case META_SETVIEWPORTEXT: gdi.setViewportExt(yxSize(r, 0)); break;
    case META_OFFSETWINDOWORG: gdi.offsetWindowOrg(yx(r, 0)); break;
    case META_OFFSETVIEWPORTORG: gdi.offsetViewportOrg(yx(r, 0)); break;
    case META_SCALEWINDOWEXT:
        // The record stores the four words in reverse order, so word 3 is the x numerator, word 2
        // the x denominator, word 1 the y numerator and word 0 the y denominator.
        gdi.scaleWindowExt(w(r, 3), w(r, 2), w(r, 1), w(r, 0));
        break;
    case META_SCALEVIEWPORTEXT:
        gdi.scaleViewportExt(w(r, 3), w(r, 2), w(r, 1), w(r, 0));
        break;
    case META_MOVETO: gdi.moveTo(yx(r, 0)); break;
    case META_LINETO: {
        const QPointF p = yx(r, 0);
        // A short LineTo record is dropped here, so no line to a zero point gets drawn.
        if (r.ok())
            gdi.lineTo(p);
        break;
    }
    case META_POLYLINE:
    case META_POLYGON: {
        // The point count is word 0 (byte 6) and the points start at byte 8. The count is read
        // signed, so points() rejects a count of 32768 or more as negative.
        const QPolygonF poly = points(r, 8, w(r, 0));
        if (!r.ok())
            break;
        if (function == META_POLYLINE)
            gdi.polyline(poly, false);
        else
            gdi.polygon(poly);
        break;
    }
    case META_POLYPOLYGON: polyPolygon(r); break;
    case META_ELLIPSE:
    case META_RECTANGLE: {
        const QRectF b = box(r, 0);
        if (!r.ok())
            break;
        if (function == META_ELLIPSE)
            gdi.ellipse(b);
        else
            gdi.rectangle(b);
        break;
    }
    case META_ROUNDRECT: {
        // The corner height is word 0 and the corner width is word 1. The box follows at words 2
        // to 5.
        const QSizeF corner(w(r, 1), w(r, 0));
        const QRectF b = box(r, 2);
        if (r.ok())
            gdi.roundRect(b, corner);
        break;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        // The end point is in words 0 and 1, the start point in words 2 and 3, and the bounding
        // box in words 4 to 7.
        const QPointF end = yx(r, 0), start = yx(r, 2);
        const QRectF b = box(r, 4);
        if (!r.ok())
            break;
        const auto kind = function == META_ARC ? GdiPlayer::Arc
                          : function == META_PIE ? GdiPlayer::Pie
                                                 : GdiPlayer::Chord;
        gdi.arc(kind, b, start, end);
        break;
    }
    case META_CREATEPENINDIRECT: {
        GdiObject object;
        object.kind = GdiObject::Pen;
        // The style is at byte 6, the width is word 1 (byte 8) and the colour is the 32-bit value
        // at byte 12.
        object.pen = GdiPen::fromStyle(r.u16(6), w(r, 1), toQColor(r.u32(12)));
        if (r.ok())
            addObject(object);
        break;
    }
    case META_CREATEBRUSHINDIRECT: {
        GdiObject object;
        object.kind = GdiObject::Brush;
        // The style is at byte 6, the colour at byte 8 and the hatch at byte 12.
        object.brush = GdiBrush::fromStyle(r.u16(6), toQColor(r.u32(8)), r.u16(12));
        if (r.ok())
            addObject(object);
        break;
    }
    // The pattern data is not read. These records become a grey brush built with fromStyle(3,
    // ...), which still takes a slot so later object numbers line up with the file.
    case META_CREATEPATTERNBRUSH:
    case META_DIBCREATEPATTERNBRUSH: {
        GdiObject object;
        object.kind = GdiObject::Brush;
        object.brush = GdiBrush::fromStyle(3, Qt::gray, 0);
        addObject(object);
        break;
    }
    // These objects are never drawn with. They still take a slot so the slot numbers that follow
    // stay in step.
    case META_CREATEPALETTE:
    case META_CREATEFONTINDIRECT:
    case META_CREATEREGION: {
        GdiObject object;
        object.kind = GdiObject::Other;
        addObject(object);
        break;
    }
    case META_SELECTOBJECT: {
        const quint16 index = r.u16(6);
        // An index past the table is ignored. Selecting an Empty or Other slot leaves the current
        // pen and brush as they were.
        if (!r.ok() || index >= m_objects.size())
            break;
        const GdiObject& object = m_objects[index];
        if (object.kind == GdiObject::Pen)
            gdi.selectPen(object.pen);
        else if (object.kind == GdiObject::Brush)
            gdi.selectBrush(object.brush);
        break;
    }
    case META_DELETEOBJECT: {
        const quint16 index = r.u16(6);
        // Only a live slot is freed. Its number then goes to the next object created, as the
        // lowest free slot.
        if (r.ok() && index < m_objects.size() && m_objects[index].kind != GdiObject::Empty) {
            m_objects[index] = GdiObject();
            m_freeSlots.insert(index);
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

// readWmf reads the optional placeable header and checks the 18-byte metafile header. It then
// plays each record until the end record and picks the picture's bounds.
bool readWmf(const QByteArray& bytes, Picture& picture, QString& error)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    RecordView file(data, size);
    WmfPlayer player;
    qsizetype pos = 0;
    bool placeable = false;
    QRectF placeableBox;

    // A file shorter than 4 bytes reads 0 here and marks file bad, and the header check below
    // catches that through !file.ok().
    if (file.u32(0) == kPlaceableKey) {
        // The box corners are the signed words at bytes 6 to 12, and the units per inch are at
        // byte 14.
        if (size < 22) {
            error = QStringLiteral("the placeable header is cut short");
            return false;
        }
        placeable = true;
        // Normalising keeps the size positive when the corners are stored reversed.
        placeableBox = QRectF(QPointF(file.s16(6), file.s16(8)),
                              QPointF(file.s16(10), file.s16(12))).normalized();
        const quint16 inch = file.u16(14);
        if (placeableBox.width() > 0 && placeableBox.height() > 0) {
            // The box is what the target shows, in the box's proportions; the file's own
            // window, when it sets one, is stretched onto it as Windows players do.
            player.gdi.setWindowOrg(placeableBox.topLeft());
            player.gdi.setWindowExt(placeableBox.size());
            player.gdi.setFrame(placeableBox);
            // For example, a box 2540 units wide with 1000 units per inch gives 2540 × 25.4 / 1000
            // = 64.516 mm.
            if (inch > 0)
                picture.sizeMm = placeableBox.size() * (25.4 / inch);
        }
        pos = 22;
    }

    const quint16 type = file.u16(pos);
    const quint16 headerWords = file.u16(pos + 2);
    // The header must have type 1 or 2, a header size of 9 words (18 bytes), and at least 18 bytes
    // left after pos.
    if (!file.ok() || size - pos < 18 || (type != 1 && type != 2) || headerWords != 9) {
        error = placeable ? QStringLiteral("the metafile header is damaged")
                          : QStringLiteral("not a Windows metafile");
        return false;
    }
    pos += 18;

    bool sawEnd = false;
    // Each record starts with its size in 16-bit words as a 32-bit value, followed by the function
    // word. index counts records from 1, only for the error messages.
    for (int index = 1; pos < size; ++index) {
        if (size - pos < 6) {
            error = QStringLiteral("record %1 at byte %2 is cut short").arg(index).arg(pos);
            return false;
        }
        const quint32 words = file.u32(pos);
        const quint16 function = file.u16(pos + 4);
        // Fewer than 3 words can't hold the 6-byte record header, and a size of 0 would leave pos
        // where it is and loop forever.
        if (words < 3) {
            error = QStringLiteral("record %1 at byte %2 has an impossible length of %3 words")
                        .arg(index).arg(pos).arg(words);
            return false;
        }
        // The size in words is compared against half the bytes left, which avoids doubling a
        // 32-bit size. For example, 100 bytes left allow at most 50 words.
        if (qint64(words) > (size - pos) / 2) {
            error = QStringLiteral("record %1 at byte %2 runs past the end of the file")
                        .arg(index).arg(pos);
            return false;
        }
        // Any bytes after the end record are ignored.
        if (function == META_EOF) {
            sawEnd = true;
            break;
        }
        // The view covers the whole record, header included, which is why the parameter offsets
        // start at 6.
        RecordView record(data + pos, qsizetype(words) * 2);
        player.play(function, record);
        if (!record.ok()) {
            error = QStringLiteral("record %1 (function 0x%2) at byte %3 is too short for its "
                                   "contents")
                        .arg(index).arg(function, 4, 16, QLatin1Char('0')).arg(pos);
            return false;
        }
        // The check runs after every record, so a file with a flood of shapes is refused while it
        // is still being played.
        if (player.gdi.tooComplex()) {
            error = QStringLiteral("the drawing has too many elements");
            return false;
        }
        pos += qsizetype(words) * 2;
    }
    if (!sawEnd) {
        error = QStringLiteral("the file ends without its end record");
        return false;
    }

    // The target rectangle shows the window in force when drawing began; a plain file
    // that never set one is shown by the extent of what it draws.
    const QRectF window = player.gdi.frozenWindow();
    picture.ops = player.gdi.takeOps();
    // The placeable box wins first, then a window set before drawing began, and then the extent of
    // the drawn shapes.
    if (placeableBox.width() > 0 && placeableBox.height() > 0)
        picture.bounds = placeableBox;
    else if (player.gdi.windowSetBeforeDrawing() && window.width() > 0 && window.height() > 0)
        picture.bounds = window;
    else
        picture.bounds = GdiPlayer::extents(picture.ops);
    return true;
}

}  // namespace vimago::metafile
