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

using namespace vimago;
using namespace vimago::test;
namespace dt = vimago::designer_text;

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(VIMAGO_SOURCE_DIR "/tests/designer/fixtures/") + name;
}

const QByteArray kBom("\xEF\xBB\xBF");

// What the operations need of the window, over a real document, canvas and report page; the
// list control and the window's marks are recorded.
class TestHost : public TemplateListHost {
    Edition m_edition;
    QString m_folder;
    QString m_file;

public:
    TestHost(Edition edition, const ProgramFolder& folder, const QString& printoutsFixture)
        : m_edition(edition), m_folder(folder.path() + QLatin1Char('/')),
          m_file(folder.file(QStringLiteral("VimagoPrintouts.xml"))), engine(edition, &document)
    {
        if (!printoutsFixture.isEmpty()) {
            QFile::remove(m_file);
            EXPECT_TRUE(QFile::copy(fixture(printoutsFixture), m_file));
            QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            const QByteArray bytes = readFile(m_file);
            EXPECT_TRUE(document.load_buffer(bytes.constData(), size_t(bytes.size()),
                                             pugi::parse_default | pugi::parse_declaration));
        }
        engine.CropToAspect = true;
        engine.Group->PhotoFile = folder.file(QStringLiteral("P_PaszportIcon.bmp"));
        engine.SetReport(&report);
        report.OnShowOwnPreview = [](TReport&) {};
        templates_.Reset(document);
        listControl = templates_.EntryNames();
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
        ++changes;
    }
    void markSaved() override
    {
        unsaved = false;
        calls << QStringLiteral("saved");
    }
    QString chooseTemplateFile() override { return templateFile; }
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
    std::unique_ptr<TestHost> host(const QString& printouts = QStringLiteral("printouts.xml"),
                                   Edition edition = Edition::English)
    {
        return std::make_unique<TestHost>(edition, folder, printouts);
    }
    // A host over a document given as text; empty text: an empty document.
    std::unique_ptr<TestHost> hostOver(const QByteArray& xml, Edition edition = Edition::English)
    {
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
        EXPECT_EQ(actual, expected) << golden.toStdString() << ", actual:\n" << actual.toStdString();
    }

    ProgramFolder folder{{QStringLiteral("P_PaszportIcon.bmp"), QStringLiteral("FExifTest.jpg"),
                          QStringLiteral("Podstawowy.wmf")}};
    RecordingMessages shown;
    ScopedMessageService service{&shown};
};

// A document whose list holds the names given, after one default template.
QByteArray listOf(const QStringList& names)
{
    QByteArray xml = "<VimagoPrint version=\"01.60.000\"><Printout PrintoutName=\"Defa1.0.000\"/>";
    for (const QString& name : names)
        xml += "<Printout PrintoutName=\"" + name.toUtf8() + "\"/>";
    return xml + "</VimagoPrint>";
}

}  // namespace

// The first hit in list order decides; names are compared exactly.
TEST_F(TemplateOps, NameCheckEdgeCases)
{
    struct Case {
        Edition edition;
        QStringList names;
        int expected;
    } cases[] = {
        {Edition::English, {}, 0},
        {Edition::English, {"Passport", "Visa"}, 0},
        {Edition::English, {"Passport", "Printout"}, 1},
        {Edition::English, {"Passport", "Visa", "Passport"}, 2},
        {Edition::English, {"Visa", "Visa", "Printout"}, 2},
        {Edition::English, {"Printout", "Visa", "Visa"}, 1},
        {Edition::English, {"Visa", "Printout", "Visa"}, 2},
        {Edition::English, {"Visa", "visa", "printout"}, 0},
        {Edition::English, {"Printout", "Printout"}, 1},
        {Edition::Polish, {"Wydruk"}, 1},
        {Edition::Polish, {"Printout", "Wydruk "}, 0},
        {Edition::French, {"Imprimé"}, 1},
    };
    for (const Case& c : cases) {
        auto h = hostOver(listOf(c.names), c.edition);
        EXPECT_EQ(TemplateOperations(*h).CheckPrintoutNames(), c.expected)
            << c.names.join(", ").toStdString();
    }
}

