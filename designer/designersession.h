#pragma once
#include "common/profile.h"
#include "designer/propertypanel.h"
#include "designer/templatelist.h"
#include "designer/templatelisthost.h"
#include "platform/metafile.h"
#include "printout/photocanvas.h"
#include "printout/reportpage.h"
#include "printout/xmleventparser.h"

#include <QString>
#include <QStringList>

#include <pugixml.hpp>

namespace vimago {

// What the designer's state asks of its window. Every call has a harmless default, so tests
// give only the ones they watch.
class DesignerView {
public:
    virtual ~DesignerView() = default;
    virtual void controlChanged(const QString& /*name*/) {}  // a control or label to show anew
    virtual void bandsArranged() {}
    virtual void listReset() {}
    virtual void listEntryAppended(int /*index*/) {}
    virtual void listEntryRemoved(int /*index*/) {}
    virtual void listEntryRenamed(int /*index*/) {}
    virtual void listSelected(int /*index*/) {}
    virtual void statusChanged() {}
    virtual void contourChanged() {}
    // The contour file dialog, opened on `path`; empty when cancelled.
    virtual QString chooseContourFile(const QString& /*path*/) { return QString(); }
    virtual QString chooseTemplateFile() { return QString(); }
    virtual bool printPreviewPage(QString* /*error*/) { return false; }
    virtual void setBusy(bool /*busy*/) {}
};

// The designer window's state and behaviour without the widgets: the printouts document,
// the template list, the panel, the preview report and the change tracking.
class TDesignerSession : public TemplateListHost {
public:
    enum class StartResult { Ready, NewerFile, Unreadable };

    TDesignerSession(Edition edition, DesignerView* view = nullptr);
    ~TDesignerSession() override;

    // Chooses the files by executable name, opens the language file, loads (and upgrades)
    // the printouts file, lists the templates and shows the first one with its preview.
    // NewerFile: the error box has been shown and the window must close.
    StartResult Start(const QString& executable);

    QString ReadIniText(const QString& entry, const QString& defaultText, bool writeBack);
    int ReadIniInt(const QString& entry, int defaultValue, bool writeBack);
    // 0; -1 when the file is newer than the program; -2 when it is missing, unreadable or
    // malformed (nothing is upgraded or written then; LoadError() says why).
    int LoadPrintoutsFile();
    void LoadPrintoutOptions(const QString& name);
    void StorePanelValues();
    void ArrangeBandsForDestination();
    void CommitEditedValue();
    void MarkChanged();
    QString ResolveContourFile(const QString& name, bool browse);
    void SelectTemplate(int index);  // cbPrintoutsChange
    void Refresh();                  // actnRefreshExecute
    // The close confirmation; true when the window may close.
    bool ConfirmClose();
    // The end action: asks when unsaved; true when the window is to close.
    bool EndProgram();

    // The operator's edits of property controls.
    void EditText(const QString& control, const QString& text);
    void EditSelection(const QString& control, int index);
    void EditSpin(const QString& control, int value);
    // The DPI preset chosen: the spin edit takes its number (false when it is none).
    bool ChooseDpiPreset(int index);
    void BrowseContour();
    void SetAutoRefresh(bool on);
    void SetShowWarnings(bool on);

    // State.
    bool Loading() const { return m_loading; }
    bool RefreshPending() const { return m_refreshPending; }
    bool Unsaved() const { return m_unsaved; }
    bool AutoRefresh() const { return m_autoRefresh; }
    bool DocumentLoaded() const { return m_documentLoaded; }
    QString LoadError() const { return m_loadError; }
    QString PrintoutsFileName() const;  // what lblTemplateXMLFile shows
    pugi::xml_node CurrentPrintout() const { return m_current; }
    const QStringList& PanelProperties() const { return m_panel.Properties(); }
    TPropertyPanel& panel() { return m_panel; }
    const QStringList& ShownBands() const { return m_shownBands; }
    QString StatusVersion() const { return m_status0; }
    QString StatusMargins() const { return m_status1; }
    TReport& report() { return m_report; }
    const MetafilePicture& contour() const { return m_contour; }
    QString ContourPath() const { return m_contourPath; }
    QString ContourError() const { return m_contourError; }
    QString PlaceholderPhoto() const { return m_placeholder; }
    QString LanguageFile() const { return m_languageFile; }

    // TemplateListHost
    Edition edition() const override { return m_edition; }
    QString programFolder() const override;
    QString printoutsFile() const override { return m_printoutsFile; }
    pugi::xml_document& printoutsDocument() override { return m_document; }
    TemplateList& templates() override { return m_templates; }
    TPhotoCanvas& canvas() override { return m_canvas; }
    int selectedEntry() const override { return m_selected; }
    void entryAppended(int index) override;
    void entryRemoved(int index) override;
    void selectEntry(int index) override { SelectTemplate(index); }
    bool refreshPending() const override { return m_refreshPending; }
    void refresh() override { Refresh(); }
    void markChanged() override { MarkChanged(); }
    void markSaved() override;
    QString chooseTemplateFile() override;
    bool printPreviewPage(QString* error) override;
    void setBusy(bool busy) override;

private:
    void buildPreview();
    void noteEdit(const QString& control);
    void showControls(const QStringList& names);
    bool currentIsListed() const;

    Edition m_edition;
    DesignerView m_noView;
    DesignerView* m_view;
    pugi::xml_document m_document;
    TPhotoCanvas m_canvas;
    TXmlEventParser m_optionsParser;  // XpParserOptions
    TXmlEventParser m_reportParser;   // XpParserReport
    TReport m_report;                 // DestReport
    TProfile m_ini;
    TemplateList m_templates;
    TPropertyPanel m_panel;
    pugi::xml_node m_current;
    int m_selected = -1;
    QString m_printoutsFile;
    QString m_languageFile;
    QString m_loadError;
    bool m_documentLoaded = false;
    bool m_loading = true;
    bool m_refreshPending = false;
    bool m_unsaved = false;
    bool m_autoRefresh = true;
    QStringList m_shownBands;
    QString m_status0;
    QString m_status1;
    QString m_placeholder;
    MetafilePicture m_contour;
    QString m_contourPath;
    QString m_contourError;
};

}  // namespace vimago
