/*
 * Checks TemplateList and the designer text table. TemplateList indexes a pugixml document's
 * Printout elements into named entries and sets the default-named ones apart; the text table gives
 * each edition's strings by id. TemplateList is filled by Reset before it is queried. Entry
 * indices count only the non-default templates, in document order, nested ones included.
 */
#include "designer/designertexts.h"
#include "designer/templatelist.h"

#include <gtest/gtest.h>

using namespace vimago;

namespace {

// A parse failure is reported, but the test goes on with the empty document it got.
pugi::xml_document parse(const char* xml)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(xml));
    return doc;
}

// Five Printout elements: two carry the default name, one sits inside a Group, and "Paszport"
// appears twice, so three of them become entries.
const char* const kTwoDefaults = R"(<VimagoPrint version="01.60.000">
  <Printout PrintoutName="Paszport"/>
  <Printout PrintoutName="Defa1.0.000"/>
  <Group><Printout PrintoutName="Wiza"/></Group>
  <Printout PrintoutName="Defa1.0.000"/>
  <Printout PrintoutName="Paszport"/>
</VimagoPrint>)";

}  // namespace

// The list keeps each entry's own element: a template listed before the default, nested
// ones, a second default and duplicated names all map to the element they were listed for.
TEST(TemplateList, EntriesKeepTheirOwnElements)
{
    pugi::xml_document doc = parse(kTwoDefaults);
    TemplateList list;
    list.Reset(doc);
    // Elements counts every Printout, defaults and the nested one included, which is 5 here.
    ASSERT_EQ(list.Elements().size(), 5u);
    EXPECT_EQ(list.DefaultElements().size(), 2u);
    // Defaults are left out of the names, while the duplicate and the nested one keep their
    // places.
    EXPECT_EQ(list.EntryNames(), (QStringList{"Paszport", "Wiza", "Paszport"}));
    EXPECT_EQ(list.EntryElement(0), doc.child("VimagoPrint").first_child());
    EXPECT_EQ(list.EntryElement(2), doc.child("VimagoPrint").last_child());
    EXPECT_STREQ(list.EntryElement(1).parent().name(), "Group");
    // Index 3 is one past the last entry, and out-of-range indices yield a null node instead of
    // failing.
    EXPECT_FALSE(list.EntryElement(3));
    EXPECT_FALSE(list.EntryElement(-1));
    // By name, the last one of that name.
    EXPECT_EQ(list.FindPrintoutByName("Paszport"), list.EntryElement(2));
    // The name match is case-sensitive.
    EXPECT_FALSE(list.FindPrintoutByName("paszport"));
}

TEST(TemplateList, AppendAndRemove)
{
    pugi::xml_document doc = parse(kTwoDefaults);
    TemplateList list;
    list.Reset(doc);
    pugi::xml_node root = doc.child("VimagoPrint");
    // The default is copied and renamed so the new element is a plain template; Append gives back
    // its entry index, 3.
    pugi::xml_node copy = root.append_copy(list.DefaultElements().front());
    copy.attribute("PrintoutName").set_value("Wydruk");
    EXPECT_EQ(list.Append(copy), 3);
    EXPECT_EQ(list.EntryOf(copy), 3);
    EXPECT_EQ(list.Elements().back(), copy);

    // Entry 1 is the nested "Wiza"; removing it also deletes the element from the document, so
    // Elements drops from 6 back to 5.
    EXPECT_TRUE(list.RemoveEntry(1));
    EXPECT_EQ(list.EntryNames(), (QStringList{"Paszport", "Paszport", "Wydruk"}));
    EXPECT_FALSE(root.child("Group").child("Printout"));
    EXPECT_EQ(list.Elements().size(), 5u);
    // Three entries remain, 0 to 2, so 3 is now out of range.
    EXPECT_FALSE(list.RemoveEntry(3));
    EXPECT_FALSE(list.RemoveEntry(-1));
    EXPECT_EQ(list.DefaultElements().size(), 2u) << "the default templates are never removed";
}

TEST(TemplateList, ADocumentWithOnlyTheDefaultListsNothing)
{
    // The only Printout carries the default name, so the entry list is empty.
    pugi::xml_document doc = parse(R"(<VimagoPrint><Printout PrintoutName="Defa1.0.000"/></VimagoPrint>)");
    TemplateList list;
    list.Reset(doc);
    EXPECT_EQ(list.EntryCount(), 0);
    EXPECT_FALSE(list.FindPrintoutByName(kDefaultPrintoutName)) << "fewer than two templates";
    EXPECT_FALSE(list.RemoveEntry(0));
}

// French is written in Latin-1 letters and œ; a letter of another code page (ŕ for à, ű for û)
// is a text read through the wrong one.
TEST(DesignerTexts, FrenchEditionWritesFrenchLetters)
{
    // Letters beyond Latin-1 that French text may still hold.
    const QString frenchBeyondLatin1 = QStringLiteral("œŒŸ’«»");
    int count = 0;
    const int* ids = designerTextIds(&count);
    for (int i = 0; i < count; ++i) {
        // Every id is checked, so a text stored in another code page fails here with its id and
        // the offending letter.
        const QString text = designerText(Edition::French, ids[i]);
        for (QChar c : text)
            EXPECT_TRUE(c.unicode() < 0x100 || frenchBeyondLatin1.contains(c))
                << ids[i] << ": " << QString(c).toStdString() << " in " << text.toStdString();
    }
    EXPECT_EQ(designerText(Edition::French, designer_text::ConfirmDelete),
              QStringLiteral("Etes-vous sûr que vous voulez effacer le gabarit actuel?"));
}

TEST(DesignerTexts, EachEditionInItsLanguage)
{
    struct Case {
        Edition edition;
        int id;
        const char* text;
    };
    const Case cases[] = {
        {Edition::English, designer_text::DefaultTemplateName, "Printout"},
        {Edition::French, designer_text::DefaultTemplateName, "Imprimé"},
        {Edition::Polish, designer_text::DefaultTemplateName, "Wydruk"},
        {Edition::Capture, designer_text::ChangesMark, "Changes!"},
        {Edition::French, designer_text::FileUpgradedTo, "Fichier Config XML a été mise à jour vers la version "},
        {Edition::Polish, designer_text::TemplateFilter, "Szablon wydruku(*.vmgt)|*.vmgt"},
        {Edition::English, 12345, ""},
    };
    // Id 12345 is not in the table, and designerText gives an empty string for it.
    for (const Case& c : cases) {
        EXPECT_EQ(designerText(c.edition, c.id), QString::fromUtf8(c.text)) << c.id;
    }
    int count = 0;
    const int* ids = designerTextIds(&count);
    ASSERT_EQ(count, 38);  // with 64976, the unreadable printouts file
    // Each id must have a non-empty text in the three language editions, and the ids must rise
    // strictly, so the table holds no duplicates.
    for (int i = 0; i < count; ++i) {
        for (Edition e : {Edition::English, Edition::French, Edition::Polish}) {
            EXPECT_FALSE(designerText(e, ids[i]).isEmpty()) << ids[i];
        }
        if (i > 0) {
            EXPECT_LT(ids[i - 1], ids[i]);
        }
    }
}
