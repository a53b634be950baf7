#pragma once
// Contour pictures: Windows metafiles (".wmf", placeable or plain) and enhanced metafiles
// (".emf"), read by our own player of the records a line drawing uses and painted with
// QPainter at any size.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

namespace vimago {

namespace metafile { struct Picture; }

class MetafilePicture {
public:
    enum class Format { None, Wmf, PlaceableWmf, Emf };

    // Larger files are refused: a contour drawing is a few kilobytes.
    static constexpr qint64 kMaxFileSize = 32 * 1024 * 1024;

    MetafilePicture();
    ~MetafilePicture();
    MetafilePicture(const MetafilePicture&);
    MetafilePicture& operator=(const MetafilePicture&);

    // Reads a file; the kind is told by its content, not its name. On failure the
    // picture is empty and *error names the file and what is wrong with it.
    bool load(const QString& path, QString* error = nullptr);
    bool loadFromData(const QByteArray& bytes, QString* error = nullptr);
    void clear();

    bool isNull() const { return !m_picture; }
    Format format() const { return m_format; }
    // The picture's frame in its own coordinates: what draw() maps onto the target.
    QRectF bounds() const;
    QSizeF size() const { return bounds().size(); }
    // Physical size when the file states it (placeable WMF, EMF), else an empty size.
    QSizeF sizeMm() const;

    // Paints the frame onto `target`, stretched, or centred keeping its proportions.
    // Pens thinner than a device pixel are drawn one pixel wide, as Windows does.
    void draw(QPainter& painter, const QRectF& target, bool keepAspect = false) const;
    // The picture alone on a `background` image (antialiased).
    QImage render(const QSize& size, bool keepAspect,
                  const QColor& background = Qt::transparent) const;

    // The largest rectangle of `picture`'s proportions centred in `box`.
    static QRectF fitRect(const QSizeF& picture, const QRectF& box);

private:
    std::shared_ptr<const metafile::Picture> m_picture;
    Format m_format = Format::None;
};

}  // namespace vimago
