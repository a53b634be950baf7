/*
 * Builds the two settings windows in code and moves their values between the widgets and the plain
 * value types. Each window reads its widgets into a value struct with values() and writes one back
 * with setValues, which normalizes first. The record conversions pass through these two calls, so
 * a record's values reach the widgets only after clamping. Both windows apply the language file
 * once, at the end of construction, after every widget exists.
 */
#include "camera/remotewindow/styleshiftforms.h"

#include "common/formparts.h"
#include "common/langfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace vimago {
namespace {

QLabel* label(const QString& text, const char* name, QWidget* parent)
{
    return named(new QLabel(text, parent), name);
}

// The range is set before the value so that 0 lies inside it; every range used here includes 0.
QSpinBox* spin(IntRange range, const char* name, QWidget* parent)
{
    auto* s = named(new QSpinBox(parent), name);
    s->setRange(range.min, range.max);
    s->setValue(0);
    return s;
}

QComboBox* list(const QStringList& items, const char* name, QWidget* parent)
{
    auto* c = named(new QComboBox(parent), name);
    c->addItems(items);
    // Adding items to an empty QComboBox selects the first one. The selection is cleared
    // afterwards so each list starts with none, matching the -1 default of PictureStyleValues.
    c->setCurrentIndex(-1);
    return c;
}

QSlider* trackBar(const char* name, QWidget* parent)
{
    auto* t = named(new QSlider(Qt::Horizontal, parent), name);
    // The bar has nineteen positions, -9 to 9, each with a tick; arrow keys move it by 1 and page
    // keys by 2.
    t->setRange(kWBShiftRange.min, kWBShiftRange.max);
    t->setValue(0);
    t->setSingleStep(1);
    t->setPageStep(2);
    t->setTickPosition(QSlider::TicksBelow);
    t->setTickInterval(1);
    t->setMinimumWidth(220);
    return t;
}

void addRow(QGridLayout* grid, QLabel* caption, QWidget* control)
{
    // Each call appends a row after the rows already in the grid, with the caption in column 0 and
    // the control in column 1. The buddy lets the caption's shortcut focus the control.
    const int row = grid->rowCount();
    caption->setBuddy(control);
    grid->addWidget(caption, row, 0);
    grid->addWidget(control, row, 1);
}

// The language file in use, applied when the window is created.
void applyLanguageFile(QWidget* window, const QString& languageFileName)
{
    // When OpenLanguageFile gives no file, the texts set in code stay.
    if (const LanguageFilePtr file = OpenLanguageFile(languageFileName))
        TranslateForms({window}, file);
}

}  // namespace

