/*
 * Paints a report page's objects and describes its paper to Qt. TReportPage::Paint takes a painter
 * in millimetres and scales it so one drawing unit is one report unit. It then hands each object
 * to a helper chosen by its kind and draws the object's frame afterwards, except for lines.
 * PageLayout turns the stored paper code and tenths-of-millimetre measures into a margin-free
 * QPageLayout, which SizeMm reads back. TReport owns its pages through unique pointers; AddPage
 * appends a page and Clear drops all pages together with the build error.
 */
#include "printout/reportpage.h"

#include "platform/printers.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPen>

namespace vimago {

namespace {

// Pen shared by frames and lines; flat caps make each stroke end exactly at its end point rather
// than half the pen width past it.
QPen framePen(const TReportFrame& frame)
{
    QPen pen(toQColor(frame.Color));
    pen.setWidthF(frame.Width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // A frame thinner than a device pixel still shows, one pixel wide.
    if (frame.Width <= 0) pen.setCosmetic(true);
    return pen;
}

// In report units.
void paintFrame(QPainter& painter, const TReportView& view)
{
    const TReportFrame& f = view.Frame;
    // With no side set nothing is drawn and the painter's pen is left as it was.
    if (!f.AnySide()) return;
    painter.setPen(framePen(f));
    const double l = view.Left, t = view.Top;
    // The right and bottom sides lie on Left+Width and Top+Height: Left 10 with Width 100 puts the
    // right side at x 110 report units, about 30.6 mm once Paint has scaled the painter.
    const double r = view.Left + view.Width, b = view.Top + view.Height;
    if (f.Left) painter.drawLine(QLineF(l, t, l, b));
    if (f.Top) painter.drawLine(QLineF(l, t, r, t));
    if (f.Bottom) painter.drawLine(QLineF(l, b, r, b));
    if (f.Right) painter.drawLine(QLineF(r, t, r, b));
}

// The text box starts one report unit inside the left edge and is mapped to device pixels before
// the transform is dropped, so the box keeps its place while the font is sized in device points.
void paintMemo(QPainter& painter, const TReportMemo& memo)
{
    // The font is sized in the device's own points, so draw in device coordinates.
    const QRectF rect = painter.transform().mapRect(
        QRectF(memo.Left + 1, memo.Top, memo.Width - 1, memo.Height));
    // Saving before the reset lets restore bring back Paint's report-unit scaling for the objects
    // that follow.
    painter.save();
    painter.resetTransform();
    QFont font(memo.FontName);
    // A zero or negative size falls back to 10 points, the memo's default.
    font.setPointSizeF(memo.FontSize > 0 ? memo.FontSize : 10);
    painter.setFont(font);
    painter.setPen(toQColor(memo.FontColor));
    // The clip is the text box widened by one device pixel each way, so wrapped text that does not
    // fit is cut off rather than drawn over neighbouring objects.
    painter.setClipRect(rect.adjusted(-1, -1, 1, 1));
    // Lines are joined with newlines, and each line also wraps at word boundaries inside the box
    // width.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     memo.Lines.join(QLatin1Char('\n')));
    painter.restore();
}

void paintPicture(QPainter& painter, const TReportPicture& picture)
{
    // A null image or a box with no area draws nothing here; Paint still draws the frame.
    if (picture.Picture.isNull() || picture.Width <= 0 || picture.Height <= 0) return;
    const QRectF bounds(picture.Left, picture.Top, picture.Width, picture.Height);
    QSizeF size = picture.Picture.size();  // unstretched: one pixel per report unit
    if (picture.Stretched) {
        size = bounds.size();
        if (picture.KeepRatio) {
            // A proportional stretch fits the whole picture inside the box: a 200 x 100 picture in
            // a 50 x 50 box becomes 50 x 25.
            size = QSizeF(picture.Picture.size()).scaled(bounds.size(), Qt::KeepAspectRatio);
        }
    }
    QRectF target(bounds.topLeft(), size);
    // Without centring the picture sits at the box's top-left corner; a 50 x 25 picture centred in
    // a 50 x 50 box at top 0 moves down to top 12.5.
    if (picture.Centered) target.moveCenter(bounds.center());
    painter.save();
    // IntersectClip keeps any clip already on the painter and cuts an unstretched picture that is
    // larger than its box down to the box.
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, picture.Picture);
    painter.restore();
}

void paintLine(QPainter& painter, const TReportLine& line)
{
    painter.setPen(framePen(line.Frame));
    // The end point is the opposite corner of the bounds, so Height 0 gives a horizontal line and
    // Width 0 a vertical one.
    painter.drawLine(QLineF(line.Left, line.Top, line.Left + line.Width, line.Top + line.Height));
}

}  // namespace

void TReportView::SetBounds(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

QRectF TReportView::BoundsMm() const
{
    // Report units to millimetres: Left 36 becomes 10 mm (36 / 3.6).
    return QRectF(Left / kReportUnitsPerMm, Top / kReportUnitsPerMm, Width / kReportUnitsPerMm,
                  Height / kReportUnitsPerMm);
}

void TReportPage::ChangePaper(int paperSize, int width, int height, int orientation)
{
    PaperSize = paperSize;
    Width = width;
    Height = height;
    // Any orientation value other than 1 is stored as portrait.
    Orientation = orientation == 1 ? 1 : 0;
}

QPageLayout TReportPage::PageLayout() const
{
    // Zero or negative measures are raised to one tenth of a millimetre before they are passed on
    // for the page size.
    const int w = Width > 0 ? Width : 1;
    const int h = Height > 0 ? Height : 1;
    QPageSize size = pageSizeForPaper(PaperSize, w, h);
    bool landscape = Orientation == 1;
    // Qt keeps a paper in portrait measures; a custom paper given wider than high is the same
    // paper turned.
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // Applies only to a code with no known size. For example, 3000 x 2000 tenths given as portrait
    // becomes landscape when the size built from them reports itself narrower than high.
    if (!pageSizeForPaperCode(PaperSize) && w > h && mm.width() < mm.height()) {
        landscape = !landscape;
    }
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QSizeF TReportPage::SizeMm() const
{
    // With zero margins fullRect is the whole paper, turned for landscape: a 210 x 297 mm paper in
    // landscape gives 297 x 210.
    return PageLayout().fullRect(QPageLayout::Millimeter).size();
}

void TReportPage::Paint(QPainter& painter) const
{
    painter.save();
    // Scaling by 1/3.6 makes one report unit one drawing unit, so an object at Left 36 lands 10 mm
    // from the paper's left edge.
    painter.scale(1.0 / kReportUnitsPerMm, 1.0 / kReportUnitsPerMm);
    // Objects paint in vector order, so a later object covers an earlier one where they overlap.
    for (const auto& object : Objects) {
        switch (object->Kind()) {
        case TReportObjectKind::Memo:
            paintMemo(painter, static_cast<const TReportMemo&>(*object));
            break;
        case TReportObjectKind::Picture:
            paintPicture(painter, static_cast<const TReportPicture&>(*object));
            break;
        case TReportObjectKind::Line:
            paintLine(painter, static_cast<const TReportLine&>(*object));
            continue;  // a line's frame is the line itself
        }
        // The frame comes after the content, so it is drawn over the edges of a picture or text.
        paintFrame(painter, *object);
    }
    painter.restore();
}

TReport::TReport() = default;

void TReport::Clear()
{
    // The pages are owned here, so clearing destroys them; any reference AddPage returned is
    // invalid afterwards.
    Pages.clear();
    BuildError.clear();
}

TReportPage& TReport::AddPage()
{
    Pages.push_back(std::make_unique<TReportPage>());
    // The reference stays valid while the page remains in Pages, because only the pointer moves
    // when the vector grows.
    return *Pages.back();
}

}  // namespace vimago