// A list that cannot be saved is not written; the changes stay marked.
TEST_F(TemplateOps, SaveRefusesDefaultAndDoubledNames)
{
    struct Case {
        const char* rename;  // entry 1 takes this name
        int message;
    } cases[] = {{"Printout", dt::SaveRefusedDefaultName}, {"Passport", dt::SaveRefusedDoubledNames}};
    for (const Case& c : cases) {
        auto h = host();
        h->templates().EntryElement(1).attribute("PrintoutName").set_value(c.rename);
        h->markChanged();
        const QByteArray before = readFile(h->file());
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*h).Save());
        EXPECT_EQ(shown.texts(), QStringList{text(c.message)});
        EXPECT_EQ(readFile(h->file()), before);
        EXPECT_TRUE(h->unsaved);
        EXPECT_FALSE(h->calls.contains("saved"));
    }
}

// UTF-8 with a byte-order mark, indented, elements and attributes in the document's order,
// the version kept; a pending preview is rebuilt first.
TEST_F(TemplateOps, SaveWritesTheDocumentAsTheDesignerFormat)
{
    auto h = host();
    h->pending = true;
    h->markChanged();
    EXPECT_TRUE(TemplateOperations(*h).Save());
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(h->calls, (QStringList{"refresh", "saved"}));
    EXPECT_FALSE(h->unsaved);
    expectGolden(h->file(), "save.golden.xml");
    const QByteArray saved = readFile(h->file());
    EXPECT_TRUE(saved.startsWith(kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<VimagoPrint version=\"01.60.000\">\n"
                                        "\t<Printout PrintoutName=\"Defa1.0.000\" PrintDefName=\"New printout\">\n"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter("VimagoPrintouts"),
              QStringList{"VimagoPrintouts.xml"})
        << "no temporary file left behind";

    // The engine lists the saved file as the designer does.
    TPhotoCanvas engine(Edition::English);
    engine.XmlFileName = h->file();
    engine.ListPrintouts();
    EXPECT_TRUE(engine.XmlError.isEmpty()) << engine.XmlError.toStdString();
    EXPECT_EQ(engine.PrintoutNames, (QStringList{"Passport", "Visa BMP", "Photo Exif"}));
    EXPECT_EQ(engine.XmlVersion, "01.60.000");
}

// A save that fails names the file, keeps the old file whole and the changes marked.
TEST_F(TemplateOps, FailedSaveKeepsUnsavedAndTheOldFile)
{
    struct Case {
        const char* what;
        std::function<QString(TestHost&)> target;  // the file the save goes to
    } cases[] = {
        {"read-only file",
         [](TestHost& h) {
             QFile::setPermissions(h.file(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
             return h.file();
         }},
        {"missing folder", [this](TestHost&) { return folder.file("gone/VimagoPrintouts.xml"); }},
        {"nothing loaded",
         [](TestHost& h) {
             h.document.reset();
             h.templates().Reset(h.document);
             return h.file();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Redirected : TestHost {
            using TestHost::TestHost;
            QString target;
            QString printoutsFile() const override { return target; }
        } h(Edition::Polish, folder, "printouts.xml");
        h.target = c.target(h);
        h.markChanged();
        const QByteArray before = readFile(h.file());
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(h).Save());
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(shown.shown[0].text.startsWith("BŁĄD!! Zmiany nie zostały zapisane!"));
        EXPECT_TRUE(shown.shown[0].text.contains(h.target)) << shown.shown[0].text.toStdString();
        EXPECT_TRUE(h.unsaved);
        EXPECT_FALSE(h.calls.contains("saved"));
        EXPECT_EQ(readFile(h.file()), before);
        QFile::setPermissions(h.file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// A copy of the default under the default's parent, named after its "PrintDefName", listed,
// selected and marked; then saved.
TEST_F(TemplateOps, NewTemplateFromTheDefault)
{
    auto h = host();
    TemplateOperations ops(*h);
    EXPECT_TRUE(ops.NewTemplate());
    EXPECT_EQ(h->listControl, (QStringList{"Passport", "Visa BMP", "Photo Exif", "New printout"}));
    EXPECT_EQ(h->selected, 3);
    EXPECT_EQ(h->calls.first(), "select 3");
    EXPECT_EQ(h->changes, 1);
    EXPECT_EQ(shown.texts(), QStringList{text(dt::RenameNewTemplate)});
    pugi::xml_node copy = h->templates().EntryElement(3);
    EXPECT_EQ(copy, h->document.child("VimagoPrint").last_child());
    EXPECT_EQ(h->templates().DefaultElements().size(), 1u) << "the default stays as it was";
    EXPECT_EQ(h->engine.PrintoutName, "New printout");
    EXPECT_TRUE(ops.Save());
    expectGolden(h->file(), "new.golden.xml");
}

TEST_F(TemplateOps, NewTemplateCases)
{
    struct Case {
        const char* what;
        QByteArray xml;
        bool done;
        QStringList list;
        int saveMessage;  // after the new template; 0: saved
    } cases[] = {
        // Also when the file holds nothing but the default.
        {"only the default",
         "<VimagoPrint><Printout PrintoutName=\"Defa1.0.000\" PrintDefName=\"Passport\"/></VimagoPrint>",
         true, {"Passport"}, 0},
        {"no default", "<VimagoPrint><Printout PrintoutName=\"Visa\"/></VimagoPrint>", false, {"Visa"}, 0},
        {"empty file", "", false, {}, 0},
        // Every default is copied once; the copies themselves are not visited.
        {"two defaults",
         "<VimagoPrint><Printout PrintoutName=\"Defa1.0.000\" PrintDefName=\"A\"/>"
         "<G><Printout PrintoutName=\"Defa1.0.000\" PrintDefName=\"B\"/></G></VimagoPrint>",
         true, {"A", "B"}, 0},
        {"named as the default",
         "<VimagoPrint><Printout PrintoutName=\"Defa1.0.000\" PrintDefName=\"Printout\"/>"
         "<Printout PrintoutName=\"Visa\"/></VimagoPrint>",
         true, {"Visa", "Printout"}, dt::SaveRefusedDefaultName},
        {"no name of its own",
         "<VimagoPrint><Printout PrintoutName=\"Defa1.0.000\"/></VimagoPrint>", true, {"Printout"},
         dt::SaveRefusedDefaultName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = hostOver(c.xml);
        shown.shown.clear();
        TemplateOperations ops(*h);
        EXPECT_EQ(ops.NewTemplate(), c.done);
        EXPECT_EQ(h->listControl, c.list);
        EXPECT_EQ(h->templates().EntryNames(), c.list);
        EXPECT_EQ(h->unsaved, c.done);
        for (int i = 0; i < h->templates().EntryCount(); ++i)
            EXPECT_STREQ(h->templates().EntryElement(i).parent().name(),
                         h->templates().EntryName(i) == "B" ? "G" : "VimagoPrint");
        if (!c.done) {
            EXPECT_TRUE(shown.shown.empty());
            continue;
        }
        EXPECT_EQ(h->selected, h->templates().EntryCount() - 1);
        shown.shown.clear();
        EXPECT_EQ(ops.Save(), c.saveMessage == 0);
        if (c.saveMessage) {
            EXPECT_EQ(shown.texts(), QStringList{text(c.saveMessage)});
        }
    }
}

// An old template file without a version goes through both upgrade steps, in memory only;
// its templates land under the current template's parent and are saved upgraded.
TEST_F(TemplateOps, ImportOfAnOldTemplateFile)
{
    auto h = host();
    h->selectEntry(1);  // "Visa BMP", inside its group
    const QString source = folder.file("old.vmgt");
    ASSERT_TRUE(QFile::copy(fixture("old.vmgt"), source));
    h->templateFile = source;
    h->calls.clear();
    TemplateOperations ops(*h);
    EXPECT_TRUE(ops.Import());
    EXPECT_TRUE(shown.shown.empty()) << shown.texts().join("\n").toStdString();
    EXPECT_EQ(readFile(source), readFile(fixture("old.vmgt"))) << "the template file is not written";
    EXPECT_EQ(h->listControl, (QStringList{"Passport", "Visa BMP", "Photo Exif", "Old Visa"}));
    EXPECT_EQ(h->selected, 3);
    EXPECT_EQ(h->changes, 1);
    pugi::xml_node copy = h->templates().EntryElement(3);
    EXPECT_STREQ(copy.parent().name(), "Group");
    EXPECT_STREQ(copy.child("PhotoHeightPix").attribute("Value").value(), "615");
    EXPECT_STREQ(copy.child("PhotoBackgrFrom").attribute("Value").value(), "250");
    EXPECT_STREQ(copy.child("PrintDest").last_child().child_value(), "JPEG photo with Exif");
    EXPECT_EQ(h->engine.ReadXmlVersion(&ops.importDocument()), "01.60.000");
    EXPECT_EQ(h->engine.ReadXmlVersion(&h->document), "01.60.000");
    // The selected import is what the preview shows.
    EXPECT_EQ(h->engine.PrintDPI, 200);
    EXPECT_EQ(h->engine.PageWidth, 80.0);
    EXPECT_TRUE(ops.Save());
    expectGolden(h->file(), "import-old.golden.xml");
}

TEST_F(TemplateOps, ImportCases)
{
    struct Case {
        const char* file;
        QStringList added;     // entries the list gains
        int changes;           // MarkChanged calls
        QStringList messages;  // shown, in order
        bool pixelSizes;       // carried after the import (the first upgrade step for old files)
        bool noSelection = false;
    } cases[] = {
        {"v0150.vmgt", {"Visa 1.5"}, 1, {}, false},
        {"only-default.vmgt", {}, 0, {}, true},
        {"doubled.vmgt", {"Passport"}, 1, {text(dt::ImportedDoubledNames)}, true},
        {"default-name.vmgt", {"Printout"}, 1, {text(dt::ImportedDefaultName)}, true},
        // A file the designer saved, byte-order mark and all.
        {"save.golden.xml", {"Passport", "Visa BMP", "Photo Exif"}, 3, {text(dt::ImportedDoubledNames)}, true},
        {"old.vmgt", {"Old Visa"}, 1, {}, true, true},  // under the root when none is selected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto h = host();
        if (c.noSelection) h->selected = -1;
        h->templateFile = fixture(c.file);
        shown.shown.clear();
        TemplateOperations ops(*h);
        EXPECT_TRUE(ops.Import());
        EXPECT_EQ(h->listControl, QStringList({"Passport", "Visa BMP", "Photo Exif"}) + c.added);
        EXPECT_EQ(h->changes, c.changes);
        EXPECT_EQ(h->unsaved, c.changes > 0);
        EXPECT_EQ(shown.texts(), c.messages);
        EXPECT_EQ(h->selected, h->templates().EntryCount() - 1) << "the last entry, also when nothing came";
        for (int i = 3; i < h->templates().EntryCount(); ++i) {
            pugi::xml_node e = h->templates().EntryElement(i);
            EXPECT_EQ(e.parent(), h->document.child("VimagoPrint"));
            EXPECT_TRUE(e.child("PhotoBackgrTo")) << "the second step, for every older file";
            EXPECT_EQ(bool(e.child("PhotoWidthPix")), c.pixelSizes);
        }
    }
}

// Refused files: nothing imported, nothing marked, the operator told why.
TEST_F(TemplateOps, ImportRefusals)
{
    folder.write("empty.vmgt", "");
    struct Case {
        QString file;
        QString message;  // start of the one message; empty: none
    } cases[] = {
        {fixture("newer.vmgt"), text(dt::TemplateNewerThanProgram)},
        {fixture("broken.vmgt"), "ERROR! Cannot read template file \"" + fixture("broken.vmgt") + "\""},
        {folder.file("empty.vmgt"), "ERROR! Cannot read template file \"" + folder.file("empty.vmgt") + "\""},
        {folder.file("missing.vmgt"), "ERROR! Cannot read template file \"" + folder.file("missing.vmgt") + "\""},
        {QString(), QString()},  // the dialog cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        auto h = host();
        h->templateFile = c.file;
        shown.shown.clear();
        TemplateOperations ops(*h);
        EXPECT_FALSE(ops.Import());
        EXPECT_EQ(h->listControl, (QStringList{"Passport", "Visa BMP", "Photo Exif"}));
        EXPECT_EQ(h->changes, 0);
        EXPECT_TRUE(h->calls.isEmpty()) << "nothing selected anew";
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.shown.empty());
            continue;
        }
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(shown.shown[0].text.startsWith(c.message)) << shown.shown[0].text.toStdString();
    }
    // The edition's own text for a newer file.
    auto h = host("printouts.xml", Edition::French);
    h->templateFile = fixture("newer.vmgt");
    shown.shown.clear();
    EXPECT_EQ(TemplateOperations(*h).LoadTemplateFile(h->templateFile), -1);
    EXPECT_EQ(shown.texts(), QStringList{text(dt::TemplateNewerThanProgram, Edition::French)});
}

// With a document that lists nothing, the imported copies go under the root.
TEST_F(TemplateOps, ImportIntoAFileWithOnlyTheDefault)
{
    auto h = host("only-default.xml");
    h->templateFile = fixture("old.vmgt");
    EXPECT_TRUE(TemplateOperations(*h).Import());
    EXPECT_EQ(h->listControl, QStringList{"Old Visa"});
    EXPECT_EQ(h->selected, 0);
    EXPECT_EQ(h->templates().EntryElement(0).parent(), h->document.child("VimagoPrint"));
}

TEST_F(TemplateOps, DeleteAsksAndSelectsTheFirstEntry)
{
    struct Case {
        int selected;
        MsgResult answer;
        QStringList after;
    } cases[] = {
        {1, MsgResult::Yes, {"Passport", "Photo Exif"}},
        {2, MsgResult::Yes, {"Passport", "Visa BMP"}},
        {0, MsgResult::Yes, {"Visa BMP", "Photo Exif"}},
        {1, MsgResult::No, {"Passport", "Visa BMP", "Photo Exif"}},
    };
    for (const Case& c : cases) {
        auto h = host();
        h->selectEntry(c.selected);
        h->calls.clear();
        shown.shown.clear();
        shown.answers = {c.answer};
        const bool yes = c.answer == MsgResult::Yes;
        EXPECT_EQ(TemplateOperations(*h).Delete(), yes);
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].text, text(dt::ConfirmDelete));
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Confirmation);
        EXPECT_EQ(shown.shown[0].buttons, MsgButtons::YesNoDefaultNo);
        EXPECT_EQ(h->listControl, c.after);
        EXPECT_EQ(h->templates().EntryNames(), c.after);
        EXPECT_EQ(h->unsaved, yes);
        EXPECT_EQ(h->selected, yes ? 0 : c.selected);
        EXPECT_EQ(h->templates().DefaultElements().size(), 1u);
    }
    // Deleted from the document, and saved so.
    auto h = host();
    h->selectEntry(1);
    TemplateOperations ops(*h);
    shown.answers = {MsgResult::Yes};
    EXPECT_TRUE(ops.Delete());
    EXPECT_FALSE(h->document.child("VimagoPrint").child("Group").child("Printout"));
    EXPECT_TRUE(ops.Save());
    expectGolden(h->file(), "delete.golden.xml");
}

// The last entry is kept; with nothing selected nothing is deleted, the default least of all.
TEST_F(TemplateOps, DeleteRefusals)
{
    struct Case {
        const char* what;
        QByteArray xml;
        int selected;
        QStringList messages;
    } cases[] = {
        {"only one entry",
         "<VimagoPrint><Printout PrintoutName=\"Defa1.0.000\"/><Printout PrintoutName=\"A\"/></VimagoPrint>",
         0, {text(dt::CannotDeleteOnlyTemplate)}},
        {"empty list", "<VimagoPrint><Printout PrintoutName=\"Defa1.0.000\"/></VimagoPrint>", 0, {}},
        {"nothing selected",
         "<VimagoPrint><Printout PrintoutName=\"Defa1.0.000\"/><Printout PrintoutName=\"A\"/>"
         "<Printout PrintoutName=\"B\"/></VimagoPrint>",
         -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = hostOver(c.xml);
        h->selected = c.selected;
        const size_t elements = h->templates().Elements().size();
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*h).Delete());
        EXPECT_EQ(shown.texts(), c.messages);
        EXPECT_EQ(h->templates().Elements().size(), elements);
        EXPECT_EQ(h->templates().DefaultElements().size(), 1u);
        EXPECT_FALSE(h->unsaved);
    }
}

// Through the real PDF queue: the preview's page on paper of the template's size.
TEST_F(TemplateOps, TestPrintThroughTheQueue)
{
    const auto server = testPrintServer();
    if (!server) GTEST_SKIP() << "no test print server (scripts/cups-test-server start)";
    ASSERT_TRUE(havePoppler());
    auto h = host();
    h->selectEntry(1);  // "Visa BMP": 90 x 60 mm, printed on paper too
    h->templates().EntryElement(1).attribute("PrintoutName").set_value("OpsTestPrint");
    h->engine.PrintoutName = "OpsTestPrint";
    h->printer = server->queue;
    h->calls.clear();
    const QStringList before = pdfFilesIn(server->outputDir);
    EXPECT_TRUE(TemplateOperations(*h).TestPrint());
    EXPECT_EQ(h->calls, (QStringList{"refresh", "print"}));
    EXPECT_TRUE(shown.shown.empty()) << shown.texts().join("\n").toStdString();
    const QString pdf = waitForNewPdf(server->outputDir, before, "OpsTestPrint");
    ASSERT_FALSE(pdf.isEmpty()) << "nothing arrived in " << server->outputDir.toStdString();
    const auto size = pdfPageSize(pdf);
    ASSERT_TRUE(size);
    EXPECT_NEAR(size->width(), 90 / 25.4 * 72, 1.0);
    EXPECT_NEAR(size->height(), 60 / 25.4 * 72, 1.0);
}

TEST_F(TemplateOps, TestPrintRefusalsAndFailures)
{
    // The photo-with-EXIF kind has nothing to print.
    auto h = host();
    h->selectEntry(2);
    h->calls.clear();
    EXPECT_FALSE(TemplateOperations(*h).TestPrint());
    EXPECT_EQ(h->calls, QStringList{"refresh"});
    EXPECT_EQ(shown.texts(), QStringList{text(dt::OnlyGraphicFile)});

    // A print that fails is reported; one cancelled is not.
    for (bool cancelled : {false, true}) {
        auto p = host();
        p->printFailure = QStringLiteral("the queue is gone");
        p->printCancelled = cancelled;
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*p).TestPrint());
        if (cancelled) {
            EXPECT_TRUE(shown.shown.empty());
            continue;
        }
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
        EXPECT_EQ(shown.shown[0].text, "ERROR! Test print failed: the queue is gone");
    }
}

