/*
 * Tests TemplateOperations' name check, Save and NewTemplate on the fixture's host.
 * CheckPrintoutNames returns 0 when the names may be saved, 1 for an entry with the edition's
 * default template name and 2 for a repeated name. Save refuses with the matching message when the
 * check fails; otherwise it rebuilds a pending preview, writes the document and reports "saved".
 * NewTemplate copies each default-named element under its own parent, names the copy from
 * PrintDefName, then lists and selects it and marks the change. Results are compared with golden
 * files and with what the TPhotoCanvas engine reads back.
 */
#include "tests/designer/templateops_test.h"

using namespace vimago;
using namespace vimago::test;
namespace dt = vimago::designer_text;

// Names, saving and new templates.

// The first hit in list order decides; names are compared exactly.
TEST_F(TemplateOps, NameCheckEdgeCases)
{
    // The names are visited in order; at each one the default name is checked first, then a later
    // repeat. So {"Visa", "Printout", "Visa"} gives 2, because "Visa" at index 0 already repeats,
    // and {"Printout", "Printout"} gives 1, because the default name is seen first.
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
    // hostOver builds a host over a document listing these names in this edition.
    for (const Case& c : cases) {
        auto h = hostOver(listOf(c.names), c.edition);
        EXPECT_EQ(TemplateOperations(*h).CheckPrintoutNames(), c.expected)
            << c.names.join(", ").toStdString();
    }
}

// A list that cannot be saved is not written; the changes stay marked.
TEST_F(TemplateOps, SaveRefusesDefaultAndDoubledNames)
{
    // Entry 1 is renamed either to the default name or to "Passport", the name entry 0 already
    // has.
    struct Case {
        const char* rename;  // entry 1 takes this name
        int message;
    } cases[] = {{"Printout", dt::SaveRefusedDefaultName}, {"Passport", dt::SaveRefusedDoubledNames}};
    for (const Case& c : cases) {
        auto h = host();
        h->templates().EntryElement(1).attribute("PrintoutName").set_value(c.rename);
        // The list is marked changed so that only the name check can stop the save.
        h->markChanged();
        const QByteArray before = readFile(h->file());
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*h).Save());
        EXPECT_EQ(shown.texts(), QStringList{text(c.message)});
        // The file on disk is untouched, and the changes stay unsaved.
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
    // A pending preview makes Save refresh before writing, which gives the call order below.
    h->pending = true;
    h->markChanged();
    EXPECT_TRUE(TemplateOperations(*h).Save());
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(h->calls, (QStringList{"refresh", "saved"}));
    EXPECT_FALSE(h->unsaved);
    expectGolden(h->file(), "save.golden.xml");
    const QByteArray saved = readFile(h->file());
    // The file starts with the byte-order mark, the XML declaration and tab indentation, with the
    // root's version and the default's attributes as read.
    EXPECT_TRUE(saved.startsWith(kBom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<VimagoPrint version=\"01.60.000\">\n"
                                        "\t<Printout PrintoutName=\"Defa1.0.000\" PrintDefName=\"New printout\">\n"));
    // Hidden files are listed too, so a leftover temporary copy of the printouts file would show
    // up.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).filter("VimagoPrintouts"),
              QStringList{"VimagoPrintouts.xml"})
        << "no temporary file left behind";

    // The engine lists the saved file as the designer does.
    TPhotoCanvas engine(Edition::English);
    // The engine lists the three entries and leaves the default out.
    engine.XmlFileName = h->file();
    engine.ListPrintouts();
    EXPECT_TRUE(engine.XmlError.isEmpty()) << engine.XmlError.toStdString();
    EXPECT_EQ(engine.PrintoutNames, (QStringList{"Passport", "Visa BMP", "Photo Exif"}));
    EXPECT_EQ(engine.XmlVersion, "01.60.000");
}

// A save that fails names the file, keeps the old file whole and the changes marked.
TEST_F(TemplateOps, FailedSaveKeepsUnsavedAndTheOldFile)
{
    // Each case makes the write fail differently: no write permission, a folder that does not
    // exist, or an empty document.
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
             // The list is reset over the emptied document so that it matches what Save will find.
             h.document.reset();
             h.templates().Reset(h.document);
             return h.file();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Overrides printoutsFile so that the save is aimed at the case's target.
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
        // The Polish edition's error text, followed by the target path.
        EXPECT_TRUE(shown.shown[0].text.startsWith("BŁĄD!! Zmiany nie zostały zapisane!"));
        EXPECT_TRUE(shown.shown[0].text.contains(h.target)) << shown.shown[0].text.toStdString();
        EXPECT_TRUE(h.unsaved);
        EXPECT_FALSE(h.calls.contains("saved"));
        EXPECT_EQ(readFile(h.file()), before);
        // Write permission is restored so that the folder can be cleaned up.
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
    // The copy takes its name "New printout" from the default's PrintDefName and is appended to
    // the list.
    EXPECT_EQ(h->listControl, (QStringList{"Passport", "Visa BMP", "Photo Exif", "New printout"}));
    EXPECT_EQ(h->selected, 3);
    // Selecting the new entry is the first host call.
    EXPECT_EQ(h->calls.first(), "select 3");
    EXPECT_EQ(h->changes, 1);
    EXPECT_EQ(shown.texts(), QStringList{text(dt::RenameNewTemplate)});
    pugi::xml_node copy = h->templates().EntryElement(3);
    // The default sits under the root, so its copy lands there as the root's last child.
    EXPECT_EQ(copy, h->document.child("VimagoPrint").last_child());
    EXPECT_EQ(h->templates().DefaultElements().size(), 1u) << "the default stays as it was";
    // The engine is switched to the new template's name.
    EXPECT_EQ(h->engine.PrintoutName, "New printout");
    EXPECT_TRUE(ops.Save());
    expectGolden(h->file(), "new.golden.xml");
}

// Each case runs NewTemplate and checks the list and the parents. When a template was made, it
// then tries Save and expects the given refusal or success.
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
        // Copies go under their default's parent: B's default sits in G, and all the others are
        // under the root.
        for (int i = 0; i < h->templates().EntryCount(); ++i)
            EXPECT_STREQ(h->templates().EntryElement(i).parent().name(),
                         h->templates().EntryName(i) == "B" ? "G" : "VimagoPrint");
        if (!c.done) {
            EXPECT_TRUE(shown.shown.empty());
            continue;
        }
        // The last copy made is selected.
        EXPECT_EQ(h->selected, h->templates().EntryCount() - 1);
        shown.shown.clear();
        // A copy without a PrintDefName gets the edition's default name "Printout", which the name
        // check then refuses.
        EXPECT_EQ(ops.Save(), c.saveMessage == 0);
        if (c.saveMessage) {
            EXPECT_EQ(shown.texts(), QStringList{text(c.saveMessage)});
        }
    }
}
