#pragma once
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/frmmain_topics.h"

#include <QString>
#include <memory>

class QAction;
class QImage;
class QObject;

namespace vimago {

class TCurrentPhoto;
class TMainSettings;

// The main window's output: the printout list, the accept road with its output menu, and the
// background check with the colour readout and the probe.
class TMainOutput : public TOutputTopic {
public:
    TMainOutput(TMainWindowSide& window, TMainSettings& settings, const TOutputControls& form,
                TMainEngine& engine, TCurrentPhoto& photo, TPhotoAreaTopic& photoArea,
                TDialogsTopic& dialogs);
    ~TMainOutput() override;

    // ---- TOutputTopic ----
    void LoadPrintouts() override;
    void ReselectPrintout() override { cbPrintoutsChange(); }
    QString SelectionFile() const override { return m_selectionFile; }
    void ShowPixelColor(int x, int y) override;
    void ProbeClick() override { btnRGBClick(); }

    void cbPrintoutsChange();
    // The accept road: with the accept button as sender the selection is saved and output,
    // with any other only saved.
    void btnZatwierdzClick(QObject* sender);
    void SaveSelection(const QString& photoFile);
    int SaveAsJpeg(const QString& fileName, const QImage& bitmap);
    int SaveAsTiff(const QString& fileName, QImage& bitmap);
    void mnuDrukuj4zdjcia1Click();
    void N150DPIJpegClick(QAction* item);
    void N150dpiTiffClick(QAction* item);
    void N150dpiBMPClick(QAction* item);
    void mnuTylkozapisdopliku1Click();
    // Background check and pixel colour; the view state is the current photo's.
    void ShowSelection();
    void MarkBackground();
    void btnSelectionClick();
    void btnShowBackgrClick();
    void lblBackgrOkClick();
    void btnRGBClick();
    void srRGBPaint();
    void FotoViewMouseMove(int x, int y);
    void FotoViewMouseLeave();

    class OutputOfMain;

private:
    TMainWindowSide& m_window;
    TMainSettings& m_settings;
    const TOutputControls m_form;
    TMainEngine& m_engine;
    TCurrentPhoto& m_photo;
    TPhotoAreaTopic& m_photoArea;
    TDialogsTopic& m_dialogs;
    // The last saved face-frame selection, or the browser's preview saved for output; the
    // printout's photo and the report variable "foto1".
    QString m_selectionFile;
    std::unique_ptr<OutputOfMain> m_output;
};

}  // namespace vimago
