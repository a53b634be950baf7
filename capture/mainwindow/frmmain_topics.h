#pragma once
// The topics of the capture program's main window and what each asks of the others. The
// window makes every topic once, in its constructor, and hands each the topics it calls as
// references: a topic cannot be made without them. The topics are members of the window made
// one after the other, so a topic may hold a reference to one made after it; no topic calls
// another before the window's constructor has ended. Of the window's components each topic is
// given only the controls it works (frmmain_form.h), so that its constructor shows what it may
// touch; a control two topics work is in both.
#include "printout/photocanvas.h"
#include "printout/reportpage.h"
#include "printout/xmleventparser.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vimago {

class TFormRemote;

// The window's printout engine with its report and its XML parser, made with the window;
// after the window's close the engine is gone and only the report and parser remain.
class TMainEngine {
public:
    TMainEngine();
    TMainEngine(const TMainEngine&) = delete;
    TMainEngine& operator=(const TMainEngine&) = delete;

    // None once the window has closed.
    TPhotoCanvas* Canvas() const { return m_canvas.get(); }
    TReport& Report() { return m_report; }
    TXmlEventParser& Parser() { return m_parser; }
    // The selected printout's output kind (0 without the engine).
    int OutputKind() const { return m_canvas ? m_canvas->GetPrintDest() : 0; }
    // The EXIF source the photo browser left on the engine (its picture's file, or the one
    // before it when it was cancelled); empty without an engine.
    QString ExifSource() const;
    void Close() { m_canvas.reset(); }

private:
    TReport m_report;
    TXmlEventParser m_parser;
    std::unique_ptr<TPhotoCanvas> m_canvas;
};

// The window itself, as its topics need it.
class TMainWindowSide {
public:
    virtual ~TMainWindowSide() = default;
    // The window: the parent of its dialogs and the sender of its guarded handlers.
    virtual QWidget& Window() = 0;
    // Closes the window now, or right after its showing when that is under way.
    virtual void RequestClose() = 0;
    // Closes the window, and so ends the program, once the current events are handled and no
    // question is open.
    virtual void EndProgramSoon() = 0;
};

// The camera side: session, live view and shooting controls.
class TCameraTopic {
public:
    virtual ~TCameraTopic() = default;
    virtual bool Ready() const = 0;
    // Whether the camera is one of the newer bodies (it reports the face it found).
    virtual const bool& NewerEOS() const = 0;
    // A newer body has found a face on the current photo the frame can be placed on.
    virtual bool FaceFound() const = 0;
    // A camera photo under this file has become the current photo: the face found in the
    // live view it was taken from is its own, no other photo's.
    virtual void PhotoArrived(const QString& file) = 0;
    virtual void PlaceFrameOnFace() = 0;
    virtual bool LiveViewPressed() const = 0;
    // The live-view button takes the state and its handler runs.
    virtual void SetLiveView(bool pressed) = 0;
    virtual void InitCamera(bool atProgramStart) = 0;
    // The remote-control window, once the program has given it; else none.
    virtual TFormRemote* FormRemote() const = 0;
};

// The photo area: reception, face frame, guide lines, panels and the eye markers.
class TPhotoAreaTopic {
public:
    virtual ~TPhotoAreaTopic() = default;
    virtual void ClearPhotoArea() = 0;
    virtual void FormResize() = 0;
    virtual void ShowGuideLines() = 0;
    // 0 the camera panel (only with a camera ready), 1 the photo panel.
    virtual void ShowPanel(int which) = 0;
    virtual void UpdateEyeControls(bool enable) = 0;
    // The eye-level mode ends: markers away, the face frame back.
    virtual void LeaveEyeMode() = 0;
    // A camera picture (not a sample or browser picture) is the current photo.
    virtual bool HasCameraPhoto() const = 0;
    virtual void PhotoTaken(std::function<void(bool stored)> stored = {}) = 0;
    virtual void ShowBlankPhoto() = 0;
    // Photo folder + stamp + extension, never the name of a file already there.
    virtual QString NewPhotoFilePath(const QString& prefix, const QString& suffix,
                                     const QString& extension) = 0;
};

// The output: printout list, accept road, output menu, background check and colour readout.
class TOutputTopic {
public:
    virtual ~TOutputTopic() = default;
    virtual void LoadPrintouts() = 0;
    // The selected printout applied again (frame, contour, captions).
    virtual void ReselectPrintout() = 0;
    // The last saved face-frame selection, or the browser's preview saved for output.
    virtual QString SelectionFile() const = 0;
    // The colour readout for a point of the photo view.
    virtual void ShowPixelColor(int x, int y) = 0;
    // The colour probe follows its button.
    virtual void ProbeClick() = 0;
};

// The language, the settings password and the photo sources besides the camera.
class TLanguageTopic {
public:
    virtual ~TLanguageTopic() = default;
    // The language file in use ("Polish.ini").
    virtual const QString& LanguageFile() const = 0;
    // The sample or calibration command of its marker, run again.
    virtual void RestoreSample(const QString& marker) = 0;
    // The photo browser's accumulated preview rotation when its picture was taken over.
    virtual int BrowserRotation() const = 0;
};

// The modal dialogs the window's commands open; replaceable, as every modal question is.
class TModalDialogs {
public:
    virtual ~TModalDialogs() = default;
    // The settings dialog shown modally with passwordFree, then freed: its restart flag.
    virtual bool RunSettingsDialog(bool passwordFree) = 0;
    // The photo browser shown modally: true on OK, with its picture and rotation.
    virtual bool RunPhotoBrowser(QImage& picture, int& rotation) = 0;
};

// The dialogs: settings dialog and photo browser.
class TDialogsTopic {
public:
    virtual ~TDialogsTopic() = default;
    virtual TModalDialogs& Modals() = 0;
    // The browser's picture reselected and turned again into the photo view; false when its
    // file could not be read again (the operator was told, the photo stays).
    virtual bool RestoreBrowserPicture() = 0;
    // While the browser shows, its preview is what the accept road outputs.
    virtual bool BrowserShown() const = 0;
    virtual QImage BrowserPreview() const = 0;
    virtual void SetBrowserStatus(const QString& text) = 0;
};

}  // namespace vimago
