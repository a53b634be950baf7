#pragma once
#include "capture/mainwindow/currentphoto.h"
#include "capture/mainwindow/frmmain_camera.h"
#include "capture/mainwindow/frmmain_dialogs.h"
#include "capture/mainwindow/frmmain_lang.h"
#include "capture/mainwindow/frmmain_output.h"
#include "capture/mainwindow/frmmain_photo.h"
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/frmmain_topics.h"
#include "capture/datamodule/settingsfile.h"

#include <QMainWindow>

namespace vimago {

// The capture program's main window. It has its settings ("vimago.ini"), its components, the
// current photo and the printout engine, and makes its topics once, here, each given the
// topics it calls: the camera side, the photo area, the output, the language with the photo
// sources, and the dialogs.
class TfrmMain : public QMainWindow, private TMainWindowSide {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    TMainSettings& Settings() { return m_settings; }
    const TMainSettings& Settings() const { return m_settings; }
    TMainForm& Form() { return m_form; }
    const TMainForm& Form() const { return m_form; }
    // The current photo, its file, view state and working copy. Every source changes it
    // through its transitions; the photo area shows it.
    TCurrentPhoto& Photo() { return m_photo; }
    const TCurrentPhoto& Photo() const { return m_photo; }
    TMainEngine& Engine() { return m_engine; }

    TMainCameraSide& CameraSide() { return m_camera; }
    TMainPhotoArea& PhotoArea() { return m_photoArea; }
    TMainOutput& Output() { return m_output; }
    TMainLanguage& Language() { return m_language; }
    TMainDialogs& Dialogs() { return m_dialogs; }

    // ---- window events ----
    // False when a step stopped the showing (an error was shown).
    bool FormShow();
    // The start's camera has connected (or not): the panel that fits shown.
    void cameraStarted(bool started);
    void FormClose();
    void StWMDataCopy1DataReceived(const QString& text);
    void RequestClose() override;
    void EndProgramSoon() override;

signals:
    // The window has closed; the program ends its message loop there.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget& Window() override { return *this; }
    void FormCreate();

    TMainSettings m_settings;
    TMainForm m_form;
    TCurrentPhoto m_photo;
    TMainEngine m_engine;
    // Made in this order; each holds the topics it calls, also those made after it.
    TMainCameraSide m_camera;
    TMainPhotoArea m_photoArea;
    TMainOutput m_output;
    TMainLanguage m_language;
    TMainDialogs m_dialogs;

    bool m_shown = false;
    bool m_showing = false;
    bool m_closeRequested = false;
    bool m_closeAfterJobs = false;  // a close waits for the camera jobs
    bool m_cameraJobsGivenUp = false;  // it waited long enough
    bool m_cameraEnding = false;  // the camera's end is on its way
    bool m_closeAsked = false;    // the close's limits are running
    bool m_closed = false;
};

// The program's main window while it exists, else null.
TfrmMain* frmMain();

}  // namespace vimago
