/*
 * Implements the embedded page preview, the report's own preview dialog, and the TReport members
 * that tie a report to them. TReportPreview renders through a QPrintPreviewWidget built on a
 * private PDF printer. Each updatePreview makes the widget emit paintRequested, and paintPages
 * paints the attached report's pages with the same helpers the print path uses. A report and its
 * preview point at each other, and each destructor clears the other side's pointer.
 * TReport::ShowReport tries the attached preview first, then the OnShowOwnPreview hook, and only
 * then opens a modal TReportPreviewWindow.
 */
#include "printout/reportpreview.h"

#include "common/formparts.h"

#include "printout/reportprinter.h"
#include "printout/reporttexts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vimago {

TReportPreview::TReportPreview(QWidget* parent) : QWidget(parent)
{
    // The preview draws on a printer of its own; nothing is sent anywhere.
    m_printer = new QPrinter(QPrinter::HighResolution);
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_view = new QPrintPreviewWidget(m_printer, this);
    m_view->setObjectName(QStringLiteral("frPreviewView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The widget asks for pages on each update, and paintPages answers by drawing into the printer
    // it is handed.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &TReportPreview::paintPages);
}

TReportPreview::~TReportPreview()
{
    // The report's back pointer is cleared only while it still names this preview, so a report
    // attached elsewhere keeps that link.
    if (m_report && m_report->Preview == this) m_report->Preview = nullptr;
    // The view was built on the printer, so the view is destroyed first.
    delete m_view;
    delete m_printer;
}

void TReportPreview::ShowReport(TReport& report)
{
    // Only a plain pointer is kept; it does not set report.Preview, and TReport's destructor calls
    // DetachReport to clear it.
    m_report = &report;
    Repaint();
}

void TReportPreview::DetachReport(const TReport* report)
{
    // A detach from a different report is ignored, so a report shown earlier and since replaced
    // cannot blank the current one.
    if (m_report != report) return;
    m_report = nullptr;
    Repaint();
}

void TReportPreview::ZoomWholePage() { m_view->fitInView(); }
void TReportPreview::ZoomPageWidth() { m_view->fitToWidth(); }

void TReportPreview::ZoomTwoPages()
{
    // Facing pages stay on after this call; the window's other zoom actions switch the view back
    // to a single page.
    m_view->setViewMode(QPrintPreviewWidget::FacingPagesView);
    m_view->fitInView();
}

void TReportPreview::ZoomIn() { m_view->zoomIn(); }
void TReportPreview::ZoomOut() { m_view->zoomOut(); }
double TReportPreview::ZoomFactor() const { return m_view->zoomFactor(); }
bool TReportPreview::IsWholePage() const { return m_view->zoomMode() == QPrintPreviewWidget::FitInView; }

void TReportPreview::Repaint()
{
    // The widget drops its rendered pages and emits paintRequested again.
    m_view->updatePreview();
}

int TReportPreview::PageCount() const { return m_view->pageCount(); }

void TReportPreview::paintPages(QPrinter* printer)
{
    // With no report or no pages the preview stays empty.
    if (!m_report || m_report->Pages.empty()) return;
    const auto& pages = m_report->Pages;
    // The page layout has to be on the printer before the QPainter begins on it.
    ApplyPageToPrinter(*pages.front(), *printer);
    QPainter painter(printer);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            printer->newPage();  // one paper for the whole job, as when printing
        }
        // The resolution is in dots per inch, which PaintReportPage turns into a millimetre scale:
        // 1200 dpi is about 47.2 dots per mm.
        PaintReportPage(*pages[i], painter, printer->resolution());
    }
}

TReport::~TReport()
{
    // The QPointer is null once the preview is gone; otherwise the preview drops its pointer to
    // this report.
    if (Preview) Preview->DetachReport(this);
}

