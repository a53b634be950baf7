/*
 * TestHost implements the window side of the template operations. It loads a fixture copied into a
 * program folder into a pugi document, rebuilds the template list from it and mirrors the entry
 * names in listControl. Selecting an entry names the canvas printout and refreshes it. A refresh
 * reloads the selected element's XML into the canvas and prints one page into the report. Every
 * select, refresh, save and print is appended to calls, which the constructor clears at its end,
 * so a test sees only its own calls. The TemplateOps fixture builds hosts from fixtures or from
 * raw text, captures shown messages and compares written files with golden fixtures.
 */
#pragma once
// The host and fixture of the template-operation tests: the operations over a real document,
// canvas and report page, with the window's list and marks recorded.
#include "designer/designertexts.h"
#include "designer/templateops.h"
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "printout/reportbuild.h"
#include "printout/reportpage.h"
#include "printout/reportprinter.h"
#include "tests/printout/reportpdf_test.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sstream>

namespace vimago::test {

// The directory is joined to the literal at compile time, so fixtures are read from the source
// tree, not from the build folder.
inline QString fixture(const QString& name)
{
    return QStringLiteral(VIMAGO_SOURCE_DIR "/tests/designer/fixtures/") + name;
}

// The UTF-8 byte order mark, for tests comparing files that start with it.
inline const QByteArray kBom("\xEF\xBB\xBF");

// What the operations need of the window, over a real document, canvas and report page; the
// list control and the window's marks are recorded.
class TestHost : public TemplateListHost {
    Edition m_edition;
    QString m_folder;
    QString m_file;

public:
    // Members are built in declaration order. document is declared before engine, so the address
    // engine receives is that of an already constructed document. templates_ is declared last but
    // is only used in the body.
    TestHost(Edition edition, const ProgramFolder& folder, const QString& printoutsFixture)
        : m_edition(edition), m_folder(folder.path() + QLatin1Char('/')),
          m_file(folder.file(QStringLiteral("VimagoPrintouts.xml"))), engine(edition, &document)
    {
        // An empty fixture name leaves the document empty; hostOver relies on this.
        if (!printoutsFixture.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so any copy left by an earlier host
            // is removed first.
            QFile::remove(m_file);
            EXPECT_TRUE(QFile::copy(fixture(printoutsFixture), m_file));
            // Owner read and write are set so that operations which save can rewrite the copy,
            // whatever permissions the fixture carried.
            QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QByteArray bytes = readFile(m_file);
            // parse_declaration keeps the XML declaration as a node of the tree.
            EXPECT_TRUE(document.load_buffer(bytes.constData(), size_t(bytes.size()),
                                             pugi::parse_default | pugi::parse_declaration));
        }
        engine.CropToAspect = true;
        engine.Group->PhotoFile = folder.file(QStringLiteral("P_PaszportIcon.bmp"));
        // The report is attached before selectEntry below, because that call refreshes and prints
        // into it.
        engine.SetReport(&report);
        // Replaced with a hook that does nothing.
        report.OnShowOwnPreview = [](TReport&) {};
        templates_.Reset(document);
        listControl = templates_.EntryNames();
        // With no entries nothing is selected and selected stays at -1.
        if (templates_.EntryCount() > 0) selectEntry(0);
        calls.clear();
    }

    Edition edition() const override { return m_edition; }
    QString programFolder() const override { return m_folder; }
    QString printoutsFile() const override { return m_file; }
    pugi::xml_document& printoutsDocument() override { return document; }
    TemplateList& templates() override { return templates_; }
    TPhotoCanvas& canvas() override { return engine; }
    int selectedEntry() const override { return selected; }