TFormPictureStyle::TFormPictureStyle(const QString& languageFileName, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("FormPictureStyle"));
    setWindowTitle(QStringLiteral("Picture style"));

    auto* column = new QVBoxLayout(this);
    // SetFixedSize makes the dialog take the size its layout asks for and keeps the operator from
    // resizing it.
    column->setSizeConstraint(QLayout::SetFixedSize);

    // Three group boxes are stacked in the column: the style list, the general description and the
    // monochrome description.
    GroupBoxPictureStyle =
        named(new QGroupBox(QStringLiteral("Picture style"), this), "GroupBoxPictureStyle");
    auto* styleGrid = new QGridLayout(GroupBoxPictureStyle);
    LabelPictureStyle = label(QStringLiteral("Picture style:"), "LabelPictureStyle",
                              GroupBoxPictureStyle);
    ComboBoxPictureStyle = list(pictureStyleItems(), "ComboBoxPictureStyle", GroupBoxPictureStyle);
    addRow(styleGrid, LabelPictureStyle, ComboBoxPictureStyle);
    column->addWidget(GroupBoxPictureStyle);

    GroupBoxGeneralSettings =
        named(new QGroupBox(QStringLiteral("Picture style description: General settings"), this),
              "GroupBoxGeneralSettings");
    auto* generalGrid = new QGridLayout(GroupBoxGeneralSettings);
    QWidget* general = GroupBoxGeneralSettings;
    LabelContrast = label(QStringLiteral("Contrast:"), "LabelContrast", general);
    SpinEditContrast = spin(kContrastRange, "SpinEditContrast", general);
    addRow(generalGrid, LabelContrast, SpinEditContrast);
    LabelSharpness = label(QStringLiteral("Sharpness:"), "LabelSharpness", general);
    SpinEditSharpness = spin(kSharpnessRange, "SpinEditSharpness", general);
    addRow(generalGrid, LabelSharpness, SpinEditSharpness);
    LabelSaturation = label(QStringLiteral("Saturation:"), "LabelSaturation", general);
    SpinEditSaturation = spin(kSaturationRange, "SpinEditSaturation", general);
    addRow(generalGrid, LabelSaturation, SpinEditSaturation);
    LabelColorTone = label(QStringLiteral("Color tone"), "LabelColorTone", general);
    SpinEditColorTone = spin(kColorToneRange, "SpinEditColorTone", general);
    addRow(generalGrid, LabelColorTone, SpinEditColorTone);
    column->addWidget(GroupBoxGeneralSettings);

    GroupBoxMonochrome =
        named(new QGroupBox(QStringLiteral("Picture style description: Monochrome"), this),
              "GroupBoxMonochrome");
    auto* monoGrid = new QGridLayout(GroupBoxMonochrome);
    QWidget* mono = GroupBoxMonochrome;
    CheckBoxMonochrome =
        named(new QCheckBox(QStringLiteral("Enable monochrome"), mono), "CheckBoxMonochrome");
    // The check box spans both columns of row 0, so the two list rows that addRow appends come
    // below it.
    monoGrid->addWidget(CheckBoxMonochrome, 0, 0, 1, 2);
    LabelMonochromeFilter =
        label(QStringLiteral("Monochrome filter:"), "LabelMonochromeFilter", mono);
    ComboBoxMonochromeFilter = list(monochromeFilterItems(), "ComboBoxMonochromeFilter", mono);
    addRow(monoGrid, LabelMonochromeFilter, ComboBoxMonochromeFilter);
    LabelMonochromeTone = label(QStringLiteral("Monochrome tone:"), "LabelMonochromeTone", mono);
    ComboBoxMonochromeTone = list(monochromeToneItems(), "ComboBoxMonochromeTone", mono);
    addRow(monoGrid, LabelMonochromeTone, ComboBoxMonochromeTone);
    column->addWidget(GroupBoxMonochrome);

    // The lists are filled with the window, so that the language file also reaches their
    // items at creation.
    applyLanguageFile(this, languageFileName);
    // Toggling the box runs the enabling of the lists and spins again.
    connect(CheckBoxMonochrome, &QCheckBox::toggled, this,
            &TFormPictureStyle::CheckBoxMonochromeClick);
    // This call sets the first enabled state. The box starts cleared, so the saturation and
    // color-tone spins are enabled and the two monochrome lists are not.
    CheckBoxMonochromeClick();
}

PictureStyleValues TFormPictureStyle::values() const
{
    PictureStyleValues v;
    // currentIndex is -1 for a list without a selection, the same value PictureStyleValues uses
    // for none; nothing is normalized here.
    v.pictureStyle = ComboBoxPictureStyle->currentIndex();
    v.contrast = SpinEditContrast->value();
    v.sharpness = SpinEditSharpness->value();
    v.saturation = SpinEditSaturation->value();
    v.colorTone = SpinEditColorTone->value();
    v.monochrome = CheckBoxMonochrome->isChecked();
    v.monochromeFilter = ComboBoxMonochromeFilter->currentIndex();
    v.monochromeTone = ComboBoxMonochromeTone->currentIndex();
    return v;
}

void TFormPictureStyle::setValues(const PictureStyleValues& values)
{
    // Normalizing first turns an out-of-range index from a record into no selection before it
    // reaches a list, and clamps the spin values.
    const PictureStyleValues v = values.normalized();
    ComboBoxPictureStyle->setCurrentIndex(v.pictureStyle);
    SpinEditContrast->setValue(v.contrast);
    SpinEditSharpness->setValue(v.sharpness);
    SpinEditSaturation->setValue(v.saturation);
    SpinEditColorTone->setValue(v.colorTone);
    CheckBoxMonochrome->setChecked(v.monochrome);
    ComboBoxMonochromeFilter->setCurrentIndex(v.monochromeFilter);
    ComboBoxMonochromeTone->setCurrentIndex(v.monochromeTone);
    // setChecked emits toggled only when the state changes, so the enabling runs here explicitly.
    // This keeps it right even when the box keeps its state.
    CheckBoxMonochromeClick();
}

