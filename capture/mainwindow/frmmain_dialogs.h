#pragma once
#include "capture/mainwindow/frmmain_form.h"
#include "capture/mainwindow/frmmain_topics.h"

#include <memory>

namespace vimago {

class TCurrentPhoto;
class TMainSettings;
class TfrmReadImage;

// The main window's dialogs: the settings dialog it makes on demand and the photo browser it
// makes with the window for the whole run, each shown modally through Modals().
class TMainDialogs : public TDialogsTopic, private TModalDialogs {
public:
    TMainDialogs(QWidget& window, TMainSettings& settings, const TDialogsControls& form,
                 TMainEngine& engine, TCurrentPhoto& photo, TCameraTopic& camera,
                 TOutputTopic& output, TLanguageTopic& language);
    ~TMainDialogs() override;

    // ---- TDialogsTopic ----
    TModalDialogs& Modals() override { return *m_modals; }
    bool RestoreBrowserPicture() override;
    bool BrowserShown() const override;
    QImage BrowserPreview() const override;
    void SetBrowserStatus(const QString& text) override;

    // The dialogs shown in their place from now on (a test's stand-ins, which outlive the
    // window); the window's own ones again with none.
    void ReplaceModals(TModalDialogs* modals) { m_modals = modals ? modals : this; }
    // The photo browser (owned by the window).
    TfrmReadImage& PhotoBrowser() { return *m_browser; }

    class DialogsOfMain;

private:
    // ---- TModalDialogs ----
    bool RunSettingsDialog(bool passwordFree) override;
    bool RunPhotoBrowser(QImage& picture, int& rotation) override;

    TMainEngine& m_engine;
    TCurrentPhoto& m_photo;
    TLanguageTopic& m_language;
    std::unique_ptr<DialogsOfMain> m_dialogs;
    TfrmReadImage* m_browser;
    TModalDialogs* m_modals;
};

}  // namespace vimago
