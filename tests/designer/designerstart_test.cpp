/*
 * Checks the designer's start-up rules as plain functions, each test running a table of cases
 * through one call and naming the failing inputs. StartGuardError decides from the executable path
 * and arguments whether the Polish edition refuses to start, and gives the message it shows.
 * ChooseDesignerFiles picks the printouts and language files from the executable name and a
 * settings value, checked against files written to a program folder. DesignerCaptions,
 * DesignerLayoutOf and QtFileFilter give each edition's window texts, widths and dialog filters.
 */
#include "designer/designerstart.h"
#include "designer/designertexts.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using namespace vimago;

// The Polish names refuse to start without the switch; the switch counts with either
// introducer and in either case; other names need none.
TEST(StartGuard, NamesAndSwitches)
{
    // Each row gives the executable as started, with or without a folder or ".exe", and its
    // arguments; refused means a message is expected.
    struct Case {
        const char* executable;
        QStringList arguments;
        bool refused;
    };
    // Only the exact switches "-e" or "/e", in either case, unlock the start, wherever they stand
    // in the list as in {"a", "-e"}; "--e", "-ex" and a bare "e" do not count.
    const Case cases[] = {
        {"VimagoDruk", {}, true},
        {"VimagoDruk.exe", {}, true},
        {"/opt/vimago/VimagoDrukPL", {}, true},
        {"VimagoDrukPL.exe", {"x"}, true},
        {"VimagoDruk", {"-e"}, false},
        {"VimagoDruk", {"/E"}, false},
        {"VimagoDruk", {"-E"}, false},
        {"VimagoDruk", {"/e"}, false},
        {"VimagoDruk", {"--e"}, true},
        {"VimagoDruk", {"-ex"}, true},
        {"VimagoDruk", {"e"}, true},
        {"VimagoDruk", {"a", "-e"}, false},
        {"VimagoDrukEN", {}, false},
        {"VimagoDrukFR.exe", {}, false},
        {"vimagodruk", {}, false},  // names are compared exactly
        {"VimagoDruk.EXE", {}, false},
    };
    for (const Case& c : cases) {
        // A refusal is an optional holding the message, so has_value() alone tells refused from
        // allowed.
        const auto error = StartGuardError(QString::fromLatin1(c.executable), c.arguments);
        EXPECT_EQ(error.has_value(), c.refused) << c.executable << " " << c.arguments.join(' ').toStdString();
    }
    // The message names the program by its bare name: "/x/VimagoDruk" appears as "VimagoDruk",
    // with the folder dropped.
    EXPECT_EQ(*StartGuardError("/x/VimagoDruk", {}),
              QString::fromUtf8("Program VimagoDruk należy uruchomić z poziomu formatki "
                                "\"Ustawienia\"\r\naplikacji \"Vimago\" klikając przycisk "
                                "<Edycja wzorców wydruków>."));
}

// Rows apply in table order, only when their printouts file exists; the Polish file may come
// from the settings, but only as a bare file name of the program folder.
TEST(DesignerFiles, ChosenByExecutableName)
{
    // The Dutch file and the plain "VimagoPrintouts.xml" are left unwritten, so the rows that need
    // them show the fallback.
    test::ProgramFolder folder;
    for (const char* name : {"VimagoPrintoutsEN.xml", "VimagoPrintoutsFR.xml", "VimagoPrintoutsPL.xml",
                             "Studio.xml"})
        folder.write(name, "<VimagoPrint/>");
    struct Case {
        const char* executable;
        const char* printXmlName;
        const char* printouts;
        const char* language;
    };
    // The fallback is "VimagoPrintouts.xml" with no language file: for the unwritten Dutch file, a
    // missing settings file, or an unknown name. A settings value with "../", an absolute path or
    // a backslash is ignored and the Polish default kept; the French row shows that only Polish
    // takes the settings value.
    const Case cases[] = {
        {"VimagoDrukEN", "", "VimagoPrintoutsEN.xml", "English.ini"},
        {"VimagoDrukEN.exe", "", "VimagoPrintoutsEN.xml", "English.ini"},
        {"VimagoDrukFR", "Studio.xml", "VimagoPrintoutsFR.xml", "French.ini"},
        {"VimagoDrukNL", "", "VimagoPrintouts.xml", ""},  // its file is missing here
        {"VimagoDruk", "", "VimagoPrintoutsPL.xml", "Polish.ini"},
        {"VimagoDrukPL.exe", "Studio.xml", "Studio.xml", "Polish.ini"},
        {"VimagoDruk", "Missing.xml", "VimagoPrintouts.xml", ""},
        {"VimagoDruk", "../VimagoPrintoutsEN.xml", "VimagoPrintoutsPL.xml", "Polish.ini"},
        {"VimagoDruk", "/etc/passwd", "VimagoPrintoutsPL.xml", "Polish.ini"},
        {"VimagoDruk", "sub\\Studio.xml", "VimagoPrintoutsPL.xml", "Polish.ini"},
        {"Designer", "", "VimagoPrintouts.xml", ""},
    };
    for (const Case& c : cases) {
        const DesignerFiles files =
            ChooseDesignerFiles(c.executable, folder.path(), QString::fromLatin1(c.printXmlName));
        EXPECT_EQ(files.printoutsName, QLatin1String(c.printouts)) << c.executable << " " << c.printXmlName;
        EXPECT_EQ(files.languageFile, QLatin1String(c.language)) << c.executable;
    }
}

