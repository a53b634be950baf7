/*
 * Loads a contour picture by testing its first bytes, hands the bytes to the EMF or WMF reader,
 * and keeps the resulting list of drawing operations behind a shared pointer that copies of the
 * object share. draw() maps the picture's bounds onto a target rectangle with one transform
 * applied to every operation's path, scaling pen widths by that transform; render() wraps draw()
 * with an image of the requested size. A failed load leaves the object cleared, with format None.
 */
#include "platform/metafile.h"

#include "platform/metafilegdi.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <cmath>

namespace vimago {

namespace {

// The square root of the absolute determinant, the average linear scale: a scale of 4 by 1 gives
// 2.
double scaleOf(const QTransform& t)
{
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// A frame of zero width or height (one straight line) still needs a finite mapping.
QRectF drawableFrame(QRectF frame)
{
    // Widens a zero or negative width to one unit centred on the left edge: a frame at x=10 with
    // width 0 becomes 9.5 to 10.5. Height is treated the same way.
    if (frame.width() <= 0)
        frame.adjust(-0.5, 0, 0.5 - frame.width(), 0);
    if (frame.height() <= 0)
        frame.adjust(0, -0.5, 0, 0.5 - frame.height());
    return frame;
}

}  // namespace

MetafilePicture::MetafilePicture() = default;
MetafilePicture::~MetafilePicture() = default;
MetafilePicture::MetafilePicture(const MetafilePicture&) = default;
MetafilePicture& MetafilePicture::operator=(const MetafilePicture&) = default;

void MetafilePicture::clear()
{
    m_picture.reset();
    m_format = Format::None;
}

bool MetafilePicture::load(const QString& path, QString* error)
{
    clear();
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot open the file (%2)").arg(shown, file.errorString());
        return false;
    }
    // Checked before reading and again on the bytes read, in case the read returns more than
    // size() reported.
    if (file.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("%1: the file is too large for a contour picture").arg(shown);
        return false;
    }
    // Read by what the file holds: read(kMaxFileSize + 1) would first make a buffer that large,
    // 32 MB for every contour.
    const QByteArray bytes = file.readAll();
    if (bytes.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("%1: the file is too large for a contour picture").arg(shown);
        return false;
    }
    QString reason;
    if (!loadFromData(bytes, &reason)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(shown, reason);
        return false;
    }
    return true;
}

bool MetafilePicture::loadFromData(const QByteArray& bytes, QString* error)
{
    clear();
    auto picture = std::make_shared<metafile::Picture>();
    QString reason;
    bool ok = false;
    Format format = Format::None;
    // u32 and u16 return 0 for bytes past the end, so a short buffer simply fails these tests.
    metafile::RecordView head(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (bytes.size() > kMaxFileSize) {
        reason = QStringLiteral("the file is too large for a contour picture");
    } else if (head.u32(0) == 1 && head.u32(40) == 0x464D4520) {
        format = Format::Emf;
        ok = metafile::readEmf(bytes, *picture, reason);
    } else if (head.u32(0) == 0x9AC6CDD7) {
        format = Format::PlaceableWmf;
        ok = metafile::readWmf(bytes, *picture, reason);
    } else if (bytes.size() >= 18 && (head.u16(0) == 1 || head.u16(0) == 2) &&
               head.u16(2) == 9) {
        format = Format::Wmf;
        ok = metafile::readWmf(bytes, *picture, reason);
    } else {
        reason = bytes.isEmpty() ? QStringLiteral("the file is empty")
                                 : QStringLiteral("not a Windows metafile (.wmf or .emf)");
    }
    if (!ok) {
        if (error)
            *error = reason;
        return false;
    }
    // The picture replaces the stored one only on success, so a failed read leaves the object as
    // clear() left it.
    m_picture = std::move(picture);
    m_format = format;
    return true;
}

QRectF MetafilePicture::bounds() const
{
    return m_picture ? m_picture->bounds : QRectF();
}

QSizeF MetafilePicture::sizeMm() const
{
    return m_picture ? m_picture->sizeMm : QSizeF();
}

QRectF MetafilePicture::fitRect(const QSizeF& picture, const QRectF& box)
{
    if (picture.width() <= 0 || picture.height() <= 0)
        return box;
    const QSizeF fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    return QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void MetafilePicture::draw(QPainter& painter, const QRectF& target, bool keepAspect) const
{
    if (!m_picture || target.isEmpty() || m_picture->ops.empty())
        return;
    const QRectF frame = drawableFrame(m_picture->bounds);
    const QRectF t = keepAspect ? fitRect(frame.size(), target) : target;
    // Moves the frame's top-left to the origin, scales frame size to target size, then moves to
    // the target's corner: a frame 0..200 drawn into a 100-wide target at x=50 maps 200 to 150.
    const QTransform map = QTransform::fromTranslate(-frame.left(), -frame.top()) *
                           QTransform::fromScale(t.width() / frame.width(),
                                                 t.height() / frame.height()) *
                           QTransform::fromTranslate(t.left(), t.top());
    const double scale = scaleOf(map);
    const double painterScale = scaleOf(painter.worldTransform());

    painter.save();
    for (const metafile::Op& op : m_picture->ops) {
        const QPainterPath path = map.map(op.path);
        // An opaque hatch gets its background colour filled first, and the hatch is drawn over it.
        if (op.fill && op.hatchBackground.style() != Qt::NoBrush)
            painter.fillPath(path, op.hatchBackground);
        QPen pen(Qt::NoPen);
        if (op.stroke) {
            pen = op.pen;
            // Widths are stored in picture units, so they are scaled to target units and capped;
            // if the result is under one device pixel after the painter's own transform, width 0
            // asks QPainter for a one-pixel cosmetic pen: 0.5 units at painter scale 1 becomes a
            // hairline.
            const double width = std::min(pen.widthF() * scale, 1e6);
            pen.setWidthF(width * painterScale < 1 ? 0.0 : width);
        }
        painter.setPen(pen);
        painter.setBrush(op.fill ? op.brush : QBrush(Qt::NoBrush));
        painter.drawPath(path);
    }
    painter.restore();
}

QImage MetafilePicture::render(const QSize& size, bool keepAspect, const QColor& background) const
{
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), keepAspect);
    painter.end();
    return image;
}

}  // namespace vimago
