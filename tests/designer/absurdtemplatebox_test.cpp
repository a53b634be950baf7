// The designer's boxes for templates with absurd numbers, in each edition: the real window, each
// template chosen from its list and its test print pressed as the operator does, the real boxes
// answered through their own windows. The reason in every box is in the words of the edition's
// language file.
#include "common/langfile.h"
#include "designer/drukmain.h"
#include "tests/printout/absurdtemplates.h"
#include "tests/support/answeredboxes.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QComboBox>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace vimago::test {
namespace {

// One edition's run: the test name, the edition given to the window, the executable given to
// FormShow, the printouts file written into the folder, and the language file whose words the
// boxes must use.
struct DesignerEdition {
    const char* name;
    Edition edition;
    const char* executable;
    const char* printouts;
    const char* language;
};

class AbsurdTemplateDesignerBox : public ::testing::TestWithParam<DesignerEdition> {
protected:
    // Clears the opened language file after each edition, so the next run does not start with the
    // previous edition's words.
    void TearDown() override { OpenLanguageFile(QString()); }
};

TEST_P(AbsurdTemplateDesignerBox, TestPrintSaysWhyInTheEditionsLanguage)
{
    const DesignerEdition& e = GetParam();
    const QString languageFile = QString::fromLatin1(e.language);
    // The folder holds the edition's language file and the data files. The printouts file is then
    // written with the absurd templates.
    ProgramFolder folder{{e.language, "P_PaszportIcon.bmp", "Podstawowy.wmf"}};
    folder.write(e.printouts, absurdPrintoutsFile());

    AnsweredBoxes boxes;
    TfrmMainDruk window(e.edition);
    ASSERT_TRUE(window.FormShow(QString::fromLatin1(e.executable)));
    window.show();
    // Waits until the window is on screen and no modal box is open, so any box raised during start
    // has already been answered and recorded.
    ASSERT_TRUE(pumpUntil([&] {
        return QTest::qWaitForWindowExposed(&window, 0) && !QApplication::activeModalWidget();
    }));
    // Starting must raise no box. Any texts shown are joined into the failure message.
    ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    auto* list = window.findChild<QComboBox*>(QStringLiteral("cbPrintouts"));
    auto* testPrint = window.findChild<QWidget*>(QStringLiteral("btnTestujWydruk"));
    ASSERT_TRUE(list && testPrint);

    for (const AbsurdTemplate& t : absurdTemplates()) {
        if (!t.inDesigner)
            continue;
        SCOPED_TRACE(t.name);
        const int index = list->findText(QString::fromLatin1(t.name));
        ASSERT_GE(index, 0);
        ASSERT_TRUE(chooseFromList(list, index));
        // Counting the boxes before the click isolates the ones this test print raised.
        const qsizetype before = boxes.texts.size();
        clickOn(testPrint);
        // Waits both for a newly recorded box and for no modal widget left open.
        ASSERT_TRUE(pumpUntil([&] { return boxes.texts.size() > before && !QApplication::activeModalWidget(); }))
            << "no box";
        const QStringList shown = boxes.texts.mid(before);
        ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('|')).toStdString();
        // The edition's own words of a failed test print, then the reason.
        const QString reason = absurdTemplateText(languageFile, t);
        ASSERT_FALSE(reason.isEmpty());
        EXPECT_TRUE(shown.front().endsWith(QLatin1Char(' ') + reason)) << shown.front().toStdString();
        // For any language but English, the reason must differ from the English one, so an
        // untranslated text fails.
        if (languageFile != QLatin1String("English.ini")) {
            EXPECT_NE(reason, absurdTemplateText(QStringLiteral("English.ini"), t));
        }
        if (e.edition == Edition::Polish) {
            EXPECT_FALSE(hasEnglishWords(shown.front())) << shown.front().toStdString();
        }
    }
}

// The Dutch row runs with Edition::English but its own executable, printouts file and Dutch.ini.
// The last lambda names each test after its name field.
INSTANTIATE_TEST_SUITE_P(
    Editions, AbsurdTemplateDesignerBox,
    ::testing::Values(
        DesignerEdition{"Polish", Edition::Polish, "VimagoDruk", "VimagoPrintoutsPL.xml", "Polish.ini"},
        DesignerEdition{"English", Edition::English, "VimagoDrukEN", "VimagoPrintoutsEN.xml", "English.ini"},
        DesignerEdition{"French", Edition::French, "VimagoDrukFR", "VimagoPrintoutsFR.xml", "French.ini"},
        DesignerEdition{"Dutch", Edition::English, "VimagoDrukNL", "VimagoPrintoutsNL.xml", "Dutch.ini"}),
    [](const ::testing::TestParamInfo<DesignerEdition>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimago::test
