/*
 * Drives TemplateOperations' Import, LoadTemplateFile and Delete against the fixture's test host.
 * The host records the list control, the selection, the MarkChanged count, the unsaved flag, its
 * calls and every message shown. Each case builds a fresh host, sets the selection or the file the
 * open dialog would return, runs one operation and compares the host's state. Import must upgrade
 * older files in memory, append the copies and select the last entry. Refusals must leave
 * everything untouched, and saved results are compared with golden files.
 */
#include "tests/designer/templateops_test.h"

using namespace vimago;
using namespace vimago::test;
namespace dt = vimago::designer_text;

// Importing and deleting templates.

// An old template file without a version goes through both upgrade steps, in memory only;
// its templates land under the current template's parent and are saved upgraded.
TEST_F(TemplateOps, ImportOfAnOldTemplateFile)
{
    auto h = host();
    h->selectEntry(1);  // "Visa BMP", inside its group
    const QString source = folder.file("old.vmgt");
    // The file is copied into the test folder so that comparing bytes afterwards shows Import did
    // not rewrite it.
    ASSERT_TRUE(QFile::copy(fixture("old.vmgt"), source));
    h->templateFile = source;
    h->calls.clear();
    TemplateOperations ops(*h);
    EXPECT_TRUE(ops.Import());
    EXPECT_TRUE(shown.shown.empty()) << shown.texts().join("\n").toStdString();
    EXPECT_EQ(readFile(source), readFile(fixture("old.vmgt"))) << "the template file is not written";
    // The imported template is appended after the three already listed and becomes the selection,
    // index 3.
    EXPECT_EQ(h->listControl, (QStringList{"Passport", "Visa BMP", "Photo Exif", "Old Visa"}));
    EXPECT_EQ(h->selected, 3);
    EXPECT_EQ(h->changes, 1);
    pugi::xml_node copy = h->templates().EntryElement(3);
    // It went into the Group because the selected entry "Visa BMP" sits there.
    EXPECT_STREQ(copy.parent().name(), "Group");
    // These values are what the upgrade steps leave on the copy, so they show both steps ran.
    EXPECT_STREQ(copy.child("PhotoHeightPix").attribute("Value").value(), "615");
    EXPECT_STREQ(copy.child("PhotoBackgrFrom").attribute("Value").value(), "250");
    EXPECT_STREQ(copy.child("PrintDest").last_child().child_value(), "JPEG photo with Exif");
    // The import document now carries the current version, though the file on disk keeps the old
    // one.
    EXPECT_EQ(h->engine.ReadXmlVersion(&ops.importDocument()), "01.60.000");
    EXPECT_EQ(h->engine.ReadXmlVersion(&h->document), "01.60.000");
    // The selected import is what the preview shows.
    EXPECT_EQ(h->engine.PrintDPI, 200);
    EXPECT_EQ(h->engine.PageWidth, 80.0);
    // Saving writes the copy in its upgraded form, which the golden file fixes.
    EXPECT_TRUE(ops.Save());
    expectGolden(h->file(), "import-old.golden.xml");
}

TEST_F(TemplateOps, ImportCases)
{
    struct Case {
        const char* file;
        QStringList added;     // entries the list gains
        // One MarkChanged per imported template: three for the designer's own saved file, none
        // when only the default came.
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
        // Without a selection the copies go under the root; the parent check below expects the
        // root in every case.
        if (c.noSelection) h->selected = -1;
        h->templateFile = fixture(c.file);
        shown.shown.clear();
        TemplateOperations ops(*h);
        EXPECT_TRUE(ops.Import());
        EXPECT_EQ(h->listControl, QStringList({"Passport", "Visa BMP", "Photo Exif"}) + c.added);
        EXPECT_EQ(h->changes, c.changes);
        EXPECT_EQ(h->unsaved, c.changes > 0);
        EXPECT_EQ(shown.texts(), c.messages);
        // When only the default came, nothing is added and the selection becomes 2, the last
        // existing entry.
        EXPECT_EQ(h->selected, h->templates().EntryCount() - 1) << "the last entry, also when nothing came";
        // Indices from 3 onward are the imported entries.
        for (int i = 3; i < h->templates().EntryCount(); ++i) {
            pugi::xml_node e = h->templates().EntryElement(i);
            EXPECT_EQ(e.parent(), h->document.child("VimagoPrint"));
            EXPECT_TRUE(e.child("PhotoBackgrTo")) << "the second step, for every older file";
            // Pixel sizes are expected in every case except v0150.vmgt, as the case table says.
            EXPECT_EQ(bool(e.child("PhotoWidthPix")), c.pixelSizes);
        }
    }
}