// identify's width, height, depth and resolution of a written picture.
QString identify(const QString& path)
{
    QByteArray out;
    if (runTool("identify", {"-units", "PixelsPerInch", "-format", "%m %w %h", path}, &out) != 0)
        return QStringLiteral("unreadable");
    return QString::fromUtf8(out).trimmed();
}

// Kinds 0 to 3 write the page as a 24-bit BMP at the template's resolution.
TEST_F(TemplateOps, TestGraphicFileWritesThePageAsBmp)
{
    if (!haveTool("identify")) GTEST_SKIP() << "ImageMagick's identify is not installed";
    struct Case {
        int entry;
        const char* dest;  // set into the template
        const char* dpi;
        QString expected;  // identify of TestRuzaVad.bmp
    } cases[] = {
        {1, "BMP image", "150", "BMP3 531 354"},
        {1, "JPEG image", "100", "BMP3 354 236"},
        {1, "TIFF image", "150", "BMP3 531 354"},
        {0, "Printer", "600", "BMP3 1181 1772"},  // the printer kind: 300 dpi
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dest);
        QFile::remove(folder.file("TestRuzaVad.bmp"));
        auto h = host();
        pugi::xml_node e = h->templates().EntryElement(c.entry);
        e.child("PrintDest").attribute("Value").set_value(c.dest);
        e.child("PrintDPI").attribute("Value").set_value(c.dpi);
        h->selectEntry(c.entry);
        h->pending = true;
        h->calls.clear();
        shown.shown.clear();
        EXPECT_TRUE(TemplateOperations(*h).TestGraphicFile());
        EXPECT_EQ(h->calls, QStringList{"refresh"});
        EXPECT_EQ(h->busyStates, (std::vector<bool>{true, false}));
        EXPECT_TRUE(h->engine.GetBitmap().isNull()) << "the render is freed";
        EXPECT_EQ(shown.texts(), QStringList{"Test graphic file have been saved in folder \"" + folder.path() +
                                             "/\" as \"TestRuzaVad.bmp\""});
        EXPECT_EQ(identify(folder.file("TestRuzaVad.bmp")).toStdString(), c.expected.toStdString());
        // 24 bits a pixel, and the resolution in the header.
        const QByteArray bmp = readFile(folder.file("TestRuzaVad.bmp"));
        ASSERT_GE(bmp.size(), 54);
        const auto le = [&](int at, int n) {
            quint32 v = 0;
            for (int i = n - 1; i >= 0; --i) v = v << 8 | quint8(bmp[at + i]);
            return v;
        };
        EXPECT_EQ(le(28, 2), 24u);
        const double dpi = c.entry == 0 ? 300 : QByteArray(c.dpi).toDouble();
        EXPECT_NEAR(le(38, 4) * 0.0254, dpi, 0.1);
        EXPECT_NEAR(le(42, 4) * 0.0254, dpi, 0.1);
        EXPECT_FALSE(QFile::exists(folder.file("TestRuzaVad.jpg")));
    }
}

