/*
 * Tests the color-scheme store and its commands against a real INI file in a temporary program
 * folder. ColorSchemeCommands takes the values set on ColorCorrection, asks for a name through the
 * injected callback, writes through ColorSchemes, refreshes the scheme list and reports through
 * the recorded message service. The fixture builds these in member order, so the folder exists
 * before ColorSchemes takes its path and the view exists before ColorCorrection binds to it. The
 * cases cover slot choice in the name index, all 99 slots taken, deleting, cancelled or blank
 * input, damaged scheme sections, unreadable or unwritable files, and names that would break the
 * file.
 */
#include "capture/dialogs/colorschemes.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/capture/schemelisttest.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

using namespace vimago;

namespace {

// Correction view for tests that keeps box texts in a map, so a test can read what ColorCorrection
// writes; links always read as off and nothing is ever shown.
class QuietView : public CorrectionView {
public:
    std::map<Box, QString> texts;
    // count() comes before at() because at() throws on a missing key; a box never written reads as
    // an empty QString.
    QString boxText(Box b) const override { return texts.count(b) ? texts.at(b) : QString(); }
    void setBoxText(Box b, const QString& text) override { texts[b] = text; }
    bool linked(RgbLink) const override { return false; }
    void setLinked(RgbLink, bool) override {}
    bool shown() const override { return false; }
    void showPreview(const QImage&) override {}
};

ColorValues sample()
{
    ColorValues v;
    v.RBrightness = 10, v.GBrightness = -20, v.BBrightness = 30;
    v.RContrast = 1, v.GContrast = 2, v.BContrast = 3;
    v.RGamma = 1.25, v.GGamma = 0.5, v.BGamma = 2;
    v.RBalance = -255, v.GBalance = 0, v.BBalance = 255;
    v.Saturation = -100;
    return v;
}

class Schemes : public ::testing::Test {
protected:
    // Seeds the three gamma boxes with "1" before any test runs; every other box starts empty.
    Schemes() { view.texts[Box::RGamma] = view.texts[Box::GGamma] = view.texts[Box::BGamma] = "1"; }

    QString path() const { return folder.file("ColorCor.INI"); }
    // The naming question answers `answer` (nothing: cancelled) and records the proposal.
    void answer(std::optional<QString> a) { answerText = std::move(a); }
    // Reloads the file from disk on each call, so it shows what was written. A missing section or
    // key reads as "<missing>", which keeps it apart from a key that is present with an empty
    // value.
    QString value(const QString& section, const QString& key) const
    {
        return IniDocument::load(path()).value(section, key).value_or("<missing>");
    }
    // Runs the add command as a user would: set the values on the correction, queue the name as
    // the answer, then add.
    void store(const QString& name, const ColorValues& v)
    {
        correction.ValuesToSliders(v);
        answer(name);
        commands.AddSchema();
    }

    // Declared first because members are built in order, and schemes takes path() from this
    // folder.
    test::ProgramFolder folder;
    RecordingMessages shown;
    // Routes every message to `shown` for the fixture's lifetime.
    ScopedMessageService service{&shown};
    QuietView view;
    ColorCorrection correction{view};
    test::SchemeList list;
    ColorSchemes schemes{path()};
    // Answer to the naming question; an empty optional makes the callback report a cancel.
    std::optional<QString> answerText;
    QStringList asked;
    // The naming callback records caption, prompt and the prefilled text in `asked`. It then
    // returns false on cancel, or writes the answer into text and returns true.
    ColorSchemeCommands commands{schemes, correction, list,
                                 [this](const QString& caption, const QString& prompt, QString& text) {
                                     asked << caption << prompt << text;
                                     if (!answerText)
                                         return false;
                                     text = *answerText;
                                     return true;
                                 }};
};

}  // namespace