void TFormPictureStyle::toParameters(RemoteParametersType& r, bool buttonEnabled) const
{
    values().toParameters(r, buttonEnabled);
}

void TFormPictureStyle::toTvParameters(RemoteParametersType& r) const
{
    values().toTvParameters(r);
}

void TFormPictureStyle::showParameters(const RemoteParametersType& r)
{
    // Starting from the shown values lets every value the record leaves out, or marks unused, keep
    // what the window already shows.
    PictureStyleValues v = values();
    v.showParameters(r);
    setValues(v);
}

void TFormPictureStyle::CheckBoxMonochromeClick()
{
    // Only the monochrome flag decides the enabling; the other values read are not used.
    const PictureStyleValues v = values();
    ComboBoxMonochromeFilter->setEnabled(v.monochromeListsEnabled());
    ComboBoxMonochromeTone->setEnabled(v.monochromeListsEnabled());
    SpinEditSaturation->setEnabled(v.saturationAndToneEnabled());
    SpinEditColorTone->setEnabled(v.saturationAndToneEnabled());
}

TFormWhitebalanceShift::TFormWhitebalanceShift(const QString& languageFileName, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("FormWhitebalanceShift"));
    setWindowTitle(QStringLiteral("Whitebalance shift"));

    auto* grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Each axis takes two grid rows: the caption across three columns, then the left letter, the
    // bar and the right letter.
    const auto axis = [&](int row, QLabel* caption, QLabel* left, QSlider* bar, QLabel* right) {
        caption->setBuddy(bar);
        grid->addWidget(caption, row, 0, 1, 3);
        grid->addWidget(left, row + 1, 0);
        grid->addWidget(bar, row + 1, 1);
        grid->addWidget(right, row + 1, 2);
    };
    LabelWBShiftAB = label(QStringLiteral("Amber/Blue"), "LabelWBShiftAB", this);
    LabelWBShiftABLeft = label(QStringLiteral("B"), "LabelWBShiftABLeft", this);
    TrackBarWBShiftAB = trackBar("TrackBarWBShiftAB", this);
    LabelWBShiftABRight = label(QStringLiteral("A"), "LabelWBShiftABRight", this);
    axis(0, LabelWBShiftAB, LabelWBShiftABLeft, TrackBarWBShiftAB, LabelWBShiftABRight);
    LabelWBShiftGM = label(QStringLiteral("Green/Magenta"), "LabelWBShiftGM", this);
    LabelWBShiftGMLeft = label(QStringLiteral("M"), "LabelWBShiftGMLeft", this);
    TrackBarWBShiftGM = trackBar("TrackBarWBShiftGM", this);
    LabelWBShiftGMRight = label(QStringLiteral("G"), "LabelWBShiftGMRight", this);
    // The second axis starts at row 2, below the two rows of the first.
    axis(2, LabelWBShiftGM, LabelWBShiftGMLeft, TrackBarWBShiftGM, LabelWBShiftGMRight);

    applyLanguageFile(this, languageFileName);
}

WhiteBalanceShiftValues TFormWhitebalanceShift::values() const
{
    // The sliders already hold their values within the -9 to 9 range set in trackBar.
    return {TrackBarWBShiftAB->value(), TrackBarWBShiftGM->value()};
}

void TFormWhitebalanceShift::setValues(const WhiteBalanceShiftValues& values)
{
    const WhiteBalanceShiftValues v = values.normalized();
    TrackBarWBShiftAB->setValue(v.amberBlue);
    TrackBarWBShiftGM->setValue(v.greenMagenta);
}

void TFormWhitebalanceShift::toParameters(RemoteParametersType& r, bool buttonEnabled) const
{
    values().toParameters(r, buttonEnabled);
}

void TFormWhitebalanceShift::showParameters(const RemoteParametersType& r)
{
    // As in the picture-style window, the current positions stay when the record's WBShiftEnabled
    // is clear.
    WhiteBalanceShiftValues v = values();
    v.showParameters(r);
    setValues(v);
}

}  // namespace vimago
