/*
 * Tests the colour correction window, TfrmKorekcjaBarw, as it is opened through
 * ShowColorCorrection. The tests cover its widgets and start state, the preview, Apply and Cancel,
 * and schemes stored in ColorCor.INI. They also check language files and the helper widgets
 * TColorPanel, TAskDlg and TSliderEdit. whenModal runs a callback on the next modal dialog of the
 * given type, so each callback works the open window and then clicks a button to end the modal
 * call that follows it. Messages go to `shown`, and a language file opened by a test is closed
 * again in TearDown.
 */
#include "capture/dialogs/askdialog.h"
#include "capture/dialogs/colorcorrectiondialog.h"
#include "capture/widgets/colorpanel.h"
#include "capture/widgets/slideredit.h"
#include "common/background.h"
#include "common/langfile.h"
#include "common/profile.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace vimago;
using vimago::test::whenModal;

namespace {

// A photo with mid-range colours that vary by position, so the corrections change it without
// clipping at once.
QImage photo(int w, int h)
{
    QImage p(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.setPixelColor(x, y, QColor(90 + x % 60, 120 + y % 50, 60 + (x + y) % 80));
    return p;
}

class ColorDialog : public ::testing::Test {
protected:
    void TearDown() override { OpenLanguageFile(QString()); }
    test::ProgramFolder folder{{"English.ini", "Polish.ini"}};
    // Records every message box while `service` is installed, for the whole test.
    RecordingMessages shown;
    ScopedMessageService service{&shown};
};

}  // namespace

TEST_F(ColorDialog, WindowDefinitionAndStartState)
{
    QImage picture = photo(120, 160);
    TfrmKorekcjaBarw dlg(picture);
    EXPECT_EQ(dlg.objectName(), "frmKorekcjaBarw");
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Korekcja barw zdjęcia"));
    for (const char* name :
         {"sldrRBrightness", "sldrGBrightness", "sldrBBrightness", "sldrRContrast",
          "sldrGContrast", "sldrBContrast", "sldrRGamma", "sldrGGamma", "sldrBGamma",
          "sldrRBalance", "sldrGBalance", "sldrBBalance", "sldrSaturaton", "chkRGBBrightness",
          "chkRGBContrast", "chkRGBGamma", "ImgStart", "imgPreview", "cbSchema",
          "btnDeleteSchema", "btnAddSchema", "btnSetSchema", "btnDefaultValues", "btnCancel",
          "btnApply"})
        EXPECT_TRUE(dlg.findChild<QWidget*>(name)) << name;
    EXPECT_EQ(dlg.btnApply->text(), "Zastosuj\nzmiany");
    EXPECT_EQ(dlg.btnAddSchema->text(), QStringLiteral("Dopisz/zmień\nschemat"));
    EXPECT_EQ(dlg.btnCancel->text(), "  Anuluj");
    // The scheme file lies in the program folder.
    EXPECT_EQ(dlg.IniColorSchema->filePath(), folder.file("ColorCor.INI"));
    // Neutral values, all three links ticked, green and blue boxes following red.
    for (QCheckBox* c : {dlg.chkRGBBrightness, dlg.chkRGBContrast, dlg.chkRGBGamma})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(dlg.sldrRGamma->text(), "1");
    // A green or blue box is disabled while its group is linked; unticking contrast enables green
    // contrast.
    EXPECT_FALSE(dlg.sldrGGamma->isEnabled());
    EXPECT_TRUE(dlg.sldrRGamma->isEnabled());
    EXPECT_TRUE(dlg.sldrGBalance->isEnabled());
    dlg.chkRGBContrast->setChecked(false);
    EXPECT_TRUE(dlg.sldrGContrast->isEnabled());
    EXPECT_EQ(dlg.bgMain->BackObj().Gradient().GradientStyle(), gsLine);
    for (const TColorPanel* p : dlg.findChildren<TColorPanel*>()) {
        EXPECT_EQ(p->BevelOuter(), bvLowered);
        EXPECT_EQ(p->Color(), clSilver);
    }

    // Showing draws both thumbnails centred in their panels.
    dlg.show();
    // A 120x160 photo gives a 150x200 thumbnail. (34, 20) is what CentredOffset gives for that
    // size in a 219x241 panel.
    EXPECT_EQ(dlg.ImgStart->size(), QSize(150, 200));
    EXPECT_EQ(dlg.ImgStart->pos(), QPoint(34, 20));
    EXPECT_EQ(dlg.imgPreview->pos(), QPoint(34, 20));
    EXPECT_EQ(dlg.imgPreview->pixmap().toImage().convertToFormat(QImage::Format_BGR888),
              MakeThumbnail(picture));
    dlg.close();
}

TEST_F(ColorDialog, PreviewFollowsTheBoxesAndApplyCorrectsThePhoto)
{
    const QImage original = photo(300, 200);
    QImage picture = original;
    QImage grabbed;
    ColorValues used;
    whenModal<TfrmKorekcjaBarw>([&](TfrmKorekcjaBarw& d) {
        d.sldrRBrightness->setText("40");
        // Linked green brightness already follows red right after red is typed.
        EXPECT_EQ(d.sldrGBrightness->text(), "40");  // linked: moved at the refresh
        d.chkRGBGamma->setChecked(false);
        d.sldrBGamma->setText("1.6");
        // Blue gamma unlinked gets the second decimal: "1.6" becomes "1.60".
        EXPECT_EQ(d.sldrBGamma->text(), "1.60");
        d.sldrSaturaton->setText("-80");
        used = d.Correction().Values();
        // The preview is the correction of the thumbnail, not of the full photo.
        const QImage expected = CorrectedCopy(MakeThumbnail(original), used);
        EXPECT_EQ(d.imgPreview->pixmap().toImage().convertToFormat(QImage::Format_BGR888),
                  expected);
        // What the operator sees: the preview's middle pixel on screen.
        grabbed = d.pnlPreview->grab().toImage();
        const QPoint middle = d.imgPreview->geometry().center();
        // The grab compares the pixel on screen with the matching pixel of the expected preview.
        EXPECT_EQ(grabbed.pixelColor(middle),
                  expected.pixelColor(middle - d.imgPreview->pos()));
        EXPECT_EQ(picture, original);  // only the button changes the photo
        d.btnApply->click();
    });
    // Returns once the callback has clicked Apply.
    EXPECT_EQ(ShowColorCorrection(picture), QDialog::Accepted);
    EXPECT_EQ(used.RBrightness, 40);
    EXPECT_EQ(used.BBrightness, 40);
    EXPECT_DOUBLE_EQ(used.BGamma, 1.6);
    // Apply corrects the caller's photo with the values the window held.
    EXPECT_EQ(picture, CorrectedCopy(original, used));
    EXPECT_FALSE(grabbed.isNull());
}

TEST_F(ColorDialog, CancelAfterASchemeLeavesThePhotoAndKeepsTheStoredScheme)
{
    const QImage original = photo(64, 64);
    QImage picture = original;
    whenModal<TfrmKorekcjaBarw>([&](TfrmKorekcjaBarw& d) {
        // The asker stands in for the name prompt; it sets the name and reports OK.
        d.setAsker([](const QString&, const QString&, QString& text) {
            text = QStringLiteral("Ciepły");
            return true;
        });
        d.sldrRBalance->setText("30");
        d.btnAddSchema->click();
        // Default values reset the boxes and, as checked below, also write the language template
        // Custom.ini.
        d.btnDefaultValues->click();
        EXPECT_EQ(d.sldrRBalance->text(), "0");
        ASSERT_EQ(d.cbSchema->count(), 1);
        d.cbSchema->setCurrentIndex(0);
        d.btnSetSchema->click();
        // Setting the stored scheme brings back its red balance of 30.
        EXPECT_EQ(d.sldrRBalance->text(), "30");
        d.btnCancel->click();
    });
    EXPECT_EQ(ShowColorCorrection(picture), QDialog::Rejected);
    EXPECT_EQ(picture, original);
    EXPECT_EQ(shown.texts(), QStringList{"Schemat został zapisany."});
    // The first scheme is stored under section "1", and Cancel does not remove it.
    EXPECT_EQ(readProfileValue(folder.file("ColorCor.INI"), "1", "RBalance"), "30");
    // "Wartości domyślne" also wrote the language template.
    const IniDocument custom = IniDocument::load(folder.file("Custom.ini"));
    EXPECT_EQ(custom.value("frmKorekcjaBarw", "frmKorekcjaBarw.Caption"),
              QStringLiteral("Korekcja barw zdjęcia"));

    QImage none;
    // A null image returns Rejected.
    EXPECT_EQ(ShowColorCorrection(none), QDialog::Rejected);
}

TEST_F(ColorDialog, NewSchemeWithEverySlotTakenIsRefusedInTheWindowsLanguage)
{
    QByteArray file = "[Szablony]\r\n";
    // Every slot from 1 to 99 is taken, with CRLF line ends, so no slot is left for a new scheme.
    for (int n = 1; n <= 99; ++n)
        file += QByteArray::number(n) + "=S" + QByteArray::number(n) + "\r\n";
    test::writeFile(folder.file("ColorCor.INI"), file);
    ASSERT_TRUE(OpenLanguageFile("English.ini"));
    QImage picture = photo(64, 64);
    int listed = 0;
    whenModal<TfrmKorekcjaBarw>([&](TfrmKorekcjaBarw& d) {
        d.setAsker([](const QString&, const QString&, QString& text) {
            text = QStringLiteral("Ciepły");
            return true;
        });
        d.sldrRBalance->setText("30");
        d.btnAddSchema->click();
        listed = d.cbSchema->count();
        EXPECT_EQ(d.cbSchema->findText(QStringLiteral("Ciepły")), -1);
        d.btnCancel->click();
    });
    EXPECT_EQ(ShowColorCorrection(picture), QDialog::Rejected);
    // All 99 stored names are listed and the new name is not among them.
    EXPECT_EQ(listed, 99);
    ASSERT_EQ(shown.texts().size(), 1);
    // One refusal message, in English because English.ini is open.
    EXPECT_TRUE(shown.texts().at(0).startsWith(QStringLiteral("The scheme was not saved"))) << shown.texts().at(0).toStdString();
    // The file is left byte for byte as it was written.
    EXPECT_EQ(test::readFile(folder.file("ColorCor.INI")), file);
}

TEST_F(ColorDialog, TextsComeFromTheLanguageFileAtEveryShowing)
{
    ASSERT_TRUE(OpenLanguageFile("English.ini"));
    QImage picture = photo(40, 30);
    TfrmKorekcjaBarw dlg(picture);
    dlg.show();
    // The English texts apply when the window is shown, although it was built while English.ini
    // was already open.
    EXPECT_EQ(dlg.windowTitle(), "Photo colour correction");
    EXPECT_EQ(dlg.btnApply->text(), "Apply\nchanges");
    dlg.close();
}

// A 40x30 panel with a one-pixel lowered outer bevel (x = 0 and x = 39), a two-pixel border in the
// face colour (x = 1..2 and x = 37..38) and a raised inner bevel (x = 3 and x = 36). The bevel
// shades are the face colour darkened or brightened by 64.
TEST(ColorPanel, LoweredBevelIsDarkAboveAndLightBelow)
{
    TColorPanel panel;
    panel.setColor(clSilver);
    panel.setBevelOuter(bvLowered);
    panel.setBevelInner(bvRaised);
    panel.setBorderWidth(2);
    panel.resize(40, 30);
    const QImage img = panel.grab().toImage();
    const QColor dark = toQColor(DarkenColor(clSilver, 64));
    const QColor light = toQColor(BrightenColor(clSilver, 64));
    EXPECT_EQ(img.pixelColor(0, 10), dark);
    EXPECT_EQ(img.pixelColor(10, 0), dark);
    EXPECT_EQ(img.pixelColor(39, 10), light);
    EXPECT_EQ(img.pixelColor(10, 29), light);
    // The border in the panel's colour, then the raised inner bevel, then the face.
    EXPECT_EQ(img.pixelColor(1, 10), toQColor(clSilver));
    EXPECT_EQ(img.pixelColor(3, 10), light);
    EXPECT_EQ(img.pixelColor(36, 10), dark);
    EXPECT_EQ(img.pixelColor(20, 15), toQColor(clSilver));

    // A panel on another takes its colour.
    panel.setColor(0x336699);
    // A child panel takes the parent's colour when it is created.
    TColorPanel inner(&panel);
    EXPECT_EQ(inner.Color(), TColor(0x336699));
}

TEST(AskDialog, OkHandsBackTheTextCancelKeepsIt)
{
    QString text = QStringLiteral("stary");
    whenModal<TAskDlg>([](TAskDlg& d) {
        EXPECT_EQ(d.windowTitle(), "Nowy");
        EXPECT_EQ(d.Prompt->text(), "Podaj nazwę");
        EXPECT_EQ(d.Query->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(d.Query->text(), "stary");
        d.Query->setText(QStringLiteral("nowy"));
        d.OKBtn->click();
    });
    // AskTextPlain shows a normal box filled with the current text, and OK hands the edited text
    // back.
    EXPECT_TRUE(AskTextPlain("Nowy", QStringLiteral("Podaj nazwę"), text));
    EXPECT_EQ(text, "nowy");

    whenModal<TAskDlg>([](TAskDlg& d) {
        EXPECT_EQ(d.Query->echoMode(), QLineEdit::Password);
        d.Query->setText(QStringLiteral("inny"));
        d.CancelBtn->click();
    });
    // AskText with the '+' argument shows a password box, and Cancel leaves the text as it was.
    EXPECT_FALSE(AskText("Hasło", "Podaj hasło", QLatin1Char('+'), text));
    EXPECT_EQ(text, "nowy");
}

TEST(SliderEdit, ThePopupSliderWritesTheBoxOverTheOfferedRange)
{
    const struct {
        double minimum, maximum, step;
        const char* start;
        int position;
        const char* text;
        int sliderMin, sliderMax;
    } cases[] = {
        {-127, 127, 1, "300", -5, "-5", -127, 127},
        {0.2, 2.8, 0.01, "1", 120, "1.2", 20, 280},
    };
    for (const auto& c : cases) {
        TSliderEdit edit(c.minimum, c.maximum, c.step);
        edit.setText(c.start);
        edit.show();
        edit.PopupSlider();
        ASSERT_NE(edit.popupSlider(), nullptr);
        EXPECT_EQ(edit.popupSlider()->minimum(), c.sliderMin);
        EXPECT_EQ(edit.popupSlider()->maximum(), c.sliderMax);
        edit.popupSlider()->setValue(c.position);
        EXPECT_EQ(edit.text(), c.text);
    }
}

TEST_F(ColorDialog, EveryLanguageFileTranslatesEveryTextOfTheWindow)
{
    QImage picture = photo(40, 30);
    TfrmKorekcjaBarw dlg(picture);
    // The window's own texts make a template whose section has 17 keys.
    ASSERT_TRUE(WriteLanguageTemplate({&dlg}, folder.file("template.ini")));
    const QStringList keys = IniDocument::load(folder.file("template.ini")).keys("frmKorekcjaBarw");
    ASSERT_EQ(keys.size(), 17);
    for (const char* name : {"Polish.ini", "English.ini", "French.ini", "Dutch.ini"}) {
        const IniDocument file = IniDocument::fromText(test::readFile(test::sourceDataFile(name)));
        // Each language file must have exactly those keys in the same order, since the two lists
        // are compared as a whole.
        EXPECT_EQ(file.keys("frmKorekcjaBarw"), keys) << name;
        for (const char* misc : {"ColorSchemaUnreadable", "ColorSchemaFileError"})
            EXPECT_TRUE(file.value("Misc", misc).has_value()) << name << " " << misc;
    }
    // The Polish section gives the built-in texts back, leading blanks of "  Anuluj" too.
    ASSERT_TRUE(OpenLanguageFile("Polish.ini"));
    dlg.show();
    // The Polish file keeps the leading blanks of the Cancel text and the line break in the Apply
    // text.
    EXPECT_EQ(dlg.btnCancel->text(), "  Anuluj");
    EXPECT_EQ(dlg.btnApply->text(), "Zastosuj\nzmiany");
    EXPECT_EQ(LangText("x", "ColorSchemaFileError"),
              QStringLiteral("Błąd pliku schematów korekcji koloru: "));
    dlg.close();
}
