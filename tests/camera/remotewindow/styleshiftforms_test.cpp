/*
 * Drives the picture style and white balance shift dialogs as real widgets. It checks their object
 * names, texts, buddies and control ranges as created, then operator keys and clicks reaching the
 * record, camera records shown in the controls, modal closing, and the language files that
 * translate the dialogs. click and items are local helpers, while key and the language list come
 * from the shared test support. Each form is built with a language file name, where an empty name
 * keeps the built-in English texts. The fixture resets the language file after each test, so every
 * test starts from those texts.
 */
#include "camera/remotewindow/styleshiftforms.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

using test::kLanguages;
using test::key;

void click(QWidget* target)
{
    // Press and release go to the widget's centre, in its own coordinates and mapped to global
    // ones, so a check box toggles as it would under a real left click. sendEvent delivers each
    // event at once rather than queueing it.
    const QPointF at(target->rect().center());
    const QPointF global(target->mapToGlobal(at.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

QStringList items(const QComboBox* box)
{
    // Reads every item text in list order, for comparison with the item lists the value code
    // provides.
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

class StyleShiftForms : public ::testing::Test {
protected:
    // Opening an empty name after each test keeps a language file opened by one test from carrying
    // into the next.
    void TearDown() override { OpenLanguageFile(QString()); }
};

}  // namespace

TEST_F(StyleShiftForms, PictureStyleWindowAsCreated)
{
    // An empty language name keeps the built-in English texts checked below.
    TFormPictureStyle form{QString()};
    EXPECT_EQ(form.objectName(), "FormPictureStyle");
    EXPECT_EQ(form.windowTitle(), "Picture style");
    EXPECT_EQ(form.GroupBoxPictureStyle->title(), "Picture style");
    EXPECT_EQ(form.GroupBoxGeneralSettings->title(),
              "Picture style description: General settings");
    EXPECT_EQ(form.GroupBoxMonochrome->title(), "Picture style description: Monochrome");
    // Each label must be the buddy of its control, and each control must be findable by its object
    // name, which the language file keys depend on.
    const struct {
        QLabel* label;
        QWidget* control;
        const char* text;
        const char* name;
    } rows[] = {
        {form.LabelPictureStyle, form.ComboBoxPictureStyle, "Picture style:",
         "ComboBoxPictureStyle"},
        {form.LabelContrast, form.SpinEditContrast, "Contrast:", "SpinEditContrast"},
        {form.LabelSharpness, form.SpinEditSharpness, "Sharpness:", "SpinEditSharpness"},
        {form.LabelSaturation, form.SpinEditSaturation, "Saturation:", "SpinEditSaturation"},
        {form.LabelColorTone, form.SpinEditColorTone, "Color tone", "SpinEditColorTone"},
        {form.LabelMonochromeFilter, form.ComboBoxMonochromeFilter, "Monochrome filter:",
         "ComboBoxMonochromeFilter"},
        {form.LabelMonochromeTone, form.ComboBoxMonochromeTone, "Monochrome tone:",
         "ComboBoxMonochromeTone"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.label->text(), row.text);
        EXPECT_EQ(row.label->buddy(), row.control) << row.text;
        EXPECT_EQ(row.control->objectName(), row.name);
        EXPECT_EQ(form.findChild<QWidget*>(row.name), row.control);
    }
    EXPECT_EQ(form.CheckBoxMonochrome->text(), "Enable monochrome");
    EXPECT_EQ(form.CheckBoxMonochrome->objectName(), "CheckBoxMonochrome");
    EXPECT_EQ(items(form.ComboBoxPictureStyle), pictureStyleItems());
    EXPECT_EQ(items(form.ComboBoxMonochromeFilter), monochromeFilterItems());
    EXPECT_EQ(items(form.ComboBoxMonochromeTone), monochromeToneItems());
    // The spin boxes take their limits from the same ranges the value code clamps to, and all of
    // them start at 0.
    const struct {
        QSpinBox* spin;
        IntRange range;
    } spins[] = {{form.SpinEditContrast, kContrastRange},
                 {form.SpinEditSharpness, kSharpnessRange},
                 {form.SpinEditSaturation, kSaturationRange},
                 {form.SpinEditColorTone, kColorToneRange}};
    for (const auto& s : spins) {
        EXPECT_EQ(s.spin->minimum(), s.range.min) << s.spin->objectName().toStdString();
        EXPECT_EQ(s.spin->maximum(), s.range.max) << s.spin->objectName().toStdString();
        EXPECT_EQ(s.spin->value(), 0);
    }

    // No style selected, monochrome off with its lists disabled.
    EXPECT_EQ(form.ComboBoxPictureStyle->currentIndex(), -1);
    EXPECT_FALSE(form.CheckBoxMonochrome->isChecked());
    EXPECT_FALSE(form.ComboBoxMonochromeFilter->isEnabled());
    EXPECT_FALSE(form.ComboBoxMonochromeTone->isEnabled());
    EXPECT_TRUE(form.SpinEditSaturation->isEnabled());
    EXPECT_TRUE(form.SpinEditColorTone->isEnabled());
    // Untouched controls equal the default values, so the record gets style 0 with saturation and
    // color tone used and neither monochrome list used.
    EXPECT_EQ(form.values(), PictureStyleValues{});
    RemoteParametersType r{};
    form.toParameters(r, true);
    EXPECT_EQ(r.PictureStyleEnabled, 1);
    EXPECT_EQ(r.PictureStyle, 0);
    EXPECT_EQ(r.SaturationUsed, 1);
    EXPECT_EQ(r.ColorToneUsed, 1);
    EXPECT_EQ(r.MonochromeFilterUsed, 0);
    EXPECT_EQ(r.MonochromeToneUsed, 0);
}

// The operator's clicks and keys reach the record.
TEST_F(StyleShiftForms, PictureStyleOperatorInput)
{
    TFormPictureStyle form{QString()};
    form.show();
    // Two Down presses from no selection land on some valid index. The test checks only that the
    // record carries the same index, not which one it is.
    key(form.ComboBoxPictureStyle, Qt::Key_Down);
    key(form.ComboBoxPictureStyle, Qt::Key_Down);
    for (int i = 0; i < 6; ++i)
        key(form.SpinEditContrast, Qt::Key_Down);  // stops at -4
    // PageUp moves sharpness by the spin box's page step, which is only checked to be above 0.
    key(form.SpinEditSharpness, Qt::Key_PageUp);
    key(form.SpinEditSaturation, Qt::Key_Up);
    key(form.SpinEditColorTone, Qt::Key_Down);
    RemoteParametersType general{};
    form.toParameters(general, true);
    EXPECT_EQ(general.PictureStyle, form.ComboBoxPictureStyle->currentIndex());
    EXPECT_GE(general.PictureStyle, 0);
    EXPECT_EQ(general.Contrast, -4);
    EXPECT_EQ(general.Sharpness, form.SpinEditSharpness->value());
    EXPECT_GT(general.Sharpness, 0);
    EXPECT_EQ(general.Saturation, 1);
    EXPECT_EQ(general.ColorTone, -1);
    EXPECT_EQ(general.SaturationUsed, 1);

    // "Enable monochrome" swaps the enabled controls, both ways.
    click(form.CheckBoxMonochrome);
    ASSERT_TRUE(form.CheckBoxMonochrome->isChecked());
    EXPECT_TRUE(form.ComboBoxMonochromeFilter->isEnabled());
    EXPECT_TRUE(form.ComboBoxMonochromeTone->isEnabled());
    EXPECT_FALSE(form.SpinEditSaturation->isEnabled());
    EXPECT_FALSE(form.SpinEditColorTone->isEnabled());
    RemoteParametersType mono{};
    form.toParameters(mono, true);
    EXPECT_EQ(mono.SaturationUsed, 0);
    EXPECT_EQ(mono.ColorToneUsed, 0);
    EXPECT_EQ(mono.MonochromeFilterUsed, 1);
    EXPECT_EQ(mono.MonochromeFilter, 0);  // nothing selected yet
    EXPECT_EQ(mono.MonochromeToneUsed, 1);
    // These are set directly rather than by keys. toTvParameters carries them and contrast, but
    // still clears PictureStyleEnabled and PictureStyle even though a style is selected.
    form.ComboBoxMonochromeFilter->setCurrentIndex(3);
    form.ComboBoxMonochromeTone->setCurrentIndex(1);
    RemoteParametersType tv{};
    form.toTvParameters(tv);
    EXPECT_EQ(tv.PictureStyleEnabled, 0);
    EXPECT_EQ(tv.PictureStyle, 0);
    EXPECT_EQ(tv.Contrast, -4);
    EXPECT_EQ(tv.MonochromeFilter, 3);
    EXPECT_EQ(tv.MonochromeTone, 1);

    // Space on the check box unchecks it, showing that the swap also runs from the keyboard and in
    // reverse.
    key(form.CheckBoxMonochrome, Qt::Key_Space);
    EXPECT_FALSE(form.CheckBoxMonochrome->isChecked());
    EXPECT_FALSE(form.ComboBoxMonochromeFilter->isEnabled());
    EXPECT_TRUE(form.SpinEditSaturation->isEnabled());
}

TEST_F(StyleShiftForms, PictureStyleShowsACameraRecord)
{
    TFormPictureStyle form{QString()};
    RemoteParametersType r{};
    r.PictureStyleEnabled = 1;
    r.PictureStyle = 5;
    r.Contrast = -2;
    r.Sharpness = 6;
    r.MonochromeFilter = 2;
    r.MonochromeFilterUsed = 1;
    r.MonochromeTone = 4;
    r.MonochromeToneUsed = 1;
    // Saturation 3 is set before the record is shown, so the record's SaturationUsed of 0 can be
    // seen to keep it.
    form.SpinEditSaturation->setValue(3);
    form.showParameters(r);
    EXPECT_EQ(form.ComboBoxPictureStyle->currentText(), "Monochrome");
    EXPECT_EQ(form.SpinEditContrast->value(), -2);
    EXPECT_EQ(form.SpinEditSharpness->value(), 6);
    EXPECT_EQ(form.SpinEditSaturation->value(), 3);  // not used: kept
    EXPECT_TRUE(form.CheckBoxMonochrome->isChecked());
    EXPECT_TRUE(form.ComboBoxMonochromeFilter->isEnabled());
    EXPECT_FALSE(form.SpinEditSaturation->isEnabled());
    // Filter 2 and tone 4 select by index into the lists checked earlier, giving Orange and Green.
    EXPECT_EQ(form.ComboBoxMonochromeFilter->currentText(), "Orange");
    EXPECT_EQ(form.ComboBoxMonochromeTone->currentText(), "Green");

    RemoteParametersType general{};
    general.PictureStyleEnabled = 1;
    general.PictureStyle = 1;
    general.Saturation = -4;
    general.SaturationUsed = 1;
    general.ColorTone = 2;
    general.ColorToneUsed = 1;
    // Style 1 is Portrait. With neither monochrome flag set the check box turns off, while the
    // tone list keeps Green from the previous record.
    form.showParameters(general);
    EXPECT_EQ(form.ComboBoxPictureStyle->currentText(), "Portrait");
    EXPECT_FALSE(form.CheckBoxMonochrome->isChecked());
    EXPECT_FALSE(form.ComboBoxMonochromeTone->isEnabled());
    EXPECT_EQ(form.ComboBoxMonochromeTone->currentText(), "Green");  // not used: kept
    EXPECT_EQ(form.SpinEditSaturation->value(), -4);
    EXPECT_EQ(form.SpinEditColorTone->value(), 2);

    // A camera without picture styles changes nothing.
    const PictureStyleValues before = form.values();
    // With PictureStyleEnabled left at 0, the style 3 in this record is ignored, so values() still
    // matches the snapshot.
    RemoteParametersType none{};
    none.PictureStyle = 3;
    form.showParameters(none);
    EXPECT_EQ(form.values(), before);
}

TEST_F(StyleShiftForms, WhitebalanceShiftWindow)
{
    TFormWhitebalanceShift form{QString()};
    EXPECT_EQ(form.objectName(), "FormWhitebalanceShift");
    EXPECT_EQ(form.windowTitle(), "Whitebalance shift");
    const struct {
        QSlider* bar;
        const char* name;
        QLabel* caption;
        const char* text;
        QLabel* left;
        const char* leftText;
        QLabel* right;
        const char* rightText;
    } axes[] = {
        {form.TrackBarWBShiftAB, "TrackBarWBShiftAB", form.LabelWBShiftAB, "Amber/Blue",
         form.LabelWBShiftABLeft, "B", form.LabelWBShiftABRight, "A"},
        {form.TrackBarWBShiftGM, "TrackBarWBShiftGM", form.LabelWBShiftGM, "Green/Magenta",
         form.LabelWBShiftGMLeft, "M", form.LabelWBShiftGMRight, "G"},
    };
    // The form is shown first, so the layout has placed the labels and bars before their
    // geometries are compared.
    form.show();
    for (const auto& a : axes) {
        EXPECT_EQ(a.bar->objectName(), a.name);
        EXPECT_EQ(a.bar->minimum(), -9);
        EXPECT_EQ(a.bar->maximum(), 9);
        EXPECT_EQ(a.bar->value(), 0);
        EXPECT_EQ(a.caption->text(), a.text);
        EXPECT_EQ(a.left->text(), a.leftText);
        EXPECT_EQ(a.right->text(), a.rightText);
        // The minimum end lies beside the left letter.
        EXPECT_LT(a.left->geometry().right(), a.bar->geometry().left());
        EXPECT_GT(a.right->geometry().left(), a.bar->geometry().right());
    }

    // Home moves the amber/blue bar to -9 and Right moves it one step to -8. End sets the
    // green/magenta bar to 9.
    key(form.TrackBarWBShiftAB, Qt::Key_Home);
    key(form.TrackBarWBShiftAB, Qt::Key_Right);
    key(form.TrackBarWBShiftGM, Qt::Key_End);
    RemoteParametersType r{};
    form.toParameters(r, true);
    EXPECT_EQ(r.WBShiftEnabled, 1);
    EXPECT_EQ(r.WBShiftAmberBlue, -8);
    EXPECT_EQ(r.WBShiftGreenMagenta, 9);
    // With support false the shift goes out disabled, even though the bars hold values.
    RemoteParametersType unsupported{};
    form.toParameters(unsupported, false);
    EXPECT_EQ(unsupported.WBShiftEnabled, 0);

    RemoteParametersType camera{};
    camera.WBShiftEnabled = 1;
    camera.WBShiftAmberBlue = 4;
    // -30 clamps to -9. The next record, with WBShiftEnabled 0, leaves the amber/blue bar at 4
    // even though it carries 1.
    camera.WBShiftGreenMagenta = -30;
    form.showParameters(camera);
    EXPECT_EQ(form.TrackBarWBShiftAB->value(), 4);
    EXPECT_EQ(form.TrackBarWBShiftGM->value(), -9);
    camera.WBShiftEnabled = 0;
    camera.WBShiftAmberBlue = 1;
    form.showParameters(camera);
    EXPECT_EQ(form.TrackBarWBShiftAB->value(), 4);
}

// Opened modally, the window closes with Escape or its close button and keeps its positions.
TEST_F(StyleShiftForms, WhitebalanceShiftIsModal)
{
    TFormWhitebalanceShift form{QString()};
    // Runs the same form twice, closed once by Escape and once by close().
    for (const bool escape : {true, false}) {
        bool wasModal = false;
        // A zero-delay timer fires inside the event loop that exec() starts, so the modal check
        // and the key presses run while the dialog is open. Each pass moves the green/magenta bar
        // one step left.
        QTimer::singleShot(0, [&] {
            wasModal = QApplication::activeModalWidget() == &form;
            key(form.TrackBarWBShiftGM, Qt::Key_Left);
            if (escape)
                key(form.TrackBarWBShiftGM, Qt::Key_Escape);
            else
                form.close();
        });
        EXPECT_EQ(form.exec(), QDialog::Rejected);
        EXPECT_TRUE(wasModal);
        EXPECT_FALSE(form.isVisible());
    }
    // Each pass moved green/magenta one step down from 0, so -2 shows that positions survive a
    // rejected close and a reopen.
    EXPECT_EQ(form.values(), (WhiteBalanceShiftValues{0, -2}));
}

// The language file in use is applied at creation; every shipped file has both sections.
TEST_F(StyleShiftForms, LanguageFiles)
{
    // Places the four language files in a program folder, so the forms can open them by name.
    test::ProgramFolder folder({"Polish.ini", "English.ini", "French.ini", "Dutch.ini"});
    TFormPictureStyle polish{QStringLiteral("Polish.ini")};
    EXPECT_EQ(polish.windowTitle(), QStringLiteral("Styl obrazu"));
    EXPECT_EQ(polish.CheckBoxMonochrome->text(), QStringLiteral("Włącz monochromatyczny"));
    EXPECT_EQ(polish.ComboBoxPictureStyle->itemText(1), QStringLiteral("Portret"));
    EXPECT_EQ(polish.ComboBoxMonochromeTone->itemText(1), QStringLiteral("Sepia"));
    TFormWhitebalanceShift french{QStringLiteral("French.ini")};
    EXPECT_EQ(french.LabelWBShiftAB->text(), QStringLiteral("Ambre/Bleu"));
    // After the French form, its file is the current one. The form whose file is missing then
    // leaves none current.
    ASSERT_TRUE(CurrentLanguageFile());
    EXPECT_TRUE(CurrentLanguageFile()->path().endsWith("French.ini"));
    // A missing file keeps the built-in texts.
    TFormWhitebalanceShift missing{QStringLiteral("Klingon.ini")};
    EXPECT_EQ(missing.windowTitle(), "Whitebalance shift");
    EXPECT_FALSE(CurrentLanguageFile());

    // For each dialog, its objectName is the section name looked up in every shipped language
    // file.
    const TFormPictureStyle style{QString()};
    const TFormWhitebalanceShift shift{QString()};
    for (const QDialog* form : {static_cast<const QDialog*>(&style),
                                static_cast<const QDialog*>(&shift)}) {
        const QString section = form->objectName();
        for (const char* file : kLanguages) {
            const IniDocument ini = IniDocument::load(test::sourceDataFile(file));
            const QStringList keys = ini.keys(section);
            // Keys take the form Section.Component or Section.Component.property. Every key needs
            // a non-empty value, and a key with three or more parts must name a child the form can
            // find by object name.
            EXPECT_GT(keys.size(), 5) << file << " " << section.toStdString();
            for (const QString& k : keys) {
                const QStringList parts = k.split('.');
                const std::string where = std::string(file) + " " + k.toStdString();
                ASSERT_GE(parts.size(), 2) << where;
                EXPECT_EQ(parts[0], section) << where;
                EXPECT_FALSE(ini.value(section, k)->isEmpty()) << where;
                if (parts.size() < 3)
                    continue;
                const auto* component = form->findChild<QObject*>(parts[1]);
                ASSERT_TRUE(component) << where;
                // List items only for indexes the list has.
                if (parts[2].startsWith("items[", Qt::CaseInsensitive)) {
                    // For a key part items[3], mid(6) gives "3]" and chopped(1) gives "3". That
                    // index must be below the list's item count.
                    const int index = parts[2].mid(6).chopped(1).toInt();
                    const auto* box = qobject_cast<const QComboBox*>(component);
                    ASSERT_TRUE(box) << where;
                    EXPECT_LT(index, box->count()) << where;
                }
            }
        }
    }
}