// Kind 4 writes the single photo as a JPEG carrying the sample photo's EXIF and the edition's
// comment.
TEST_F(TemplateOps, TestGraphicFileWritesThePhotoWithExif)
{
    if (!haveTool("exiv2") || !haveTool("identify")) GTEST_SKIP() << "exiv2 or identify missing";
    for (Edition edition : {Edition::English, Edition::Polish}) {
        auto h = host("printouts.xml", edition);
        h->selectEntry(2);
        shown.shown.clear();
        EXPECT_TRUE(TemplateOperations(*h).TestGraphicFile());
        const QString jpeg = folder.file("TestRuzaVad.jpg");
        EXPECT_EQ(shown.texts(),
                  QStringList{text(dt::TestFileSavedInFolder, edition) + " \"" + folder.path() + "/\" " +
                              text(dt::TestFileSavedAs, edition) + " \"TestRuzaVad.jpg\""});
        EXPECT_EQ(identify(jpeg).toStdString(), "JPEG 240 300");
        QByteArray out;
        ASSERT_EQ(runTool("exiv2", {"-K", "Exif.Image.Make", "-K", "Exif.Image.Model", "-K",
                                    "Exif.Photo.DateTimeOriginal", "-K", "Exif.Photo.UserComment",
                                    "-Pv", jpeg},
                          &out),
                  0);
        const QStringList values = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(values.size(), 4) << out.toStdString();
        EXPECT_EQ(values[0].trimmed(), "Vimago Studio");
        EXPECT_EQ(values[1].trimmed(), "ET-100 Test Camera");
        EXPECT_EQ(values[2].trimmed(), "2026:12:15 20:00:00");
        EXPECT_TRUE(values[3].contains(text(dt::SampleComment, edition))) << values[3].toStdString();
        EXPECT_TRUE(h->engine.GetBitmap().isNull());
        EXPECT_EQ(h->engine.ExifPhoto->Bitmap, nullptr);
        QFile::remove(jpeg);
    }
}

