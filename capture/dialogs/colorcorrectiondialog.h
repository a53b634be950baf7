#pragma once
#include "capture/dialogs/colorschemes.h"

#include <QDialog>
#include <QImage>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace vimago {

class TBackground;
class TColorPanel;
class TProfile;
class TSliderEdit;

// The colour correction of the photo: per-channel brightness, contrast, gamma and balance
// and one saturation, previewed on a thumbnail beside the unchanged one, with named schemes.
class TfrmKorekcjaBarw : public QDialog, private CorrectionView, private SchemeListView {
    Q_OBJECT
public:
    // `photo` is corrected in place by "Zastosuj zmiany" only.
    explicit TfrmKorekcjaBarw(QImage& photo, QWidget* parent = nullptr);
    ~TfrmKorekcjaBarw() override;

    TBackground* bgMain;
    TColorPanel* pnlBrightness;
    TColorPanel* pnlContrast;
    TColorPanel* pnlGamma;
    TColorPanel* pnlBalance;
    TColorPanel* pnlSaturation;
    TSliderEdit *sldrRBrightness, *sldrGBrightness, *sldrBBrightness;
    TSliderEdit *sldrRContrast, *sldrGContrast, *sldrBContrast;
    TSliderEdit *sldrRGamma, *sldrGGamma, *sldrBGamma;
    TSliderEdit *sldrRBalance, *sldrGBalance, *sldrBBalance;
    TSliderEdit* sldrSaturaton;
    QCheckBox* chkRGBBrightness;
    QCheckBox* chkRGBContrast;
    QCheckBox* chkRGBGamma;
    TColorPanel* pnlStart;
    TColorPanel* pnlPreview;
    QLabel* ImgStart;
    QLabel* imgPreview;
    QComboBox* cbSchema;
    QPushButton* btnDeleteSchema;
    QPushButton* btnAddSchema;
    QPushButton* btnSetSchema;
    QPushButton* btnDefaultValues;
    QPushButton* btnCancel;
    QPushButton* btnApply;
    TProfile* IniColorSchema;

    ColorCorrection& Correction() { return m_correction; }
    ColorSchemeCommands& Schemes() { return *m_commands; }
    // The naming question; tests answer it themselves.
    void setAsker(ColorSchemeCommands::Asker asker);
    TSliderEdit* box(Box b) const { return m_boxes[static_cast<int>(b)]; }

    void FormShow();
    void DrawThumbnail(QLabel* image);
    void btnApplyClick();
    void btnDefaultValuesClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString boxText(Box b) const override;
    void setBoxText(Box b, const QString& text) override;
    bool linked(RgbLink link) const override;
    void setLinked(RgbLink link, bool on) override;
    bool shown() const override { return isVisible(); }
    void showPreview(const QImage& preview) override;
    QString selectedScheme() const override;
    void setSchemes(const QStringList& names) override;
    void selectScheme(const QString& name) override;

    QCheckBox* link(RgbLink l) const;
    void linkToggled(RgbLink l, bool on);

    QImage& m_photo;
    TSliderEdit* m_boxes[13] = {};
    ColorCorrection m_correction{*this};
    std::unique_ptr<ColorSchemes> m_schemes;
    std::unique_ptr<ColorSchemeCommands> m_commands;
};

// Shows the dialog modally on the photo and frees it afterwards; QDialog::Accepted when the
// correction was applied. An empty photo is refused (Rejected) without a window.
int ShowColorCorrection(QImage& photo, QWidget* owner = nullptr);

}  // namespace vimago
