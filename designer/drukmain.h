#pragma once
#include "designer/designersession.h"
#include "designer/templateops.h"

#include <QMainWindow>

#include <map>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QCheckBox;
class QScrollArea;
class QVBoxLayout;

namespace vimago {

class TReportPreview;
class TScrollBand;

// The designer's main window: the template list, the property panel and the preview. What
// it decides lives in TDesignerSession; the window shows it and passes the operator's edits.
class TfrmMainDruk : public QMainWindow, private DesignerView {
    Q_OBJECT
public:
    explicit TfrmMainDruk(Edition edition, QWidget* parent = nullptr);
    ~TfrmMainDruk() override;

    // The first showing's work (files, list, panel, first preview). False when the window
    // must close at once (the printouts file is newer than the program).
    bool FormShow(const QString& executable);

    TDesignerSession& session() { return m_session; }
    TemplateOperations& operations() { return m_operations; }
    TReportPreview* preview() const { return m_preview; }
    void LocalizeCaptions();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* addAction(const char* name);
    QWidget* buildTopPanel();
    QWidget* buildPropertyPanel();
    QWidget* buildBottomPanel();
    QWidget* propertyControl(const QString& property, QWidget* band);
    void bindControl(QWidget* control);
    // Runs an action after the edit still in the focused control has been committed.
    void runAction(bool (TemplateOperations::*operation)());
    void updateActions();
    void fitCaptions();

    // DesignerView
    void controlChanged(const QString& name) override;
    void bandsArranged() override;
    void listReset() override;
    void listEntryAppended(int index) override;
    void listEntryRemoved(int index) override;
    void listEntryRenamed(int index) override;
    void listSelected(int index) override;
    void statusChanged() override;
    void contourChanged() override;
    QString chooseContourFile(const QString& path) override;
    QString chooseTemplateFile() override;
    bool printPreviewPage(QString* error) override;
    void setBusy(bool busy) override;

    Edition m_edition;
    TDesignerSession m_session;
    TemplateOperations m_operations;
    std::map<QString, TScrollBand*> m_bands;
    std::map<QString, QWidget*> m_controls;  // property controls and labels by name
    QComboBox* m_list = nullptr;             // cbPrintouts
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_bandLayout = nullptr;
    TReportPreview* m_preview = nullptr;
    QLabel* m_status0 = nullptr;
    QLabel* m_status1 = nullptr;
    QLabel* m_fileLabel = nullptr;
    QLabel* m_contourImage = nullptr;
    QCheckBox* m_autoRefresh = nullptr;
    QCheckBox* m_noWarnings = nullptr;
    bool m_busy = false;
};

// The program: start guard, the window, the message loop. Returns the exit code.
int RunDesigner(Edition edition, int argc, char** argv);

}  // namespace vimago