void TReport::ShowReport()
{
    // An attached preview only redraws, and the call returns at once without a modal loop.
    if (Preview) {
        Preview->ShowReport(*this);
        return;
    }
    if (OnShowOwnPreview) {
        OnShowOwnPreview(*this);
        return;
    }
    // Blocks in exec until the window closes; the window holds a reference to this report
    // meanwhile.
    TReportPreviewWindow window(*this);
    window.exec();
}

TReportPreviewWindow::TReportPreviewWindow(TReport& report, QWidget* parent)
    : QDialog(parent), m_report(report)
{
    setObjectName(QStringLiteral("frPreviewForm"));
    setWindowTitle(report.Title);
    // A page's height where the screen has it; on a smaller one the page is scaled to fit.
    FitOnScreen(this, kPreferredSize);

    auto* zoom = new QToolButton(this);
    zoom->setObjectName(QStringLiteral("ZoomB"));
    zoom->setText(ReportText(QStringLiteral("53024")));
    zoom->setToolTip(ReportText(QStringLiteral("53024")));
    zoom->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(zoom);
    menu->setObjectName(QStringLiteral("ProcMenu"));
    // Each percentage becomes a custom factor on a single page, so 50 sets 0.5.
    for (int percent : {200, 150, 100, 75, 50, 25}) {
        menu->addAction(QStringLiteral("%1%").arg(percent), this, [this, percent] {
            // The mode and the view are set before the factor, so a fitted or facing-pages view
            // chosen earlier does not stay in effect.
            m_preview->View()->setZoomMode(QPrintPreviewWidget::CustomZoom);
            m_preview->View()->setViewMode(QPrintPreviewWidget::SinglePageView);
            m_preview->View()->setZoomFactor(percent / 100.0);
        });
    }
    menu->addSeparator();
    menu->addAction(ReportText(QStringLiteral("53020")), this, [this] {
        // Back to a single page, since the two-page entry leaves the view in facing mode.
        m_preview->View()->setViewMode(QPrintPreviewWidget::SinglePageView);
        m_preview->ZoomPageWidth();
    })->setObjectName(QStringLiteral("N1"));
    menu->addAction(ReportText(QStringLiteral("53021")), this, [this] {
        m_preview->View()->setViewMode(QPrintPreviewWidget::SinglePageView);
        m_preview->ZoomWholePage();
    })->setObjectName(QStringLiteral("N2"));
    menu->addAction(ReportText(QStringLiteral("53022")), this, [this] {
        m_preview->ZoomTwoPages();
    })->setObjectName(QStringLiteral("N3"));
    zoom->setMenu(menu);

    auto* print = new QToolButton(this);
    print->setObjectName(QStringLiteral("PrintB"));
    print->setText(ReportText(QStringLiteral("53027")));
    print->setToolTip(ReportText(QStringLiteral("53027")));
    // The print goes through PrintReportWithDialog with the report itself, not through the
    // preview's private printer.
    connect(print, &QToolButton::clicked, this, [this] { PrintWithDialog(); });

    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("ExitB"));
    close->setText(ReportText(QStringLiteral("53023")));
    close->setToolTip(ReportText(QStringLiteral("53023")));
    // Rejecting ends exec, so TReport::ShowReport returns.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(zoom);
    buttons->addWidget(print);
    buttons->addStretch(1);
    buttons->addWidget(close);

    // Created after the buttons whose actions use m_preview; those actions run only when clicked,
    // by which time it is set.
    m_preview = new TReportPreview(this);
    m_preview->setObjectName(QStringLiteral("frPreview"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_preview, 1);

    // The report is shown here without setting report.Preview, so the report does not treat this
    // window's preview as its attached one.
    m_preview->ShowReport(report);
    m_preview->ZoomWholePage();
}

void TReportPreviewWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Now on its screen, with the frame the window system gave it.
    FitOnScreen(this, kPreferredSize);
}

bool TReportPreviewWindow::PrintWithDialog()
{
    // False on cancel or failure; PrintReportWithDialog shows its own error messages.
    return PrintReportWithDialog(m_report, this);
}

}  // namespace vimago
