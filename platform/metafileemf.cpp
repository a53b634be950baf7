// Enhanced metafile (".emf").
#include "platform/metafilegdi.h"

namespace vimago::metafile {

namespace {

constexpr quint32 kEmfSignature = 0x464D4520;  // " EMF"
// Handle indices at or above this cap are ignored by slot(), so a damaged index cannot grow the
// object table without bound.
constexpr qsizetype kMaxHandles = 65536;

enum : quint32 {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5, EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9, EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12, EMR_EOF = 14, EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19, EMR_SETBKCOLOR = 25, EMR_MOVETOEX = 27,
    EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32, EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34, EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37, EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40, EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44,
    EMR_ARC = 45, EMR_CHORD = 46, EMR_PIE = 47, EMR_CREATEPALETTE = 49, EMR_LINETO = 54,
    EMR_ARCTO = 55, EMR_SETARCDIRECTION = 57, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64, EMR_ABORTPATH = 68, EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91, EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95, EMR_CREATECOLORSPACE = 99, EMR_CREATECOLORSPACEW = 122,
};

// Plays one EMF record at a time into a GdiPlayer, keeping the table of created pens and brushes
// that SELECTOBJECT and DELETEOBJECT name by index. Every field is read through the RecordView,
// which marks the record failed on any read past its end; readEmf checks that mark after play().
class EmfPlayer {
public:
    GdiPlayer gdi{GdiPlayer::Kind::Emf};
    // At least one slot, since index 0 is reserved and never stored.
    explicit EmfPlayer(qsizetype handles) { m_objects.resize(std::max<qsizetype>(handles, 1)); }

    void play(quint32 type, RecordView& r);

private:
    // Offsets count from the start of the record, whose first 8 bytes hold its type and size, so
    // parameters begin at 8.
    QPointF point(RecordView& r, qsizetype offset)
    {
        return QPointF(r.s32(offset), r.s32(offset + 4));
    }
    QSizeF size(RecordView& r, qsizetype offset)
    {
        return QSizeF(r.s32(offset), r.s32(offset + 4));
    }
    QRectF box(RecordView& r, qsizetype offset)
    {
        // A RECTL is left, top, right, bottom, so the second corner lies 8 bytes on.
        return QRectF(point(r, offset), point(r, offset + 8));
    }
    QTransform xform(RecordView& r, qsizetype offset)
    {
        // Six 32-bit floats in the order m11, m12, m21, m22, dx, dy.
        return QTransform(r.f32(offset), r.f32(offset + 4), r.f32(offset + 8),
                          r.f32(offset + 12), r.f32(offset + 16), r.f32(offset + 20));
    }
    QPolygonF points(RecordView& r, qsizetype offset, quint64 count, bool small);
    void poly(quint32 type, RecordView& r, bool small);
    void polyPoly(quint32 type, RecordView& r, bool small);
    GdiObject* slot(quint32 index);
    void store(RecordView& r, const GdiObject& object);
    void select(quint32 index);

