/*
 * Keeps the current photo and its view state, and moves the photo between the plain picture and
 * views that paint over it. Entering a selection view saves the picture to the working-copy file
 * and then greys it outside the frame. Probe and marking views build on that same selection, and
 * EndView reads the file back into the picture. A new picture from any source goes through
 * dropView, which deletes the working copy instead of restoring it. Each transition records the
 * view it left and passes it to the observer, and the releaser is called just before the picture's
 * own pixels are rewritten.
 */
#include "capture/mainwindow/currentphoto.h"

#include "capture/mainwindow/printoutoutput.h"
#include "common/langfile.h"
#include "capture/mainwindow/windowstart.h"
#include "picture/bitmaps.h"

#include <QFile>
#include <QFileInfo>

namespace vimago {

bool TCurrentPhoto::WorkingCopyPresent() const
{
    // Looks at the disk, not at m_view, so a copy left behind after a failed EndView still counts
    // as present.
    return QFileInfo::exists(m_workingCopy);
}

void TCurrentPhoto::changed(TPhotoView before)
{
    // With no observer set, transitions still change the state; only the notice is skipped.
    if (m_observer)
        m_observer(before);
}

void TCurrentPhoto::release()
{
    if (m_releaser)
        m_releaser();
}

void TCurrentPhoto::dropView()
{
    // Only a view owns the working copy, so in Normal nothing is removed.
    if (m_view == TPhotoView::Normal)
        return;
    // m_view becomes Normal right after this, so no later EndView goes looking for this file.
    QFile::remove(m_workingCopy);
    m_view = TPhotoView::Normal;
}

void TCurrentPhoto::ReceiveCamera(const QImage& picture, const QString& file,
                                  const QString& exifSource)
{
    // Taken before dropView resets the view, so the observer learns what was shown, e.g.
    // Selection, even though m_view is already Normal when it runs.
    const TPhotoView before = m_view;
    dropView();
    m_picture = picture;
    // Only camera pictures update m_loaded; Take leaves it at the last camera photo.
    m_loaded = picture;
    m_file = file;
    m_exifSource = exifSource;
    changed(before);
}

void TCurrentPhoto::Take(const QImage& picture, const QString& fileOrMarker,
                         const std::optional<QString>& exifSource)
{
    const TPhotoView before = m_view;
    dropView();
    m_picture = picture;
    m_file = fileOrMarker;
    // Without an EXIF source the previous one stays, even though the picture is new.
    if (exifSource)
        m_exifSource = *exifSource;
    changed(before);
}

void TCurrentPhoto::Clear(QSize blank)
{
    // The file is cleared first, so the notice sent by Blank already sees no file.
    m_file.clear();
    Blank(blank);
}

void TCurrentPhoto::Blank(QSize blank)
{
    const TPhotoView before = m_view;
    dropView();
    // m_loaded and m_file are kept; only the shown picture is replaced by a blank one of the given
    // size.
    m_picture = BlankPhoto(blank.width(), blank.height());
    changed(before);
}

bool TCurrentPhoto::Edit(const std::function<bool(QImage&)>& change)
{
    // The change has to work on the restored photo, not the greyed or marked one. If the copy
    // cannot be read, EndView throws and change never runs.
    EndView();
    if (!change(m_picture))
        return false;
    // Normal is given as the view before, because EndView has already sent its own notice. When
    // change returns false, no second notice is sent.
    changed(TPhotoView::Normal);
    return true;
}

void TCurrentPhoto::enterSelectionView(const FrameInPhoto& frame)
{
    // Saved before release and greying, so if saving throws, the picture and m_view are still
    // untouched.
    try {
        // Written and read again at every view; it needs no trip to the disk.
        SaveBitmapFile(m_workingCopy, m_picture, 0, BitmapFileUse::Scratch);
    } catch (const OutputError& e) {
        // Rethrown as WorkingCopyError, so callers handle one error type for both writing and
        // reading the copy.
        throw WorkingCopyError(e.what());
    }
    release();
    GreyOutsideFrame(m_picture, frame);
    m_view = TPhotoView::Selection;
}

TPhotoView TCurrentPhoto::selectionUnder(const FrameInPhoto& frame)
{
    // A marking ends first, as its own transition: the new view starts from the photo.
    if (m_view == TPhotoView::Marking)
        EndView();
    const TPhotoView before = m_view;
    // Only from Normal is a new copy saved; a selection or probe already stands on one, which is
    // reused.
    if (m_view == TPhotoView::Normal)
        enterSelectionView(frame);
    // The returned view lets the caller send one notice for the whole step, e.g. Normal to Probe
    // instead of Normal to Selection and then to Probe.
    return before;
}

void TCurrentPhoto::EnterSelection(const FrameInPhoto& frame)
{
    // A probe already lies over a selection, so asking for a selection while probing is ignored.
    if (m_view == TPhotoView::Selection || m_view == TPhotoView::Probe)
        return;
    changed(selectionUnder(frame));
}

void TCurrentPhoto::EnterProbe(const FrameInPhoto& frame)
{
    if (m_view == TPhotoView::Probe)
        return;
    const TPhotoView before = selectionUnder(frame);
    // Set after selectionUnder, so from Normal the copy is saved and the picture greyed first, and
    // only then labelled Probe.
    m_view = TPhotoView::Probe;
    changed(before);
}

void TCurrentPhoto::LeaveProbe()
{
    if (m_view != TPhotoView::Probe)
        return;
    // No pixels change when the probe leaves; only the label goes back to Selection.
    m_view = TPhotoView::Selection;
    changed(TPhotoView::Probe);
}

int TCurrentPhoto::Mark(const FrameInPhoto& frame, TColor from, TColor to)
{
    // From Marking, selectionUnder first ends the old marking and greys afresh, so a second Mark
    // never marks over the first.
    const TPhotoView before = selectionUnder(frame);
    m_view = TPhotoView::Marking;
    // Released again because MarkBackgroundPixels writes into the picture's own pixels.
    release();
    const int marked = MarkBackgroundPixels(m_picture, frame, from, to);
    changed(before);
    return marked;
}

void TCurrentPhoto::EndView()
{
    if (m_view == TPhotoView::Normal)
        return;
    // Read back into the pixels the view showed, in their format: no fresh picture each time.
    release();
    // If the file is gone or unreadable, m_view and the painted picture stay as they were, and the
    // view is shown again before the throw.
    if (!ReadBmp24Into(m_workingCopy, m_picture)) {
        changed(m_view);  // shown again as it was
        throw WorkingCopyError((LangText(QStringLiteral("Nie można odczytać kopii roboczej "
                                                        "zdjęcia: "),
                                         "sWorkingCopyUnreadable") +
                                m_workingCopy)
                                   .toStdString());
    }
    const TPhotoView before = m_view;
    // The state returns to Normal only after a good read. The file is not deleted here; the next
    // view writes it again.
    m_view = TPhotoView::Normal;
    changed(before);
}

}  // namespace vimago
