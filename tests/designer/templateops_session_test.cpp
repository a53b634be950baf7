// The list operations on the designer's own state: a template made, edited, saved and
// test-printed, then read back by the printout engine.
#include "designer/designertexts.h"
#include "designer/templateops.h"
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "printout/reportprinter.h"
#include "tests/designer/designertest.h"
#include "tests/printout/reportpdf_test.h"

#include <gtest/gtest.h>

using namespace vimago;
using namespace vimago::test;

namespace {

// Prints the preview on the test queue, as the print dialog would after the operator's OK.
struct QueueView : DesignerView {
    TDesignerSession* session = nullptr;
    QString queue;
    int prints = 0;
    bool printPreviewPage(QString* error) override
    {
        ++prints;
        return PrintReportToPrinter(session->report(), queue, error);
    }
};

}  // namespace

TEST(TemplateOpsInTheDesigner, MadeEditedSavedPrintedAndReadBackByTheEngine)
{
    ProgramFolder folder(englishDesignerFiles() << "FExifTest.jpg");
    RecordingMessages shown;
    ScopedMessageService service(&shown);
    QueueView view;
    TDesignerSession session(Edition::English, &view);
    view.session = &session;
    const auto server = testPrintServer();
    if (server) view.queue = server->queue;
    ASSERT_EQ(session.Start("VimagoDrukEN"), TDesignerSession::StartResult::Ready);
    const int listed = session.templates().EntryCount();
    TemplateOperations ops(session);

    // Made from the default, then edited as the operator would and the field left.
    ASSERT_TRUE(ops.NewTemplate());
    EXPECT_EQ(session.templates().EntryCount(), listed + 1);
    EXPECT_EQ(session.selectedEntry(), listed);
    EXPECT_EQ(shown.texts(), QStringList{designerText(Edition::English, designer_text::RenameNewTemplate)});
    EXPECT_TRUE(session.Unsaved());
    shown.shown.clear();
    session.EditText("ePrintName", "OpsSessionE2E");
    session.EditText("eWidth", "120");
    session.EditText("eHeight", "100");
    session.EditText("ePhotoWidth", "30");
    session.EditText("ePhotoHeight", "40");
    session.EditSpin("ePhotoBackgrFrom", 230);
    session.EditSelection("ePhotoCols", 2);  // "3"
    session.CommitEditedValue();
    EXPECT_EQ(session.templates().EntryName(listed), "OpsSessionE2E");

    // Saved: the name check passes, the file is the designer's format and the mark is gone.
    ASSERT_TRUE(ops.Save()) << shown.texts().join('\n').toStdString();
    EXPECT_FALSE(session.Unsaved());
    EXPECT_EQ(session.StatusVersion(), "v. 1.0");
    EXPECT_TRUE(readFile(session.printoutsFile()).startsWith("\xEF\xBB\xBF<?xml"));

    // Test-printed on the template's paper.
    if (server) {
        ASSERT_TRUE(havePoppler());
        const QStringList before = pdfFilesIn(server->outputDir);
        EXPECT_TRUE(ops.TestPrint()) << shown.texts().join('\n').toStdString();
        EXPECT_EQ(view.prints, 1);
        const QString pdf = waitForNewPdf(server->outputDir, before, "OpsSessionE2E");
        ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
        const auto size = pdfPageSize(pdf);
        ASSERT_TRUE(size);
        EXPECT_NEAR(size->width(), 120 / 25.4 * 72, 1.0);
        EXPECT_NEAR(size->height(), 100 / 25.4 * 72, 1.0);
    }
    EXPECT_TRUE(shown.shown.empty()) << shown.texts().join('\n').toStdString();

    // The engine of the capture program reads the saved file with the same values.
    TPhotoCanvas engine(Edition::Capture);
    engine.XmlFileName = session.printoutsFile();
    engine.ListPrintouts();
    EXPECT_TRUE(engine.XmlError.isEmpty()) << engine.XmlError.toStdString();
    EXPECT_EQ(engine.PrintoutNames.size(), listed + 1);
    EXPECT_EQ(engine.PrintoutNames.last(), "OpsSessionE2E");
    engine.PrintoutName = "OpsSessionE2E";
    engine.LoadPrintout();
    EXPECT_EQ(engine.GetPrintDest(), 0);
    EXPECT_EQ(engine.PageWidth, 120.0);
    EXPECT_EQ(engine.PageHeight, 100.0);
    EXPECT_EQ(engine.Group->PhotoWidth, 30.0);
    EXPECT_EQ(engine.Group->PhotoHeight, 40.0);
    EXPECT_EQ(engine.Group->Cols, 3);
    EXPECT_EQ(engine.Group->BackgroundFrom, 230u * 0x010101u);
    EXPECT_EQ(engine.XmlVersion, "01.60.000");
}