    void entryAppended(int index) override
    {
        // Appends must come at the end: the new index has to equal the list's current size.
        EXPECT_EQ(index, listControl.size());
        listControl << templates_.EntryName(index);
    }
    void entryRemoved(int index) override { listControl.removeAt(index); }
    void selectEntry(int index) override
    {
        selected = index;
        calls << QStringLiteral("select %1").arg(index);
        engine.PrintoutName = templates_.EntryName(index);
        refresh();
    }
    bool refreshPending() const override { return pending; }
    void refresh() override
    {
        calls << QStringLiteral("refresh");
        pending = false;
        // When there is no element for the selection, the refresh stops here, after it has been
        // recorded and pending has been cleared.
        const pugi::xml_node current = templates_.EntryElement(selected);
        if (!current) return;
        std::ostringstream xml;
        current.print(xml);
        engine.InSelectedPrintout = false;
        engine.LoadPrintout(QString::fromStdString(xml.str()));
        try {
            PrintPage(engine, -1, QString(), 0);
        } catch (const PrintoutError& e) {
            calls << QStringLiteral("preview failed");
        }
    }
    void markChanged() override
    {
        unsaved = true;
        // changes counts every mark, while unsaved only keeps the latest state.
        ++changes;
    }
    void markSaved() override
    {
        unsaved = false;
        calls << QStringLiteral("saved");
    }
    QString chooseTemplateFile() override { return templateFile; }
    // A cancel is checked before a set failure, and it returns false without writing an error.
    // Only when neither is set does the page go to the real printer, under the name held in
    // printer.
    bool printPreviewPage(QString* error) override
    {
        calls << QStringLiteral("print");
        if (printCancelled) return false;
        if (!printFailure.isEmpty()) {
            *error = printFailure;
            return false;
        }
        return PrintReportToPrinter(report, printer, error);
    }
    // The order of the recorded states lets a test check that busy was set and then cleared.
    void setBusy(bool busy) override { busyStates.push_back(busy); }

    QString file() const { return m_file; }

    pugi::xml_document document;
    TPhotoCanvas engine;
    TReport report;
    QStringList listControl;
    QStringList calls;
    std::vector<bool> busyStates;
    int selected = -1;
    int changes = 0;
    bool pending = false;
    bool unsaved = false;
    QString templateFile;
    QString printer;
    QString printFailure;
    bool printCancelled = false;

private:
    TemplateList templates_;
};

class TemplateOps : public ::testing::Test {
protected:
    // By default the host loads printouts.xml as the English edition.
    std::unique_ptr<TestHost> host(const QString& printouts = QStringLiteral("printouts.xml"),
                                   Edition edition = Edition::English)
    {
        return std::make_unique<TestHost>(edition, folder, printouts);
    }
    // A host over a document given as text; empty text: an empty document.
    std::unique_ptr<TestHost> hostOver(const QByteArray& xml, Edition edition = Edition::English)
    {
        // The document is still empty here, so the constructor built an empty list and selected
        // nothing. After the text is loaded, the list and listControl must be rebuilt, and no
        // entry is selected.
        auto h = host(QString(), edition);
        if (!xml.isEmpty()) {
            EXPECT_TRUE(h->document.load_buffer(xml.constData(), size_t(xml.size())));
        }
        h->templates().Reset(h->document);
        h->listControl = h->templates().EntryNames();
        return h;
    }
    QString text(int id, Edition edition = Edition::English) const
    {
        return designerText(edition, id);
    }
    void expectGolden(const QString& path, const QString& golden)
    {
        const QByteArray actual = readFile(path);
        const QByteArray expected = readFile(fixture(golden));
        // The comparison is byte for byte; on a mismatch the actual file is printed with the
        // golden name.
        EXPECT_EQ(actual, expected) << golden.toStdString() << ", actual:\n" << actual.toStdString();
    }

    // The photo the host points the canvas at is among these files.
    ProgramFolder folder{{QStringLiteral("P_PaszportIcon.bmp"), QStringLiteral("FExifTest.jpg"),
                          QStringLiteral("Podstawowy.wmf")}};
    RecordingMessages shown;
    // Declared after shown, so it is destroyed first and never outlives the recorder it uses.
    ScopedMessageService service{&shown};
};

// A document whose list holds the names given, after one default template.
inline QByteArray listOf(const QStringList& names)
{
    // The default template always comes first, so the names given follow it. For example,
    // listOf({"A"}) holds two Printout elements.
    QByteArray xml = "<VimagoPrint version=\"01.60.000\"><Printout PrintoutName=\"Defa1.0.000\"/>";
    for (const QString& name : names)
        xml += "<Printout PrintoutName=\"" + name.toUtf8() + "\"/>";
    return xml + "</VimagoPrint>";
}

}  // namespace vimago::test
