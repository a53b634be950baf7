/*
 * Builds the colour-correction window: a fixed-size modal dialog with five groups of slider boxes,
 * the start and preview thumbnails, a scheme list and its buttons. It wires these controls to
 * ColorCorrection and ColorSchemeCommands, and the dialog answers both objects' calls for box
 * text, links, preview and scheme list. Box text changes go to ColorCorrection::BoxChanged, RGB
 * ticks go to linkToggled, and the scheme buttons go to the command object. On a non-spontaneous
 * show, FormShow translates the window, loads the schemes, draws the thumbnails and refreshes the
 * preview. Apply writes the corrected picture into the caller's image, which the dialog holds by
 * reference.
 */
#include "capture/dialogs/colorcorrectiondialog.h"

#include "camera/support/appexception.h"
#include "capture/dialogs/askdialog.h"
#include "capture/widgets/colorpanel.h"
#include "capture/widgets/slideredit.h"
#include "common/background.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "common/profile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <array>
#include <tuple>

namespace vimago {
namespace {

// The lowered silver panel used for every group and for both thumbnails.
TColorPanel* groupPanel(QWidget* parent, const char* name)
{
    auto* panel = named(new TColorPanel(parent), name);
    panel->setBevelOuter(bvLowered);
    panel->setColor(clSilver);
    return panel;
}

}  // namespace

// m_photo is a reference, so the image must outlive the dialog; ShowColorCorrection's stack-held
// dialog meets that.
TfrmKorekcjaBarw::TfrmKorekcjaBarw(QImage& photo, QWidget* parent)
    : QDialog(parent, kFixedDialogFlags),
      m_photo(photo)
{
    setObjectName(QStringLiteral("frmKorekcjaBarw"));
    setWindowTitle(QStringLiteral("Korekcja barw zdjęcia"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The window takes its layout's size and cannot be resized.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    bgMain = MakeDialogGround(this, "bgMain");
    outer->addWidget(bgMain);
    auto* body = new QGridLayout(bgMain);
    body->setContentsMargins(10, 10, 10, 10);
    body->setSpacing(8);

    // The five groups, one under another on the left.
    auto* groups = new QVBoxLayout;
    groups->setSpacing(6);
    // Row 0 holds the title across columns*2 grid columns, and the panel is appended to the
    // left-hand stack.
    const auto group = [&](TColorPanel* panel, const char* labelName, const QString& title,
                           int columns) {
        auto* grid = new QGridLayout(panel);
        grid->setContentsMargins(8, 6, 8, 6);
        grid->addWidget(GroundLabel(title, labelName, panel), 0, 0, 1, columns * 2);
        groups->addWidget(panel);
        return grid;
    };
    // Channel column c puts its label in grid column 2c and its box in 2c+1; an empty channel
    // name, as for saturation, gives no label.
    const auto slider = [&](TColorPanel* panel, QGridLayout* grid, int column, const char* name,
                            const char* channel, double minimum, double maximum, double step) {
        auto* s = named(new TSliderEdit(minimum, maximum, step, panel), name);
        s->setFixedWidth(74);
        if (channel[0] != 0)
            grid->addWidget(GroundLabel(QLatin1String(channel), nullptr, panel), 1, column * 2);
        grid->addWidget(s, 1, column * 2 + 1);
        return s;
    };
    // R, G and B fill grid columns 0 to 5, and the RGB box goes in column 6, spanning two. A null
    // rgbBox, as for balance, leaves it out.
    const auto triple = [&](TColorPanel* panel, const char* labelName, const QString& title,
                            const char* names[3], double minimum, double maximum, double step,
                            QCheckBox** rgbBox, const char* rgbName) {
        QGridLayout* grid = group(panel, labelName, title, 4);
        TSliderEdit* made[3];
        const char* channels[] = {"R", "G", "B"};
        for (int i = 0; i < 3; ++i)
            made[i] = slider(panel, grid, i, names[i], channels[i], minimum, maximum, step);
        if (rgbBox) {
            *rgbBox = named(new QCheckBox(QStringLiteral("RGB"), panel), rgbName);
            grid->addWidget(*rgbBox, 1, 6, 1, 2);
        }
        return std::array<TSliderEdit*, 3>{made[0], made[1], made[2]};
    };

    pnlBrightness = groupPanel(bgMain, "pnlBrightness");
    const char* brightness[] = {"sldrRBrightness", "sldrGBrightness", "sldrBBrightness"};
    // Brightness and contrast run from -127 to 127 in steps of 1, gamma from 0.2 to 2.8 in steps
    // of 0.01, balance and saturation from -255 to 255.
    auto b = triple(pnlBrightness, "lblBrightness", QStringLiteral("Korekcja jasności"),
                    brightness, -127, 127, 1, &chkRGBBrightness, "chkRGBBrightness");
    sldrRBrightness = b[0], sldrGBrightness = b[1], sldrBBrightness = b[2];

    pnlContrast = groupPanel(bgMain, "pnlContrast");
    const char* contrast[] = {"sldrRContrast", "sldrGContrast", "sldrBContrast"};
    auto c = triple(pnlContrast, "lblContrast", QStringLiteral("Kontrast"), contrast, -127, 127, 1,
                    &chkRGBContrast, "chkRGBContrast");
    sldrRContrast = c[0], sldrGContrast = c[1], sldrBContrast = c[2];

    pnlGamma = groupPanel(bgMain, "pnlGamma");
    const char* gamma[] = {"sldrRGamma", "sldrGGamma", "sldrBGamma"};
    auto g = triple(pnlGamma, "lblGamma", QStringLiteral("Korekcja gamma"), gamma, 0.2, 2.8, 0.01,
                    &chkRGBGamma, "chkRGBGamma");
    sldrRGamma = g[0], sldrGGamma = g[1], sldrBGamma = g[2];

    pnlBalance = groupPanel(bgMain, "pnlBalance");
    const char* balance[] = {"sldrRBalance", "sldrGBalance", "sldrBBalance"};
    auto a = triple(pnlBalance, "lblBalance", QStringLiteral("Balans koloru"), balance, -255, 255,
                    1, nullptr, nullptr);
    sldrRBalance = a[0], sldrGBalance = a[1], sldrBBalance = a[2];

    pnlSaturation = groupPanel(bgMain, "pnlSaturation");
    QGridLayout* sat = group(pnlSaturation, "lblSaturation", QStringLiteral("Nasycenie"), 4);
    sldrSaturaton = slider(pnlSaturation, sat, 0, "sldrSaturaton", "", -255, 255, 1);
    groups->addStretch();
    // The groups span both rows of column 0; the thumbnails take row 0 of columns 1 and 2, and the
    // buttons row 1 below them.
    body->addLayout(groups, 0, 0, 2, 1);

    // The two thumbnails, each centred in its panel.
    const auto thumbnail = [&](const char* panelName, const char* imageName, const char* labelName,
                               const QString& caption, int height, int column) {
        auto* column_ = new QVBoxLayout;
        column_->addWidget(GroundLabel(caption, labelName, bgMain));
        auto* panel = groupPanel(bgMain, panelName);
        panel->setFixedSize(219, height);
        auto* image = named(new QLabel(panel), imageName);
        column_->addWidget(panel);
        column_->addStretch();
        body->addLayout(column_, 0, column);
        return std::pair{panel, image};
    };
    std::tie(pnlStart, ImgStart) = thumbnail("pnlStart", "ImgStart", "lblStart",
                                             QStringLiteral("Zdjęcie początkowe"), 241, 1);
    std::tie(pnlPreview, imgPreview) = thumbnail("pnlPreview", "imgPreview", "lblPreview",
                                                 QStringLiteral("Podgląd po zmianach"), 240, 2);

    // Schemes and the closing buttons under the thumbnails.
    auto* bottom = new QGridLayout;
    cbSchema = named(new QComboBox(bgMain), "cbSchema");
    cbSchema->setEditable(false);
    bottom->addWidget(cbSchema, 0, 0, 1, 3);
    btnDeleteSchema = named(new QPushButton(QStringLiteral("Usuń schemat"), bgMain),
                            "btnDeleteSchema");
    btnAddSchema = named(new QPushButton(QStringLiteral("Dopisz/zmień\nschemat"), bgMain),
                         "btnAddSchema");
    btnSetSchema = named(new QPushButton(QStringLiteral("Zastosuj schemat"), bgMain),
                         "btnSetSchema");
    btnDefaultValues = named(new QPushButton(QStringLiteral("Wartości domyślne"), bgMain),
                             "btnDefaultValues");
    btnCancel = named(new QPushButton(QStringLiteral("  Anuluj"), bgMain), "btnCancel");
    btnApply = named(new QPushButton(QStringLiteral("Zastosuj\nzmiany"), bgMain), "btnApply");
    // No button is auto-default, so Enter in a slider box presses none of them.
    for (QPushButton* button : {btnDeleteSchema, btnAddSchema, btnSetSchema, btnDefaultValues,
                                btnCancel, btnApply})
        button->setAutoDefault(false);
    bottom->addWidget(btnSetSchema, 1, 0);
    bottom->addWidget(btnAddSchema, 1, 1);
    bottom->addWidget(btnDeleteSchema, 1, 2);
    bottom->addWidget(btnDefaultValues, 2, 0);
    bottom->addWidget(btnCancel, 2, 1);
    bottom->addWidget(btnApply, 2, 2);
    body->addLayout(bottom, 1, 1, 1, 2);

    // ColorSchemes works on the profile's file path directly.
    IniColorSchema = new TProfile(this);
    IniColorSchema->setObjectName(QStringLiteral("IniColorSchema"));
    IniColorSchema->setFileName(QStringLiteral("ColorCor.INI"));
    IniColorSchema->setSection(QStringLiteral("Szablony"));
    m_schemes = std::make_unique<ColorSchemes>(IniColorSchema->filePath());
    // AskTextPlain is the default asker; setAsker replaces it.
    m_commands = std::make_unique<ColorSchemeCommands>(
        *m_schemes, m_correction, *static_cast<SchemeListView*>(this), AskTextPlain);

    // The array is indexed by Box value, so box() and the handler index i both map straight back
    // to a Box.
    m_boxes[int(Box::RBrightness)] = sldrRBrightness;
    m_boxes[int(Box::GBrightness)] = sldrGBrightness;
    m_boxes[int(Box::BBrightness)] = sldrBBrightness;
    m_boxes[int(Box::RContrast)] = sldrRContrast;
    m_boxes[int(Box::GContrast)] = sldrGContrast;
    m_boxes[int(Box::BContrast)] = sldrBContrast;
    m_boxes[int(Box::RGamma)] = sldrRGamma;
    m_boxes[int(Box::GGamma)] = sldrGGamma;
    m_boxes[int(Box::BGamma)] = sldrBGamma;
    m_boxes[int(Box::RBalance)] = sldrRBalance;
    m_boxes[int(Box::GBalance)] = sldrGBalance;
    m_boxes[int(Box::BBalance)] = sldrBBalance;
    m_boxes[int(Box::Saturation)] = sldrSaturaton;
    // 13 is the number of Box values.
    for (int i = 0; i < 13; ++i) {
        connect(m_boxes[i], &QLineEdit::textChanged, this,
                guardedHandler(this, [this, i] { m_correction.BoxChanged(static_cast<Box>(i)); }));
    }
    // toggled also fires on setChecked from setLinked, not just on clicks.
    for (RgbLink l : {RgbLink::Brightness, RgbLink::Contrast, RgbLink::Gamma})
        connect(link(l), &QCheckBox::toggled, this, guardedHandler(this, [this, l](bool on) { linkToggled(l, on); }));

    connect(btnApply, &QPushButton::clicked, this, guardedSlot(this, [this] { btnApplyClick(); }));
    // Cancel leaves the caller's photo untouched.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDefaultValues, &QPushButton::clicked, this,
            guardedSlot(this, [this] { btnDefaultValuesClick(); }));
    connect(btnSetSchema, &QPushButton::clicked, this, guardedHandler(this, [this] { m_commands->ApplySchema(); }));
    connect(btnAddSchema, &QPushButton::clicked, this, guardedHandler(this, [this] { m_commands->AddSchema(); }));
    connect(btnDeleteSchema, &QPushButton::clicked, this, guardedHandler(this, [this] { m_commands->DeleteSchema(); }));

    // FormCreate.
    m_correction.ResetValues();
}

TfrmKorekcjaBarw::~TfrmKorekcjaBarw() = default;

// Only references to the schemes, correction and view are passed, so those keep their state when
// the command object is rebuilt.
void TfrmKorekcjaBarw::setAsker(ColorSchemeCommands::Asker asker)
{
    m_commands = std::make_unique<ColorSchemeCommands>(
        *m_schemes, m_correction, *static_cast<SchemeListView*>(this), std::move(asker));
}

QCheckBox* TfrmKorekcjaBarw::link(RgbLink l) const
{
    return l == RgbLink::Brightness ? chkRGBBrightness
           : l == RgbLink::Contrast ? chkRGBContrast
                                    : chkRGBGamma;
}

// Ticking disables G and B and paints them in the button colour; unticking restores them.
// LinkClicked then copies R into them.
void TfrmKorekcjaBarw::linkToggled(RgbLink l, bool on)
{
    const Box red = l == RgbLink::Brightness ? Box::RBrightness
                    : l == RgbLink::Contrast ? Box::RContrast
                                             : Box::RGamma;
    for (int i = 1; i <= 2; ++i) {
        // red+1 and red+2 rely on the Box order R, G, B.
        TSliderEdit* s = box(static_cast<Box>(static_cast<int>(red) + i));
        s->setEnabled(!on);
        QPalette p = s->palette();
        p.setColor(QPalette::Base, on ? palette().color(QPalette::Button)
                                      : palette().color(QPalette::Base));
        s->setPalette(p);
    }
    m_correction.LinkClicked(l);
}

QString TfrmKorekcjaBarw::boxText(Box b) const
{
    return box(b)->text();
}

void TfrmKorekcjaBarw::setBoxText(Box b, const QString& text)
{
    // An unchanged text is not set again, so it raises no textChanged and no BoxChanged.
    if (box(b)->text() != text)
        box(b)->setText(text);
}

bool TfrmKorekcjaBarw::linked(RgbLink l) const
{
    return link(l)->isChecked();
}

void TfrmKorekcjaBarw::setLinked(RgbLink l, bool on)
{
    link(l)->setChecked(on);
}

void TfrmKorekcjaBarw::showPreview(const QImage& preview)
{
    imgPreview->setPixmap(QPixmap::fromImage(preview));
}

QString TfrmKorekcjaBarw::selectedScheme() const
{
    // With nothing selected, the index is -1 and the result is empty.
    return cbSchema->currentIndex() < 0 ? QString() : cbSchema->currentText();
}

void TfrmKorekcjaBarw::setSchemes(const QStringList& names)
{
    cbSchema->clear();
    cbSchema->addItems(names);
    // After a reload, no scheme is selected.
    cbSchema->setCurrentIndex(-1);
}

void TfrmKorekcjaBarw::selectScheme(const QString& name)
{
    // An exact, case-sensitive match; when none is found, -1 clears the selection.
    cbSchema->setCurrentIndex(cbSchema->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

// Both labels get a thumbnail of the photo as it stands; only the start one becomes the source of
// the preview, and showPreview later replaces the preview label's picture.
void TfrmKorekcjaBarw::DrawThumbnail(QLabel* image)
{
    const QImage thumbnail = MakeThumbnail(m_photo);
    image->setFixedSize(thumbnail.size());
    image->move(CentredOffset(image->parentWidget()->size(), thumbnail.size()));
    image->setPixmap(QPixmap::fromImage(thumbnail));
    if (image == ImgStart)
        m_correction.SetStartPicture(thumbnail);
}

void TfrmKorekcjaBarw::FormShow()
{
    // The translation runs only when the language file opens.
    if (const LanguageFilePtr file = OpenLanguageFile(CurrentLanguageFileName()))
        TranslateForms({this}, file);
    // RefreshPreview comes last because it works from the start picture, which only
    // DrawThumbnail(ImgStart) sets.
    m_commands->LoadSchemaList();
    DrawThumbnail(ImgStart);
    DrawThumbnail(imgPreview);
    m_correction.RefreshPreview();
}

void TfrmKorekcjaBarw::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, e.g. a restore after minimising, so FormShow
    // runs only for a show() or exec().
    if (!event->spontaneous())
        FormShow();
}

void TfrmKorekcjaBarw::btnApplyClick()
{
    // Source and target are the same image; ApplyCorrection builds its copy before assigning. The
    // dialog is accepted either way.
    m_correction.ApplyCorrection(m_photo, m_photo);
    accept();
}

void TfrmKorekcjaBarw::btnDefaultValuesClick()
{
    // Brings back the zero values and gamma 1, rewriting every box and refreshing the preview.
    m_correction.ResetValues();
    WriteLanguageTemplate();
}

int ShowColorCorrection(QImage& photo, QWidget* owner)
{
    // A null or empty photo opens no dialog and counts as Rejected.
    if (photo.isNull() || photo.width() <= 0 || photo.height() <= 0)
        return QDialog::Rejected;
    // Without an owner, the active window is the parent; the stack-held dialog is freed when exec
    // returns.
    TfrmKorekcjaBarw dialog(photo, owner ? owner : QApplication::activeWindow());
    return dialog.exec();
}

}  // namespace vimago
