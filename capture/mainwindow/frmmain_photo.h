#pragma once
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/frmmain_topics.h"

#include <QPoint>
#include <QString>

namespace vimago {

struct TReceivedPhoto;

class TCurrentPhoto;
class TMainSettings;
class TPhotoNames;
enum class TPhotoView;

// The main window's photo area: reception of camera pictures, the photo view with its guide
// lines and face frame, the two panels, and the eye markers with the eye-level rotation. It
// shows the current photo after each of its transitions.
class TMainPhotoArea : public TPhotoAreaTopic {
public:
    TMainPhotoArea(QWidget& window, TMainSettings& settings, const TPhotoAreaControls& form,
                   TMainEngine& engine, TCurrentPhoto& photo, TCameraTopic& camera,
                   TOutputTopic& output, TLanguageTopic& language, TDialogsTopic& dialogs);

    // ---- TPhotoAreaTopic ----
    void ClearPhotoArea() override { btnClearClick(); }
    void FormResize() override;
    void ShowGuideLines() override;
    void ShowPanel(int which) override;
    void UpdateEyeControls(bool enable) override;
    void LeaveEyeMode() override;
    bool HasCameraPhoto() const override { return PhotoReceived; }
    // The camera's photo taken over as a job; shown once it is stored and decoded. `stored`
    // learns whether it is safe in the photo folder or beside "G7.jpg".
    void PhotoTaken(std::function<void(bool stored)> stored = {}) override;
    void ShowBlankPhoto() override;
    QString NewPhotoFilePath(const QString& prefix, const QString& suffix,
                             const QString& extension) override;

    // Photo reception and file names.
    TPhotoNames PhotoNames() const;
    // The stamp for a file written now (time < 0) relative to the photo folder, folders made.
    QString MakePhotoFileName(const QString& prefix, const QString& suffix, double time = -1);
    // Shows the current photo after each of its transitions (`before`: the view it left).
    void ShowCurrentPhoto(TPhotoView before);
    // The view of the photo ends (selection, probe, marking): the photo as it was.
    void RestoreWorkingBitmap();
    void ResetEyePoints();
    void showCameraPhoto(const TReceivedPhoto& photo);

    // Photo area and face frame.
    void FitViewRect(int pictureWidth, int pictureHeight);
    void srMouseMove(int x, int y);
    void srPaint();
    void btnClearClick();
    void Wyczy1Click() { btnClearClick(); }
    void mnuPrzywrocZdjecieClick();
    void btnPhotoPrepareClick() { ShowPanel(1); }

    // Eye markers and eye-level rotation.
    void FotoViewMouseUp(int x, int y);
    void srLeftEyeMouseUp();
    void srRightEyeMouseUp();
    void srLeftEyeMouseEnter();
    void srRightEyeMouseEnter();
    void srLeftEyeMouseLeave();
    void srRightEyeMouseLeave();
    void srLeftEyePaint();
    void srRightEyePaint();
    void btnRotateControlClick();
    void btnLeftEyeClick();
    void btnRightEyeClick();
    void btnRotateClick();

    // The rectangle of the last FitViewRect, in the photo panel.
    int ViewLeft = 0;
    int ViewTop = 0;
    int ViewWidth = 0;
    int ViewHeight = 0;
    // False until the photo area has been cleared once; re-layout waits for it.
    bool PhotoAreaReady = false;
    // The face frame's horizontal centre as the frame rule left it (design: 159 + 350 / 2).
    int FrameCentreX = 334;
    int LastFrameWidth = 350;
    int LastFrameHeight = 450;
    int BlankPhotoWidth = 1200;
    int BlankPhotoHeight = 1600;
    // Eye points in photo pixels (x 0: unset) and whether the eyes were levelled.
    QPoint LeftEyePoint;
    QPoint RightEyePoint;
    bool EyesLevelled = false;
    bool PhotoReceived = false;

private:
    void takeEyePoint(class TSizeRect* marker, QPoint& point);
    void paintEyeMarker(class TSizeRect* marker, const QPoint& point, bool left);

    TMainSettings& m_settings;
    const TPhotoAreaControls m_form;
    TMainEngine& m_engine;
    TCurrentPhoto& m_photo;
    TCameraTopic& m_camera;
    TOutputTopic& m_output;
    TLanguageTopic& m_language;
    TDialogsTopic& m_dialogs;
};

}  // namespace vimago
