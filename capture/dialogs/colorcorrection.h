#pragma once
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace vimago {

// The working values of the colour correction, named like the scheme keys that store them.
struct ColorValues {
    int RBrightness = 0, GBrightness = 0, BBrightness = 0;
    int RContrast = 0, GContrast = 0, BContrast = 0;
    double RGamma = 1.0, GGamma = 1.0, BGamma = 1.0;
    int RBalance = 0, GBalance = 0, BBalance = 0;
    int Saturation = 0;

    bool operator==(const ColorValues&) const = default;
};

// The dialog's thirteen slider boxes and its three "RGB" boxes.
enum class Box {
    RBrightness, GBrightness, BBrightness,
    RContrast, GContrast, BContrast,
    RGamma, GGamma, BGamma,
    RBalance, GBalance, BBalance,
    Saturation,
};
enum class RgbLink { Brightness, Contrast, Gamma };

// A box's text as a number: every character but digits, "+", "-" and the decimal separator
// ("." or ",") is dropped first. Nothing when the rest does not convert.
std::optional<double> ReadBoxNumber(const QString& text);
// Rounded half to even and held within the 32-bit range.
int BoxInteger(double number);
// The shortest decimal text of a number, never in exponent form.
QString ShortestText(double number);

// The five passes of the bitmap routines on a 24-bit copy of the source, in their order:
// balance, brightness, gamma, contrast, saturation.
QImage CorrectedCopy(const QImage& source, const ColorValues& values);

// At most 200 pixels on the longer side, the shorter by integer division, at least 1.
QSize ThumbnailSize(QSize photo);
// The photo resampled over the whole thumbnail.
QImage MakeThumbnail(const QImage& photo);
// The offset of a control of `inner` size centred in a panel of `outer` size.
QPoint CentredOffset(QSize outer, QSize inner);

// What the correction logic needs of its window: the boxes, the "RGB" boxes and the preview.
class CorrectionView {
public:
    virtual ~CorrectionView() = default;
    virtual QString boxText(Box box) const = 0;
    // A changed text raises the box's change handler (ColorCorrection::BoxChanged).
    virtual void setBoxText(Box box, const QString& text) = 0;
    virtual bool linked(RgbLink link) const = 0;
    // Ticking runs the "RGB" box's own handler (LinkClicked), as a click would.
    virtual void setLinked(RgbLink link, bool on) = 0;
    virtual bool shown() const = 0;
    virtual void showPreview(const QImage& preview) = 0;
};

// Reading and writing the boxes, the change handlers and the preview of the dialog.
class ColorCorrection {
public:
    explicit ColorCorrection(CorrectionView& view) : m_view(view) {}

    const ColorValues& Values() const { return m_values; }
    bool Loading() const { return m_loading; }

    // The thumbnail the preview starts from.
    void SetStartPicture(const QImage& thumbnail) { m_start = thumbnail; }
    const QImage& StartPicture() const { return m_start; }

    void SlidersToValues();
    void ValuesToSliders(const ColorValues& values);
    void ResetValues() { ValuesToSliders(ColorValues()); }
    // The boxes' values applied to a copy of `source`, into `target` (the same picture may be
    // both). False, with nothing changed, while the boxes are being written.
    bool ApplyCorrection(const QImage& source, QImage& target);
    void RefreshPreview();

    void BoxChanged(Box box);
    void LinkClicked(RgbLink link);

private:
    double readGamma(Box box);
    int readInteger(Box box);
    bool trailingZero(Box box);
    void refreshWhenShown();

    CorrectionView& m_view;
    ColorValues m_values;
    QImage m_start;
    bool m_loading = false;
    bool m_refreshing = false;  // the boxes' own change handlers wait for the running refresh
};

// The named schemes of "ColorCor.INI": section "Szablony" names slots "1" to "99" ("0" when
// all are taken), and a section per slot holds its thirteen values.
class ColorSchemes {
public:
    static constexpr int kSlots = 99;

    explicit ColorSchemes(QString path) : m_path(std::move(path)) {}
    QString path() const { return m_path; }

    // The names of the used slots 1 to 99, sorted; nothing (and *error) when the file cannot
    // be read. A missing file has no schemes.
    std::optional<QStringList> Names(QString* error) const;
    // The first slot 1 to 99 of that exact name; 0 when none, -1 (and *error) on a read error.
    int FindSlot(const QString& name, QString* error) const;
    // All thirteen values of the slot, or nothing with *error naming the missing or
    // non-numeric entry. Nothing is taken before every value has been read.
    std::optional<ColorValues> ReadSchema(int slot, QString* error) const;

    struct Stored {
        int slot = -1;     // -1: nothing stored
        bool named = false;  // the name took a new slot
        bool full = false;   // a new name found no free slot: nothing stored, no error
    };
    // Under the last slot of that name, else the first free one; a new name with every slot
    // taken is refused, the file untouched. The name and the values are written together,
    // through one temporary file.
    Stored AddSchema(const QString& name, const ColorValues& values, QString* error);
    // Empties the name of the first slot of that name; its section stays. 0 when no slot
    // holds it, -1 on an error.
    int DeleteSchema(const QString& name, QString* error);

private:
    QString m_path;
};

}  // namespace vimago