TEST_F(Schemes, StoringTheFirstSchemeCreatesTheFileWithKeysInOrder)
{
    commands.LoadSchemaList();
    EXPECT_TRUE(list.names.isEmpty());
    EXPECT_TRUE(shown.shown.empty());

    correction.ValuesToSliders(sample());
    // With nothing selected, the prompt's prefilled text (the third recorded item) is empty.
    list.selected.clear();
    answer(QStringLiteral("  Portret  "));
    // The name is trimmed, so "  Portret  " is stored as "Portret" in slot 1 and becomes the
    // selection.
    commands.AddSchema();
    EXPECT_EQ(asked, QStringList({"Nowy schemat koloru", "Dodaj/zmień schemat koloru", ""}));
    EXPECT_EQ(shown.texts(), QStringList{"Schemat został zapisany."});
    EXPECT_EQ(shown.shown[0].kind, MsgKind::Plain);
    EXPECT_EQ(list.names, QStringList{"Portret"});
    EXPECT_EQ(list.selected, "Portret");

    const QString text = QString::fromUtf8(test::readFile(path()));
    EXPECT_TRUE(text.contains("[Szablony]")) << text.toStdString();
    // Accepts either CRLF or LF line endings. The keys are checked as one run, so their order
    // counts, and the doubles appear in short form: 1.25, 0.5, 2.
    EXPECT_TRUE(text.contains("[1]\r\nSaturation=-100\r\nRContrast=1\r\nGContrast=2\r\nBContrast=3\r\n"
                              "RBrightness=10\r\nGBrightness=-20\r\nBBrightness=30\r\n"
                              "RBalance=-255\r\nGBalance=0\r\nBBalance=255\r\n"
                              "RGamma=1.25\r\nGGamma=0.5\r\nBGamma=2") ||
                text.contains("[1]\nSaturation=-100\nRContrast=1\nGContrast=2\nBContrast=3\n"
                              "RBrightness=10\nGBrightness=-20\nBBrightness=30\n"
                              "RBalance=-255\nGBalance=0\nBBalance=255\n"
                              "RGamma=1.25\nGGamma=0.5\nBGamma=2"))
        << text.toStdString();
    EXPECT_EQ(value("Szablony", "1"), "Portret");

    // Read back: the same values reach the boxes.
    correction.ResetValues();
    // After ResetValues, matching sample() again shows that the values were read back from slot 1.
    list.selected = "Portret";
    commands.ApplySchema();
    EXPECT_EQ(correction.Values(), sample());
    EXPECT_EQ(view.texts[Box::RGamma], "1.25");
}

TEST_F(Schemes, SlotsAreChosenByNameFreeSlotOrZero)
{
    // A hand-edited file: one name twice, a hole at 3, and letter case apart.
    test::writeFile(path(), "[Szablony]\r\n1=Dzień\r\n2=Noc\r\n3=\r\n4=Dzień\r\n5=dzień\r\n"
                            "[3]\r\nSaturation=99\r\n; kept\r\n");
    commands.LoadSchemaList();
    // The empty slot 3 is left out of the list, and the duplicate "Dzień" is kept twice.
    EXPECT_EQ(list.names, QStringList({"Dzień", "Dzień", "dzień", "Noc"}));
    // FindSlot compares case-sensitively and returns the first slot holding the name: 1, not 4. It
    // returns 0 when no slot matches.
    EXPECT_EQ(schemes.FindSlot("Dzień", nullptr), 1);
    EXPECT_EQ(schemes.FindSlot("dzień", nullptr), 5);
    EXPECT_EQ(schemes.FindSlot("DZIEŃ", nullptr), 0);

    const struct {
        const char* name;
        int slot;
        bool named;
    } cases[] = {{"Dzień", 4, false}, {"Noc", 2, false}, {"Nowy", 3, true}, {"Nowy2", 6, true}};
    for (const auto& c : cases) {
        const auto stored = schemes.AddSchema(QString::fromUtf8(c.name), sample(), nullptr);
        EXPECT_EQ(stored.slot, c.slot) << c.name;
        EXPECT_EQ(stored.named, c.named) << c.name;
    }
    // The free slot's old section was written over key by key; its other lines stay.
    EXPECT_EQ(value("3", "Saturation"), "-100");
    EXPECT_TRUE(test::readFile(path()).contains("; kept"));
    EXPECT_EQ(value("Szablony", "3"), "Nowy");
}