// A test output that could not be written is a failure, never the success message.
TEST_F(TemplateOps, TestGraphicFileFailuresAreReported)
{
    struct Case {
        const char* what;
        int entry;
        std::function<void(TestHost&)> prepare;
        QString reason;  // in the message
        QString output;  // not written
    } cases[] = {
        {"no sample photo", 2, [this](TestHost&) { QFile::remove(folder.file("FExifTest.jpg")); },
         "The sample photo \"" + folder.file("FExifTest.jpg") + "\" is missing or carries no EXIF data.",
         "TestRuzaVad.jpg"},
        {"sample photo without EXIF", 2,
         [this](TestHost&) {
             QFile::remove(folder.file("FExifTest.jpg"));
             QImage(20, 20, QImage::Format_RGB32).save(folder.file("FExifTest.jpg"), "JPEG");
         },
         "carries no EXIF data", "TestRuzaVad.jpg"},
        {"JPEG cannot be written", 2, [this](TestHost&) { QDir().mkpath(folder.file("TestRuzaVad.jpg/x")); },
         "TestRuzaVad.jpg", QString()},
        {"BMP cannot be written", 1, [this](TestHost&) { QDir().mkpath(folder.file("TestRuzaVad.bmp/x")); },
         "TestRuzaVad.bmp", QString()},
        {"sizes out of range", 1,
         [](TestHost& h) {
             h.templates().EntryElement(1).child("Width").attribute("Value").set_value("0");
             h.selectEntry(1);
         },
         "", "TestRuzaVad.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* name : {"TestRuzaVad.jpg", "TestRuzaVad.bmp", "FExifTest.jpg"}) {
            QDir(folder.file(name)).removeRecursively();
            QFile::remove(folder.file(name));
        }
        ASSERT_TRUE(QFile::copy(sourceDataFile("FExifTest.jpg"), folder.file("FExifTest.jpg")));
        auto h = host();
        h->selectEntry(c.entry);
        c.prepare(*h);
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*h).TestGraphicFile());
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(shown.shown[0].text.startsWith("ERROR! Test graphic file has not been saved!\n"));
        EXPECT_TRUE(shown.shown[0].text.contains(c.reason)) << shown.shown[0].text.toStdString();
        EXPECT_FALSE(shown.shown[0].text.contains(text(dt::TestFileSavedInFolder)));
        if (!c.output.isEmpty()) {
            EXPECT_FALSE(QFile::exists(folder.file(c.output)));
        }
        EXPECT_EQ(h->busyStates, (std::vector<bool>{true, false}));
        EXPECT_TRUE(h->engine.GetBitmap().isNull());
    }
}
