#pragma once
#include "printout/reportpage.h"

#include <QDialog>
#include <QWidget>

class QPrintPreviewWidget;
class QPrinter;
class QToolButton;

namespace vimago {

// A preview of a report's pages, embedded in a window (the designer's) or in the report's own
// preview window. It draws the pages of the report last shown in it.
class TReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit TReportPreview(QWidget* parent = nullptr);
    ~TReportPreview() override;

    void ShowReport(TReport& report);
    void DetachReport(const TReport* report);
    TReport* Report() const { return m_report; }

    void ZoomWholePage();
    void ZoomPageWidth();
    void ZoomTwoPages();
    void ZoomIn();
    void ZoomOut();
    double ZoomFactor() const;
    bool IsWholePage() const;
    // Draws the pages again from the report.
    void Repaint();
    int PageCount() const;

    QPrintPreviewWidget* View() const { return m_view; }

private:
    void paintPages(QPrinter* printer);

    QPrintPreviewWidget* m_view = nullptr;
    QPrinter* m_printer = nullptr;
    TReport* m_report = nullptr;
};

// The report's own preview window: whole-page zoom at first; zoom, print and close buttons.
class TReportPreviewWindow : public QDialog {
    Q_OBJECT
public:
    explicit TReportPreviewWindow(TReport& report, QWidget* parent = nullptr);

    TReportPreview* Preview() const { return m_preview; }
    // The print button: the print dialog, then the print. False when cancelled or failed.
    bool PrintWithDialog();

    static constexpr QSize kPreferredSize{800, 900};

protected:
    void showEvent(QShowEvent* event) override;

private:
    TReport& m_report;
    TReportPreview* m_preview = nullptr;
};

}  // namespace vimago