// The texts of the window by edition; the Polish save button keeps its own caption.
TEST(DesignerCaptions, ByEdition)
{
    const auto has = [](const std::vector<CaptionText>& list, const char* object) {
        for (const CaptionText& c : list)
            if (c.object == QLatin1String(object)) return c.text;
        return QStringLiteral("<none>");
    };
    const auto en = DesignerCaptions(Edition::English);
    const auto fr = DesignerCaptions(Edition::French);
    const auto pl = DesignerCaptions(Edition::Polish);
    EXPECT_EQ(has(en, "frmMainDruk"), "Vimago - designing printout templates");
    EXPECT_EQ(has(en, "btnSaveChanges"), "Save changes");
    EXPECT_EQ(has(fr, "btnSaveChanges"), QString::fromUtf8("Sauvegarder modif."));
    // Polish puts its save text on the actnZapiszDoPliku action, not on btnSaveChanges, which is
    // why its list is one entry shorter, 15 against 16.
    EXPECT_EQ(has(pl, "btnSaveChanges"), "<none>");
    EXPECT_EQ(has(pl, "actnZapiszDoPliku"), "Zapisz zmiany");
    EXPECT_EQ(has(fr, "lblBackTo"), "A");
    EXPECT_EQ(en.size(), 16u);
    EXPECT_EQ(pl.size(), 15u);

    // French gets the wider action column and buttons (248, 112, 109 against 234, 104, 101) and a
    // save button that is not bold.
    EXPECT_EQ(DesignerLayoutOf(Edition::French).actionColumnWidth, 248);
    EXPECT_EQ(DesignerLayoutOf(Edition::French).actionButtonWidth, 112);
    EXPECT_EQ(DesignerLayoutOf(Edition::French).saveButtonWidth, 109);
    EXPECT_FALSE(DesignerLayoutOf(Edition::French).saveButtonBold);
    for (Edition e : {Edition::English, Edition::Polish}) {
        EXPECT_EQ(DesignerLayoutOf(e).actionColumnWidth, 234);
        EXPECT_EQ(DesignerLayoutOf(e).actionButtonWidth, 104);
        EXPECT_EQ(DesignerLayoutOf(e).saveButtonWidth, 101);
        EXPECT_TRUE(DesignerLayoutOf(e).saveButtonBold);
    }
}

TEST(DesignerCaptions, DialogFilters)
{
    // The result is Qt's filter form: each description followed by its patterns, space-separated
    // in parentheses, and entries joined by ";;".
    EXPECT_EQ(QtFileFilter(designerText(Edition::Polish, designer_text::ContourFilter)),
              "Kontury(*.emf;*.wmf) (*.emf *.wmf);;Enhanced Metafiles (*.emf) (*.emf);;"
              "Metafiles (*.wmf) (*.wmf)");
    EXPECT_EQ(QtFileFilter(designerText(Edition::English, designer_text::TemplateFilter)),
              "Printout template(*.vmgt) (*.vmgt)");
}