TEST_F(Schemes, WithAllSlotsTakenANewNameIsRefusedAndAKnownOneIsStillStored)
{
    // Fills slots 1 to 99 with the names S1 to S99, so no slot is free.
    QByteArray file = "[Szablony]\r\n";
    for (int n = 1; n <= 99; ++n)
        file += QByteArray::number(n) + "=S" + QByteArray::number(n) + "\r\n";
    test::writeFile(path(), file);
    commands.LoadSchemaList();
    store("Ostatni", sample());
    EXPECT_EQ(shown.texts(),
              QStringList{QStringLiteral("Nie zapisano schematu: wszystkie 99 miejsc na schematy "
                                         "korekcji koloru jest zajętych. Usuń jeden ze schematów "
                                         "albo zapisz pod nazwą istniejącego.")});
    // The refusal comes before any write, so the bytes are identical.
    EXPECT_EQ(test::readFile(path()), file) << "the file is untouched";
    // The zero result of the slot search is never written as a slot.
    EXPECT_EQ(value("Szablony", "0"), "<missing>");
    EXPECT_EQ(list.names.size(), 99);
    EXPECT_FALSE(list.names.contains("Ostatni"));

    // A name that has its slot is stored there as before.
    shown.shown.clear();
    // S7 already owns slot 7, so it is stored even with no free slot.
    store("S7", sample());
    EXPECT_EQ(shown.texts(), QStringList{"Schemat został zapisany."});
    EXPECT_EQ(value("7", "RGamma"), "1.25");
}

TEST_F(Schemes, DeletingEmptiesTheFirstSlotAndKeepsItsSection)
{
    store("A", sample());
    store("B", sample());
    shown.shown.clear();
    list.selected = "A";
    // Deleting clears only A's name in the index; section [1] and its values stay in the file.
    commands.DeleteSchema();
    EXPECT_EQ(shown.texts(),
              QStringList{"Schemat korekcji koloru o nazwie: \"A\" został usunięty."});
    EXPECT_EQ(list.names, QStringList{"B"});
    EXPECT_EQ(value("Szablony", "1"), "");
    EXPECT_EQ(value("1", "Saturation"), "-100");

    // The next new name takes the freed slot and overwrites its section.
    ColorValues other;
    other.Saturation = 5;
    // C takes slot 1, the lowest empty one, and its Saturation of 5 replaces the old -100.
    store("C", other);
    EXPECT_EQ(value("Szablony", "1"), "C");
    EXPECT_EQ(value("1", "Saturation"), "5");
}

TEST_F(Schemes, EmptySelectionsCancelsAndMissingNames)
{
    store("A", sample());
    const QByteArray before = test::readFile(path());
    shown.shown.clear();

    // With no selection, apply and delete do nothing, and a cancelled question adds nothing; none
    // of them shows a message.
    list.selected.clear();
    commands.ApplySchema();
    commands.DeleteSchema();
    answer(std::nullopt);
    commands.AddSchema();
    EXPECT_TRUE(shown.shown.empty());

    // A name of only spaces is refused after trimming. A selection missing from the file is
    // reported by both apply and delete, with texts that differ only by the final period.
    answer(QStringLiteral("   "));
    commands.AddSchema();
    list.selected = "Zniknął";
    commands.ApplySchema();
    commands.DeleteSchema();
    EXPECT_EQ(shown.texts(), QStringList({"Schemat korekty koloru musi mieć nazwę",
                                          "Brak schematu korekcji koloru o nazwie: \"Zniknął\"",
                                          "Brak schematu korekcji koloru o nazwie: \"Zniknął\"."}));
    // None of these paths wrote the file.
    EXPECT_EQ(test::readFile(path()), before);
}