// Refused files: nothing imported, nothing marked, the operator told why.
TEST_F(TemplateOps, ImportRefusals)
{
    // An existing file of zero bytes, refused with the same message as a broken or missing one.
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
        // Every refusal, the cancelled dialog included, returns false.
        EXPECT_FALSE(ops.Import());
        EXPECT_EQ(h->listControl, (QStringList{"Passport", "Visa BMP", "Photo Exif"}));
        EXPECT_EQ(h->changes, 0);
        EXPECT_TRUE(h->calls.isEmpty()) << "nothing selected anew";
        if (c.message.isEmpty()) {
            EXPECT_TRUE(shown.shown.empty());
            continue;
        }
        // Exactly one error is shown, and only its start is compared.
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Error);
        EXPECT_TRUE(shown.shown[0].text.startsWith(c.message)) << shown.shown[0].text.toStdString();
    }
    // The edition's own text for a newer file.
    auto h = host("printouts.xml", Edition::French);
    h->templateFile = fixture("newer.vmgt");
    shown.shown.clear();
    // LoadTemplateFile returns -1 for a file newer than the program, and the message uses the
    // French edition's own text.
    EXPECT_EQ(TemplateOperations(*h).LoadTemplateFile(h->templateFile), -1);
    EXPECT_EQ(shown.texts(), QStringList{text(dt::TemplateNewerThanProgram, Edition::French)});
}

// With a document that lists nothing, the imported copies go under the root.
TEST_F(TemplateOps, ImportIntoAFileWithOnlyTheDefault)
{
    // only-default.xml lists no entries, so the import becomes entry 0 under the root.
    auto h = host("only-default.xml");
    h->templateFile = fixture("old.vmgt");
    EXPECT_TRUE(TemplateOperations(*h).Import());
    EXPECT_EQ(h->listControl, QStringList{"Old Visa"});
    EXPECT_EQ(h->selected, 0);
    EXPECT_EQ(h->templates().EntryElement(0).parent(), h->document.child("VimagoPrint"));
}

// Each case answers the confirmation once. After Yes the list loses the selected entry and the
// selection moves to entry 0; after No nothing changes.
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
        // The queued answer is what the recording message service returns to the confirmation.
        shown.answers = {c.answer};
        const bool yes = c.answer == MsgResult::Yes;
        EXPECT_EQ(TemplateOperations(*h).Delete(), yes);
        ASSERT_EQ(shown.shown.size(), 1u);
        EXPECT_EQ(shown.shown[0].text, text(dt::ConfirmDelete));
        EXPECT_EQ(shown.shown[0].kind, MsgKind::Confirmation);
        // No is the default button, so accepting the dialog without choosing keeps the template.
        EXPECT_EQ(shown.shown[0].buttons, MsgButtons::YesNoDefaultNo);
        EXPECT_EQ(h->listControl, c.after);
        EXPECT_EQ(h->templates().EntryNames(), c.after);
        EXPECT_EQ(h->unsaved, yes);
        EXPECT_EQ(h->selected, yes ? 0 : c.selected);
        // The one default template is never deleted.
        EXPECT_EQ(h->templates().DefaultElements().size(), 1u);
    }
    // Deleted from the document, and saved so.
    auto h = host();
    h->selectEntry(1);
    TemplateOperations ops(*h);
    shown.answers = {MsgResult::Yes};
    EXPECT_TRUE(ops.Delete());
    // The Group's only Printout was entry 1, so the element itself is gone from the document.
    EXPECT_FALSE(h->document.child("VimagoPrint").child("Group").child("Printout"));
    EXPECT_TRUE(ops.Save());
    expectGolden(h->file(), "delete.golden.xml");
}

// The last entry is kept; with nothing selected nothing is deleted, the default least of all.
TEST_F(TemplateOps, DeleteRefusals)
{
    // A single entry is refused with a message; an empty list and a missing selection are refused
    // silently.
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
        // The element count is taken first, so no element may vanish, the default included.
        const size_t elements = h->templates().Elements().size();
        shown.shown.clear();
        EXPECT_FALSE(TemplateOperations(*h).Delete());
        EXPECT_EQ(shown.texts(), c.messages);
        EXPECT_EQ(h->templates().Elements().size(), elements);
        EXPECT_EQ(h->templates().DefaultElements().size(), 1u);
        EXPECT_FALSE(h->unsaved);
    }
}
