#pragma once
// The picture-style and white-balance-shift windows of the camera settings. Neither has OK or
// Cancel and neither writes anything: the remote-control window reads their controls when it
// builds a shooting-parameter record and sets them when it shows one read from the camera.
#include "camera/remotewindow/styleshift.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class QSpinBox;

namespace vimago {

// Shown without blocking the remote-control window.
class TFormPictureStyle : public QDialog {
    Q_OBJECT
public:
    // `languageFileName` is the language file in use; its texts are applied at creation.
    explicit TFormPictureStyle(const QString& languageFileName, QWidget* parent = nullptr);

    QGroupBox* GroupBoxPictureStyle;
    QLabel* LabelPictureStyle;
    QComboBox* ComboBoxPictureStyle;
    QGroupBox* GroupBoxGeneralSettings;
    QLabel* LabelContrast;
    QSpinBox* SpinEditContrast;
    QLabel* LabelSharpness;
    QSpinBox* SpinEditSharpness;
    QLabel* LabelSaturation;
    QSpinBox* SpinEditSaturation;
    QLabel* LabelColorTone;
    QSpinBox* SpinEditColorTone;
    QGroupBox* GroupBoxMonochrome;
    QCheckBox* CheckBoxMonochrome;
    QLabel* LabelMonochromeFilter;
    QComboBox* ComboBoxMonochromeFilter;
    QLabel* LabelMonochromeTone;
    QComboBox* ComboBoxMonochromeTone;

    PictureStyleValues values() const;
    void setValues(const PictureStyleValues& values);

    void toParameters(RemoteParametersType& r, bool buttonEnabled) const;
    void toTvParameters(RemoteParametersType& r) const;
    void showParameters(const RemoteParametersType& r);

    // The filter and tone lists serve the monochrome description, the two spins the other.
    void CheckBoxMonochromeClick();
};

// Shown modally.
class TFormWhitebalanceShift : public QDialog {
    Q_OBJECT
public:
    explicit TFormWhitebalanceShift(const QString& languageFileName, QWidget* parent = nullptr);

    QLabel* LabelWBShiftAB;
    QLabel* LabelWBShiftABLeft;
    QSlider* TrackBarWBShiftAB;
    QLabel* LabelWBShiftABRight;
    QLabel* LabelWBShiftGM;
    QLabel* LabelWBShiftGMLeft;
    QSlider* TrackBarWBShiftGM;
    QLabel* LabelWBShiftGMRight;

    WhiteBalanceShiftValues values() const;
    void setValues(const WhiteBalanceShiftValues& values);

    void toParameters(RemoteParametersType& r, bool buttonEnabled) const;
    void showParameters(const RemoteParametersType& r);
};

}  // namespace vimago