TEST_F(Schemes, ADamagedSchemeIsReportedAndChangesNothing)
{
    const struct {
        const char* what;
        const char* gamma;  // nullptr: the key is missing
        const char* detail;
    } cases[] = {
        {"letters", "abc", "[1] BGamma=abc"},
        {"missing", nullptr, "[1] BGamma"},
        {"infinite", "inf", "[1] BGamma=inf"},
    };
    // Section 1 has no BGamma here; each case appends a bad value or nothing. RGamma uses a comma
    // as its decimal separator, which is read.
    const QByteArray start = "[Szablony]\n1=Zły\n[1]\nSaturation=7\nRContrast=1\nGContrast=1\n"
                             "BContrast=1\nRBrightness=1\nGBrightness=1\nBBrightness=1\n"
                             "RBalance=1\nGBalance=1\nBBalance=1\nRGamma=1,5\nGGamma=2.5\n";
    for (const auto& c : cases) {
        QByteArray file = start;
        if (c.gamma)
            file += QByteArray("BGamma=") + c.gamma + "\n";
        test::writeFile(path(), file);
        correction.ResetValues();
        shown.shown.clear();
        list.selected = "Zły";
        commands.ApplySchema();
        ASSERT_EQ(shown.texts().size(), 1) << c.what;
        // The message names the scheme, then on a second line gives the section and the key, with
        // its raw value when present.
        EXPECT_EQ(shown.texts()[0], QStringLiteral("Nie można odczytać schematu korekcji koloru o "
                                                   "nazwie: \"Zły\"\n") +
                                        QLatin1String(c.detail))
            << c.what;
        // A failed read leaves the values at their defaults; the Saturation box shows "0", and the
        // file is not rewritten.
        EXPECT_EQ(correction.Values(), ColorValues()) << c.what;
        EXPECT_EQ(view.texts[Box::Saturation], "0") << c.what;
        EXPECT_EQ(test::readFile(path()), file) << c.what;
    }
    // Either decimal separator is read.
    QString error;
    test::writeFile(path(), start + "BGamma=0.75\n");
    // ReadSchema returns an empty optional on failure and fills error. Here "1,5" and "0.75" both
    // parse.
    const auto read = schemes.ReadSchema(1, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_DOUBLE_EQ(read->RGamma, 1.5);
    EXPECT_DOUBLE_EQ(read->BGamma, 0.75);
}

TEST_F(Schemes, AFileThatCannotBeReadOrWrittenIsReportedAndKept)
{
    // A folder where the file should be: nothing can be read, so nothing is written over.
    ASSERT_TRUE(QDir().mkpath(path()));
    commands.LoadSchemaList();
    ASSERT_EQ(shown.texts().size(), 1);
    EXPECT_TRUE(shown.texts()[0].startsWith("Błąd pliku schematów korekcji koloru: "));
    // Adding reports a second error and never the saved message.
    store("A", sample());
    EXPECT_EQ(shown.texts().size(), 2);
    EXPECT_FALSE(shown.texts().contains("Schemat został zapisany."));
    ASSERT_TRUE(QDir().rmdir(path()));

    // A read-only file: the scheme is not reported as saved, and the file stays as it was.
    store("A", sample());
    const QByteArray before = test::readFile(path());
    // Owner read-only: both adding B and deleting A fail to write, and each reports a file error.
    QFile(path()).setPermissions(QFileDevice::ReadOwner);
    shown.shown.clear();
    store("B", sample());
    list.selected = "A";
    commands.DeleteSchema();
    ASSERT_EQ(shown.texts().size(), 2);
    for (const QString& t : shown.texts())
        EXPECT_TRUE(t.startsWith("Błąd pliku schematów korekcji koloru: ")) << t.toStdString();
    EXPECT_EQ(test::readFile(path()), before);
    // Gives write access back after the test.
    QFile(path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(Schemes, ANameThatWouldBreakTheFileIsRefused)
{
    // A name holding a line break is refused with a file error, and the file is never created.
    store(QStringLiteral("dwie\nlinie"), sample());
    ASSERT_EQ(shown.texts().size(), 1);
    EXPECT_TRUE(shown.texts()[0].startsWith("Błąd pliku schematów korekcji koloru: "));
    EXPECT_FALSE(QFile::exists(path()));
}