    std::vector<GdiObject> m_objects;
};

QPolygonF EmfPlayer::points(RecordView& r, qsizetype offset, quint64 count, bool small)
{
    const qsizetype step = small ? 4 : 8;
    QPolygonF poly;
    // The count is bounded by the record size before it is multiplied, so count * step cannot
    // overflow: a count larger than the record's byte size could never fit anyway.
    if (count > quint64(r.size()) || !r.has(offset, qsizetype(count) * step)) {
        r.fail();
        return poly;
    }
    poly.reserve(qsizetype(count));
    for (qsizetype i = 0; i < qsizetype(count); ++i) {
        const qsizetype at = offset + i * step;
        // The 16-bit variants store each coordinate as a signed short, 4 bytes a point; the others
        // use two 32-bit values, 8 bytes.
        poly.append(small ? QPointF(r.s16(at), r.s16(at + 2)) : point(r, at));
    }
    return poly;
}

void EmfPlayer::poly(quint32 type, RecordView& r, bool small)
{
    // Bounds (16 bytes), count, points.
    const QPolygonF pts = points(r, 28, r.u32(24), small);
    if (!r.ok())
        return;
    // The 16-bit types lie 83 above their 32-bit twins in the same order, so one switch serves
    // both: POLYGON16 (86) maps to POLYGON (3).
    switch (small ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type) {
    case EMR_POLYBEZIER: gdi.polyBezier(pts, false); break;
    case EMR_POLYGON: gdi.polygon(pts); break;
    case EMR_POLYLINE: gdi.polyline(pts, false); break;
    case EMR_POLYBEZIERTO: gdi.polyBezier(pts, true); break;
    case EMR_POLYLINETO: gdi.polyline(pts, true); break;
    default: break;
    }
}

void EmfPlayer::polyPoly(quint32 type, RecordView& r, bool small)
{
    // Bounds, number of polygons, total points, the count of each, then all points.
    const quint64 polygons = r.u32(24);
    const quint64 total = r.u32(28);
    // The polygon count is bounded by the record size before it is used as a length, and its count
    // array must lie inside the record.
    if (!r.ok() || polygons > quint64(r.size()) || !r.has(32, qsizetype(polygons) * 4)) {
        r.fail();
        return;
    }
    quint64 sum = 0;
    for (qsizetype i = 0; i < qsizetype(polygons); ++i)
        sum += r.u32(32 + 4 * i);
    // The per-polygon counts may not add up to more than the stated total: counts 3 and 4 against
    // a total of 6 are refused.
    if (sum > total) {
        r.fail();
        return;
    }
    // The points start after 32 bytes of fixed fields plus 4 bytes of count per polygon.
    const QPolygonF all = points(r, 32 + qsizetype(polygons) * 4, total, small);
    if (!r.ok())
        return;
    std::vector<QPolygonF> list;
    list.reserve(qsizetype(polygons));
    qsizetype at = 0;
    for (qsizetype i = 0; i < qsizetype(polygons); ++i) {
        const qsizetype count = r.u32(32 + 4 * i);
        list.push_back(all.mid(at, count));
        at += count;
    }
    if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16)
        gdi.polyPolygon(list);
    else
        gdi.polyPolyline(list);
}

GdiObject* EmfPlayer::slot(quint32 index)
{
    // Index 0 stands for the metafile itself; the high bit marks stock objects.
    if (index == 0 || (index & 0x80000000u) || qsizetype(index) >= kMaxHandles)
        return nullptr;
    // The table grows on demand up to kMaxHandles, so a record may name a handle beyond the count
    // the header gave.
    if (qsizetype(index) >= qsizetype(m_objects.size()))
        m_objects.resize(index + 1);
    return &m_objects[index];
}

void EmfPlayer::store(RecordView& r, const GdiObject& object)
{
    // Every create record carries its handle index at offset 8.
    const quint32 index = r.u32(8);
    if (!r.ok())
        return;
    if (GdiObject* s = slot(index))
        *s = object;
}

void EmfPlayer::select(quint32 index)
{
    // Stock objects are built on the spot and never stored: 0 to 4 are solid brushes stepping from
    // white to black, 5 a null brush, 6 to 8 a white, a black and a null pen, 18 a white brush and
    // 19 a black pen; other stock numbers select nothing.
    if (index & 0x80000000u) {
        const quint32 stock = index & 0x7FFFFFFFu;
        const int greys[] = {255, 192, 128, 64, 0};
        if (stock <= 4)
            gdi.selectBrush(GdiBrush::fromStyle(0, QColor(greys[stock], greys[stock],
                                                          greys[stock]), 0));
        else if (stock == 5)
            gdi.selectBrush(GdiBrush::fromStyle(1, Qt::black, 0));
        else if (stock == 6)
            gdi.selectPen(GdiPen::fromStyle(0, 0, Qt::white));
        else if (stock == 7 || stock == 19)
            gdi.selectPen(GdiPen::fromStyle(0, 0, Qt::black));
        else if (stock == 8)
            gdi.selectPen(GdiPen::fromStyle(5, 0, Qt::black));
        else if (stock == 18)
            gdi.selectBrush(GdiBrush::fromStyle(0, Qt::white, 0));
        return;
    }
    // An index outside the table selects nothing, and a slot holding neither a pen nor a brush
    // leaves both as they are.
    if (index == 0 || qsizetype(index) >= qsizetype(m_objects.size()))
        return;
    const GdiObject& object = m_objects[index];
    if (object.kind == GdiObject::Pen)
        gdi.selectPen(object.pen);
    else if (object.kind == GdiObject::Brush)
        gdi.selectBrush(object.brush);
}

void EmfPlayer::play(quint32 type, RecordView& r)
{
    // Any type not listed here falls to default and is skipped without error.
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE:
    case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
        poly(type, r, false);
        break;
    case EMR_POLYBEZIER16: case EMR_POLYGON16: case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
        poly(type, r, true);
        break;
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: polyPoly(type, r, false); break;
    case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: polyPoly(type, r, true); break;
    // A short record here reads zeros into the player, but readEmf then rejects the whole file;
    // the cases below that check r.ok() keep half-read values out of the player.
    case EMR_SETWINDOWEXTEX: gdi.setWindowExt(size(r, 8)); break;
    case EMR_SETWINDOWORGEX: gdi.setWindowOrg(point(r, 8)); break;
    case EMR_SETVIEWPORTEXTEX: gdi.setViewportExt(size(r, 8)); break;
    case EMR_SETVIEWPORTORGEX: gdi.setViewportOrg(point(r, 8)); break;
    case EMR_SCALEVIEWPORTEXTEX:
        gdi.scaleViewportExt(r.s32(8), r.s32(12), r.s32(16), r.s32(20));
        break;
    case EMR_SCALEWINDOWEXTEX:
        gdi.scaleWindowExt(r.s32(8), r.s32(12), r.s32(16), r.s32(20));
        break;
    case EMR_SETMAPMODE: gdi.setMapMode(int(r.u32(8))); break;
    case EMR_SETBKMODE: gdi.setBkMode(int(r.u32(8))); break;
    case EMR_SETPOLYFILLMODE: gdi.setPolyFillMode(int(r.u32(8))); break;
    case EMR_SETBKCOLOR: gdi.setBkColor(toQColor(r.u32(8))); break;
    case EMR_SETARCDIRECTION: gdi.setArcDirection(int(r.u32(8))); break;
    case EMR_MOVETOEX: gdi.moveTo(point(r, 8)); break;
    case EMR_LINETO: {
        const QPointF p = point(r, 8);
        if (r.ok())
            gdi.lineTo(p);
        break;
    }
    case EMR_SAVEDC: gdi.saveDC(); break;
    case EMR_RESTOREDC: gdi.restoreDC(r.s32(8)); break;
    case EMR_SETWORLDTRANSFORM: {
        const QTransform t = xform(r, 8);
        if (r.ok())
            gdi.setWorldTransform(t);
        break;
    }
    case EMR_MODIFYWORLDTRANSFORM: {
        const QTransform t = xform(r, 8);
        // The mode follows the 24-byte matrix, at offset 32.
        const quint32 mode = r.u32(32);
        if (r.ok())
            gdi.modifyWorldTransform(t, mode);
        break;
    }
    case EMR_ELLIPSE:
    case EMR_RECTANGLE: {
        const QRectF b = box(r, 8);
        if (!r.ok())
            break;
        if (type == EMR_ELLIPSE)
            gdi.ellipse(b);
        else
            gdi.rectangle(b);
        break;
    }
    case EMR_ROUNDRECT: {
        const QRectF b = box(r, 8);
        const QSizeF corner = size(r, 24);
        if (r.ok())
            gdi.roundRect(b, corner);
        break;
    }
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_ARCTO: {
        const QRectF b = box(r, 8);
        const QPointF start = point(r, 24), end = point(r, 32);
        if (!r.ok())
            break;
        const auto kind = type == EMR_ARC ? GdiPlayer::Arc
                          : type == EMR_CHORD ? GdiPlayer::Chord
                          : type == EMR_PIE ? GdiPlayer::Pie
                                            : GdiPlayer::ArcTo;
        gdi.arc(kind, b, start, end);
        break;
    }
    case EMR_CREATEPEN: {
        GdiObject object;
        object.kind = GdiObject::Pen;
        // Style at 12, width from the x of the point at 16, colour at 24; the y at 20 is not read.
        object.pen = GdiPen::fromStyle(r.u32(12), r.s32(16), toQColor(r.u32(24)));
        store(r, object);
        break;
    }
    case EMR_EXTCREATEPEN: {
        const quint32 style = r.u32(28);
        // The pen type sits in bits 16 to 19; only geometric pens take the stated width, cosmetic
        // ones get width 0 and so draw one pixel wide.
        const bool geometric = (style & 0x000F0000u) == 0x00010000u;
        GdiObject object;
        object.kind = GdiObject::Pen;
        object.pen = GdiPen::fromStyle(style, geometric ? double(r.u32(32)) : 0.0,
                                       toQColor(r.u32(40)));
        if (r.u32(36) == 1)  // BS_NULL: the pen draws nothing
            object.pen.null = true;
        store(r, object);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        GdiObject object;
        object.kind = GdiObject::Brush;
        // Brush style, colour and hatch at offsets 12, 16 and 20.
        object.brush = GdiBrush::fromStyle(r.u32(12), toQColor(r.u32(16)), r.u32(20));
        store(r, object);
        break;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        GdiObject object;
        object.kind = GdiObject::Brush;
        // Pattern and bitmap brushes are not decoded: style 3 reaches fromStyle's default case and
        // fills mid grey.
        object.brush = GdiBrush::fromStyle(3, Qt::gray, 0);
        store(r, object);
        break;
    }
    case EMR_CREATEPALETTE:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_CREATECOLORSPACE:
    case EMR_CREATECOLORSPACEW: {
        // Fonts, palettes and colour spaces still take their handle, so a later SELECTOBJECT of
        // that index does not pick up an older pen or brush.
        GdiObject object;
        object.kind = GdiObject::Other;
        store(r, object);
        break;
    }
    case EMR_SELECTOBJECT: {
        const quint32 index = r.u32(8);
        if (r.ok())
            select(index);
        break;
    }
    case EMR_DELETEOBJECT: {
        const quint32 index = r.u32(8);
        if (!r.ok())
            break;
        // The slot is reset to a default object; indices slot() rejects are ignored.
        if (GdiObject* s = slot(index))
            *s = GdiObject();
        break;
    }
    case EMR_BEGINPATH: gdi.beginPath(); break;
    case EMR_ENDPATH: gdi.endPath(); break;
    case EMR_CLOSEFIGURE: gdi.closeFigure(); break;
    case EMR_ABORTPATH: gdi.abortPath(); break;
    case EMR_FILLPATH: gdi.fillPath(); break;
    case EMR_STROKEPATH: gdi.strokePath(); break;
    case EMR_STROKEANDFILLPATH: gdi.strokeAndFillPath(); break;
    default: break;
    }
}

