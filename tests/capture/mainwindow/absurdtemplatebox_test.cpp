// The capture program's boxes for templates with absurd numbers, in each of its four languages:
// the real window, each template chosen from its list and the photo accepted as the operator
// does, the real boxes answered through their own windows. Every box says it in the words of
// the program's language file.
#include "capture/datamodule/datamodule.h"
#include "capture/dialogs/passworddialog.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/languageswitch.h"
#include "capture/widgets/imagebox.h"
#include "capture/widgets/sizerect.h"
#include "common/langfile.h"
#include "common/qttexts.h"
#include "tests/capture/mainwindow/printoutoutput_test.h"
#include "tests/printout/absurdtemplates.h"
#include "tests/support/answeredboxes.h"
#include "tests/support/pump.h"
#include "tests/support/testsupport.h"
#include "tests/support/windowpointer.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vimago::test {
namespace {

// The name names the test, the file goes into the Language key, and the printouts file receives
// the absurd templates.
struct Language {
    const char* name;
    const char* file;
    const char* printouts;
};

class AbsurdTemplateBox : public ::testing::TestWithParam<Language> {
protected:
    // Resets the process-wide language state (file, Qt texts, file name and its source) so the
    // next language starts from English.
    void TearDown() override
    {
        window.reset();
        OpenLanguageFile(QString());
        UseQtTexts(QLocale::English);
        SetLanguageFileName(QString());
        setLanguageFileNameSource(nullptr);
        DestroyDataModule();
    }

    ProgramFolder folder{{"installation.ini", "Polish.ini", "English.ini", "French.ini", "Dutch.ini",
                          "Podstawowy.wmf"}};
    std::unique_ptr<TfrmMain> window;
};

TEST_P(AbsurdTemplateBox, SaysWhyInTheProgramsLanguage)
{
    const Language& language = GetParam();
    const QString languageFile = QString::fromLatin1(language.file);
    const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
    // Selects this parameter's language and puts the photo folder under the program folder.
    folder.write("vimago.ini", "[Ustawienia]\nColorDepth=" + depth + "\nDaneTeleAdresowe=Foto Studio\n"
                                   "IsCamera=0\nLanguage=" + QByteArray(language.file) + "\nPathFoto=" +
                                   folder.file("Foto").toUtf8() + "\n");
    folder.write(language.printouts, absurdPrintoutsFile());

    // Created before the window, so any box shown while the window starts is recorded and caught
    // by the check below.
    AnsweredBoxes boxes;
    window = std::make_unique<TfrmMain>();
    window->show();
    // Waits until the window is on screen and no modal box is still open.
    ASSERT_TRUE(pumpUntil([&] {
        return QTest::qWaitForWindowExposed(window.get(), 0) && !QApplication::activeModalWidget();
    }));
    ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    TMainForm& form = window->Form();
    // A photo in the window with the face frame over it, as one taken by the camera.
    window->Photo().Take(patternPhoto(600, 800), folder.file("Foto/F2026_12_15_22_00_00.jpg"));
    // Shows the 600 x 800 photo at half size, so the face frame set below lies inside the photo.
    form.FotoView->setGeometry(10, 20, 300, 400);

    for (const AbsurdTemplate& t : absurdTemplates()) {
        SCOPED_TRACE(t.name);
        // Only the boxes added after this count belong to this template.
        const qsizetype before = boxes.texts.size();
        const int index = form.cbPrintouts->findText(QString::fromLatin1(t.name));
        ASSERT_GE(index, 0);
        ASSERT_TRUE(chooseFromList(form.cbPrintouts, index));
        // Templates not reported on choice must say nothing yet; their box comes when the photo is
        // accepted with a frame shown.
        if (!t.toldOnChoice) {
            ASSERT_TRUE(boxes.texts.size() == before) << boxes.texts.join(QLatin1Char('|')).toStdString();
            form.sr->setBounds(60, 70, 100, 120);
            form.sr->show();
            form.btnZatwierdz->setEnabled(true);
            clickOn(form.btnZatwierdz);
        }
        // Waits for a new box and for it to be closed before comparing.
        ASSERT_TRUE(pumpUntil([&] { return boxes.texts.size() > before && !QApplication::activeModalWidget(); }))
            << "no box";
        const QStringList shown = boxes.texts.mid(before);
        const QString expected = absurdTemplateText(languageFile, t);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(shown.join(QLatin1Char('|')).toStdString(), expected.toStdString());
        // A text differing from the English one shows that this language file's words were used.
        if (languageFile != QLatin1String("English.ini")) {
            EXPECT_NE(expected, absurdTemplateText(QStringLiteral("English.ini"), t));
        }
        // Polish boxes must not fall back to English words.
        if (languageFile == QLatin1String("Polish.ini")) {
            EXPECT_FALSE(hasEnglishWords(shown.join(QLatin1Char(' ')))) << shown.join(QLatin1Char('|')).toStdString();
        }
    }
}

// Each test instance is named after its language.
INSTANTIATE_TEST_SUITE_P(
    Languages, AbsurdTemplateBox,
    ::testing::Values(Language{"Polish", "Polish.ini", "VimagoPrintoutsPL.xml"},
                      Language{"English", "English.ini", "VimagoPrintoutsEN.xml"},
                      Language{"French", "French.ini", "VimagoPrintoutsFR.xml"},
                      Language{"Dutch", "Dutch.ini", "VimagoPrintoutsNL.xml"}),
    [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vimago::test
