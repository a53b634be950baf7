#pragma once
#include "capture/mainwindow/backgroundcheck.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vimago {

// The working copy of the photo view could not be written or read back.
class WorkingCopyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the photo view shows of the current photo: the photo itself, the selection view (grey
// outside the face frame), the colour probe over a selection view, or the background marking
// over one.
enum class TPhotoView { Normal, Selection, Probe, Marking };

// The current photo of the capture program: the picture the photo view shows, the photo as
// loaded from its camera file, its file or sample marker, the file its EXIF block is read
// from, the view state and the working copy every view is made reversible with. Its
// transitions are the only way the photo changes; the window observes it and shows it.
//
// Entering a view writes the working copy; leaving it reads the copy back, so nothing a view
// paints reaches a saved photo. A new photo (any source) or a clear ends a view by deleting
// the copy instead: no later restore may bring the previous photo back over the new one.
class TCurrentPhoto {
public:
    explicit TCurrentPhoto(QString workingCopyFile) : m_workingCopy(std::move(workingCopyFile)) {}

    const QImage& Picture() const { return m_picture; }
    // The photo as its camera file decoded, untouched by views and edits; the last camera
    // photo while a sample or a browser picture is shown.
    const QImage& Loaded() const { return m_loaded; }
    // The photo-folder copy of a camera picture, a sample or browser marker, or empty.
    const QString& File() const { return m_file; }
    const QString& ExifSource() const { return m_exifSource; }
    TPhotoView View() const { return m_view; }
    const QString& WorkingCopyFile() const { return m_workingCopy; }
    bool WorkingCopyPresent() const;

    // Runs after every transition, with the view state before it.
    void SetObserver(std::function<void(TPhotoView before)> observer)
    {
        m_observer = std::move(observer);
    }
    // Runs before the picture is changed in its own pixels (a view entered, marked or left):
    // whoever shows it lets go of it then, so that no full-size copy is made; the observer
    // shows it again after the change.
    void SetReleaser(std::function<void()> releaser) { m_releaser = std::move(releaser); }

    // ---- sources ----
    // A camera picture, or its file loaded again: shown and kept as the loaded photo.
    void ReceiveCamera(const QImage& picture, const QString& file, const QString& exifSource);
    // A picture of another source under its file or marker; the EXIF source changes only
    // when one is given.
    void Take(const QImage& picture, const QString& fileOrMarker,
              const std::optional<QString>& exifSource = std::nullopt);
    // The empty picture of the given size, no file.
    void Clear(QSize blank);
    // The empty picture while the camera takes the next photo; the file stays until that
    // photo arrives.
    void Blank(QSize blank);
    // Changes the picture in place (eye levelling, colour correction) once any view has
    // ended with its working copy back; `change` returns false when it changed nothing.
    bool Edit(const std::function<bool(QImage&)>& change);

    // ---- views over the face frame ----
    // The selection view; a marking is restored first. Throws WorkingCopyError when the copy
    // cannot be written, the photo and its state unchanged.
    void EnterSelection(const FrameInPhoto& frame);
    // The colour probe over the selection view.
    void EnterProbe(const FrameInPhoto& frame);
    // The probe taken away; the selection view stays.
    void LeaveProbe();
    // The background range marked inside the frame over a fresh selection view; returns how
    // many pixels were marked.
    int Mark(const FrameInPhoto& frame, TColor from, TColor to);
    // Any view ends with the working copy read back. Throws WorkingCopyError when it cannot
    // be read, the photo and its state unchanged.
    void EndView();

private:
    void enterSelectionView(const FrameInPhoto& frame);
    // The selection view a probe or a marking goes over; returns the view before it.
    TPhotoView selectionUnder(const FrameInPhoto& frame);
    void dropView();
    void changed(TPhotoView before);
    void release();

    QString m_workingCopy;
    QImage m_picture;
    QImage m_loaded;
    QString m_file;
    QString m_exifSource;
    TPhotoView m_view = TPhotoView::Normal;
    std::function<void(TPhotoView)> m_observer;
    std::function<void()> m_releaser;
};

}  // namespace vimago