// Both corners are taken as given, so a reversed rectangle stays reversed here.
QRectF rectl(RecordView& r, qsizetype offset)
{
    return QRectF(QPointF(r.s32(offset), r.s32(offset + 4)),
                  QPointF(r.s32(offset + 8), r.s32(offset + 12)));
}

}  // namespace

// Checks the header, sets the device scale from it, plays every record up to EMR_EOF and takes the
// bounds from the header frame; any damaged record fails the whole read with a message naming its
// number and byte offset.
bool readEmf(const QByteArray& bytes, Picture& picture, QString& error)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype total = bytes.size();
    RecordView header(data, total);
    const quint32 headerSize = header.u32(4);
    // ok() catches a buffer too short for the fields read above, which read as 0.
    if (header.u32(0) != EMR_HEADER || header.u32(40) != kEmfSignature || !header.ok()) {
        error = QStringLiteral("not an enhanced metafile");
        return false;
    }
    // Records start where the header ends, so its stated size must cover the fixed 88 bytes and
    // lie within the file.
    if (headerSize < 88 || headerSize > quint64(total)) {
        error = QStringLiteral("the enhanced metafile header is damaged");
        return false;
    }
    const QRectF deviceBounds = rectl(header, 8);
    const QRectF frame = rectl(header, 24);   // hundredths of a millimetre
    // The handle count sizes the player's object table.
    const quint16 handles = header.u16(56);
    const QSizeF devicePx(header.s32(72), header.s32(76));
    QSizeF deviceMm(header.s32(80), header.s32(84));
    // The optional header extensions end where the description or pixel format begins.
    quint32 fixedSize = headerSize;
    // A description whose offset lies inside the stated header ends the fixed part there; the
    // pixel format fields at 88 and 92 are treated alike once the header reaches them.
    if (header.u32(60) > 0 && header.u32(64) >= 88)
        fixedSize = std::min(fixedSize, header.u32(64));
    if (fixedSize >= 100 && header.u32(88) > 0 && header.u32(92) >= 88)
        fixedSize = std::min(fixedSize, header.u32(92));
    // The micrometre size, when present and positive, replaces the millimetre size: 320000 becomes
    // 320 mm.
    if (fixedSize >= 108 && header.s32(100) > 0 && header.s32(104) > 0)
        deviceMm = QSizeF(header.s32(100) / 1000.0, header.s32(104) / 1000.0);

    EmfPlayer player(handles);
    const bool deviceKnown = devicePx.width() > 0 && devicePx.height() > 0 &&
                             deviceMm.width() > 0 && deviceMm.height() > 0;
    // Pixels per millimetre of the recording device: 1920 px over 508 mm gives about 3.78; without
    // a usable size 96 dpi is assumed.
    const QSizeF pxPerMm = deviceKnown ? QSizeF(devicePx.width() / deviceMm.width(),
                                                devicePx.height() / deviceMm.height())
                                       : QSizeF(96 / 25.4, 96 / 25.4);
    player.gdi.setDevicePixelsPerMm(pxPerMm);

    qsizetype pos = headerSize;
    bool sawEnd = false;
    // Numbering starts at 2, the header counting as record 1.
    for (int index = 2; pos < total; ++index) {
        if (total - pos < 8) {
            error = QStringLiteral("record %1 at byte %2 is cut short").arg(index).arg(pos);
            return false;
        }
        const quint32 type = header.u32(pos);
        const quint32 size = header.u32(pos + 4);
        if (size < 8) {
            error = QStringLiteral("record %1 at byte %2 has an impossible length of %3 bytes")
                        .arg(index).arg(pos).arg(size);
            return false;
        }
        // Compared in 64 bits, so a length near 4 GB cannot wrap.
        if (qint64(size) > total - pos) {
            error = QStringLiteral("record %1 at byte %2 runs past the end of the file")
                        .arg(index).arg(pos);
            return false;
        }
        // Nothing after the end record is read.
        if (type == EMR_EOF) {
            sawEnd = true;
            break;
        }
        RecordView record(data + pos, size);
        player.play(type, record);
        if (!record.ok()) {
            error = QStringLiteral("record %1 (type %2) at byte %3 is too short for its contents")
                        .arg(index).arg(type).arg(pos);
            return false;
        }
        // Checked after every record, so an oversized drawing stops as soon as it passes the
        // limit.
        if (player.gdi.tooComplex()) {
            error = QStringLiteral("the drawing has too many elements");
            return false;
        }
        pos += size;
    }
    if (!sawEnd) {
        error = QStringLiteral("the file ends without its end record");
        return false;
    }

    picture.ops = player.gdi.takeOps();
    const QRectF f = frame.normalized();
    // Frame values are hundredths of a millimetre: a frame 0..21000 wide at 3.78 px/mm gives
    // bounds 0..793.8 device pixels and a width of 210 mm.
    if (f.width() > 0 && f.height() > 0) {
        // The frame is what a player maps onto the target rectangle.
        picture.bounds = QRectF(QPointF(f.left() / 100 * pxPerMm.width(),
                                        f.top() / 100 * pxPerMm.height()),
                                QPointF(f.right() / 100 * pxPerMm.width(),
                                        f.bottom() / 100 * pxPerMm.height()));
        picture.sizeMm = f.size() / 100;
    } else if (deviceBounds.right() >= deviceBounds.left() &&
               deviceBounds.bottom() >= deviceBounds.top()) {
        picture.bounds = QRectF(deviceBounds.topLeft(),
                                deviceBounds.bottomRight() + QPointF(1, 1));
    } else {
        picture.bounds = GdiPlayer::extents(picture.ops);
    }
    return true;
}

}  // namespace vimago::metafile
