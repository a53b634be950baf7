/*
 * Turns the dialog's slider boxes into colour values and back, applies those values to a 24-bit
 * copy of a picture for the preview, and keeps named sets of the thirteen values in an INI file.
 * ColorCorrection reaches its window only through CorrectionView. The change handlers (BoxChanged,
 * LinkClicked) decide when to refresh, RefreshPreview reads the boxes through ApplyCorrection and
 * SlidersToValues, and ValuesToSliders writes them. Two flags are shared by all these methods:
 * m_loading stops any preview while the boxes are being written, and m_refreshing makes the change
 * handlers raised by the code's own writes return at once. ColorSchemes loads the whole file on
 * each call and saves it back after a change.
 */
#include "capture/dialogs/colorcorrection.h"

#include "common/profile.h"
#include "platform/inifile.h"
#include "platform/inttext.h"
#include "picture/bitmaps.h"

#include <QLocale>
#include <QPoint>
#include <algorithm>
#include <climits>
#include <cmath>

namespace vimago {
namespace {

// Section name of the slot-to-name table; AddSchema also passes it to validateEntry.
const QString kNames = QStringLiteral("Szablony");

// Pairs a box with the key that stores its value in a slot's section.
struct BoxKey {
    Box box;
    const char* key;
};

// The order the scheme keys are written in.
const BoxKey kKeys[] = {
    {Box::Saturation, "Saturation"},   {Box::RContrast, "RContrast"},
    {Box::GContrast, "GContrast"},     {Box::BContrast, "BContrast"},
    {Box::RBrightness, "RBrightness"}, {Box::GBrightness, "GBrightness"},
    {Box::BBrightness, "BBrightness"}, {Box::RBalance, "RBalance"},
    {Box::GBalance, "GBalance"},       {Box::BBalance, "BBalance"},
    {Box::RGamma, "RGamma"},           {Box::GGamma, "GGamma"},
    {Box::BGamma, "BGamma"},
};

// The gamma boxes are the only ones holding real numbers; this decides how a value is parsed and
// written.
bool isGamma(Box b)
{
    return b == Box::RGamma || b == Box::GGamma || b == Box::BGamma;
}

// Callers pass only gamma boxes; any other box yields the BGamma field.
double& realField(ColorValues& v, Box b)
{
    return b == Box::RGamma ? v.RGamma : b == Box::GGamma ? v.GGamma : v.BGamma;
}

// Gamma boxes are not integers; like Saturation, they fall to the default and yield the Saturation
// field.
int& intField(ColorValues& v, Box b)
{
    switch (b) {
    case Box::RBrightness: return v.RBrightness;
    case Box::GBrightness: return v.GBrightness;
    case Box::BBrightness: return v.BBrightness;
    case Box::RContrast: return v.RContrast;
    case Box::GContrast: return v.GContrast;
    case Box::BContrast: return v.BContrast;
    case Box::RBalance: return v.RBalance;
    case Box::GBalance: return v.GBalance;
    case Box::BBalance: return v.BBalance;
    default: return v.Saturation;
    }
}

// Decimal numbers in files are read with either separator; written with ".".
std::optional<double> parseReal(const QString& text)
{
    // Unlike ReadBoxNumber, nothing is filtered out: "1,5" reads as 1.5, but "1.5x" fails.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Infinity and NaN are refused as well as unconvertible text.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Slot 5 gives "5", which is used both as the key in the names section and as the section name
// holding that slot's values.
QString slotKey(int slot)
{
    return QString::number(slot);
}

// The slot names 1 to 99 as stored (empty for a free slot).
std::optional<QStringList> slotNames(const QString& path, QString* error)
{
    // A load failure shows as a non-empty failure text.
    QString failure;
    const IniDocument doc = IniDocument::load(path, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    // Exactly kSlots entries; index n-1 holds slot n, which FindSlot relies on when it adds 1.
    QStringList names;
    for (int n = 1; n <= ColorSchemes::kSlots; ++n)
        names << doc.value(kNames, slotKey(n)).value_or(QString());
    return names;
}

}  // namespace

// Example: "12 px" keeps "12" and gives 12; "1,25" becomes "1.25"; "abc" keeps nothing; "1.2.3"
// and a lone "-" fail to convert.
std::optional<double> ReadBoxNumber(const QString& text)
{
    QString kept;
    for (QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-'))
            kept += c;
        else if (c == QLatin1Char('.') || c == QLatin1Char(','))
            kept += QLatin1Char('.');
    }
    if (kept.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(kept, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Clamping comes first, so the conversions cannot overflow: 1e12 ends as INT_MAX. Callers only
// pass finite values.
int BoxInteger(double number)
{
    const long long v = RoundHalfEven(static_cast<long double>(
        std::clamp(number, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX))));
    return static_cast<int>(v);
}

// Fixed notation with the fewest digits: 1.0 gives "1", 0.25 gives "0.25".
QString ShortestText(double number)
{
    return QLocale::c().toString(number, 'f', QLocale::FloatingPointShortest);
}

QImage CorrectedCopy(const QImage& source, const ColorValues& v)
{
    // Every pass works on 24-bit pixels; a source that cannot be converted gives a null copy,
    // which is returned untouched.
    QImage copy = source.convertToFormat(QImage::Format_BGR888);
    if (copy.isNull())
        return copy;
    // The passes do not commute, so this order fixes the result.
    ApplyColorBalance(copy, v.RBalance, v.GBalance, v.BBalance);
    ApplyBrightness(copy, v.RBrightness, v.GBrightness, v.BBrightness);
    ApplyGamma(copy, v.RGamma, v.GGamma, v.BGamma);
    ApplyContrast(copy, v.RContrast, v.GContrast, v.BContrast);
    ApplySaturation(copy, v.Saturation);
    return copy;
}

// Examples: 4000×3000 gives 200×150; 1000×3000 gives 66×200 (66.67 truncated); 1×1000 gives 1×200;
// a square gives 200×200. The products are taken in long long, so a large width times 200 cannot
// overflow.
QSize ThumbnailSize(QSize photo)
{
    const int w = photo.width(), h = photo.height();
    if (w <= 0 || h <= 0)
        return {};
    // A sliver of a photo still gets a thumbnail of one pixel across.
    if (w < h)
        return {std::max(1, static_cast<int>(static_cast<long long>(w) * 200 / h)), 200};
    return {200, std::max(1, static_cast<int>(static_cast<long long>(h) * 200 / w))};
}

QImage MakeThumbnail(const QImage& photo)
{
    const QSize size = ThumbnailSize(photo.size());
    // A photo with no pixels gives a null thumbnail.
    if (size.isEmpty())
        return {};
    QImage thumbnail(size, QImage::Format_BGR888);
    ResampleBilinear(photo.convertToFormat(QImage::Format_BGR888), thumbnail);
    return thumbnail;
}

// Example: a 200×150 thumbnail in a 219×241 panel sits at (9,45). An inner size larger than the
// outer one gives a negative offset, e.g. -3/2 = -1.
QPoint CentredOffset(QSize outer, QSize inner)
{
    // Division truncates toward zero, as the offsets are defined.
    return {(outer.width() - inner.width()) / 2, (outer.height() - inner.height()) / 2};
}

// ---------------------------------------------------------------------------------------------

double ColorCorrection::readGamma(Box box)
{
    // An unreadable text is replaced by "1" and read again. The write raises BoxChanged, which
    // returns at once because SlidersToValues has set m_refreshing. A typed "0" or "-2" gives
    // 0.05.
    std::optional<double> v = ReadBoxNumber(m_view.boxText(box));
    if (!v) {
        m_view.setBoxText(box, QStringLiteral("1"));
        v = ReadBoxNumber(m_view.boxText(box));
    }
    // The routines need a positive gamma; the box keeps what was typed.
    return std::max(v.value_or(1.0), 0.05);
}

// Same as readGamma, with "0" as the replacement.
int ColorCorrection::readInteger(Box box)
{
    std::optional<double> v = ReadBoxNumber(m_view.boxText(box));
    if (!v) {
        m_view.setBoxText(box, QStringLiteral("0"));
        v = ReadBoxNumber(m_view.boxText(box));
    }
    return BoxInteger(v.value_or(0));
}

void ColorCorrection::SlidersToValues()
{
    // The previous flag is restored instead of cleared, so when RefreshPreview calls this, its own
    // guard still holds afterwards.
    const bool wasRefreshing = m_refreshing;
    m_refreshing = true;
    ColorValues v;
    v.RGamma = readGamma(Box::RGamma);
    v.GGamma = readGamma(Box::GGamma);
    v.BGamma = readGamma(Box::BGamma);

    // With the link ticked, R's rounded value is written into G and B before they are read, so all
    // three come out equal. For example, R "12.7" puts "13" into G and B, while R keeps its text.
    const auto linkedTriple = [&](RgbLink link, Box r, Box g, Box b) {
        intField(v, r) = readInteger(r);
        if (m_view.linked(link)) {
            m_view.setBoxText(g, QString::number(intField(v, r)));
            m_view.setBoxText(b, QString::number(intField(v, r)));
        }
        intField(v, g) = readInteger(g);
        intField(v, b) = readInteger(b);
    };
    linkedTriple(RgbLink::Contrast, Box::RContrast, Box::GContrast, Box::BContrast);
    linkedTriple(RgbLink::Brightness, Box::RBrightness, Box::GBrightness, Box::BBrightness);

    v.RBalance = readInteger(Box::RBalance);
    v.GBalance = readInteger(Box::GBalance);
    v.BBalance = readInteger(Box::BBalance);
    v.Saturation = readInteger(Box::Saturation);
    // The stored values change only once all thirteen have been read.
    m_values = v;
    m_refreshing = wasRefreshing;
}

void ColorCorrection::ValuesToSliders(const ColorValues& values)
{
    // m_loading turns away the refreshes that each box write would raise through BoxChanged; the
    // single refresh happens at the end.
    m_values = values;
    m_loading = true;
    const auto triple = [&](RgbLink link, Box r, Box g, Box b, auto field) {
        m_view.setBoxText(r, field(r));
        m_view.setBoxText(g, field(g));
        m_view.setBoxText(b, field(b));
        // Ticking runs LinkClicked, which copies R into G and B; since the three already match,
        // that copy changes nothing. Unticking makes LinkClicked return at once.
        m_view.setLinked(link, field(r) == field(g) && field(g) == field(b));
    };
    // A copy is needed because intField and realField take a non-const reference.
    ColorValues v = values;
    const auto integer = [&](Box b) { return QString::number(intField(v, b)); };
    const auto real = [&](Box b) { return ShortestText(realField(v, b)); };
    triple(RgbLink::Brightness, Box::RBrightness, Box::GBrightness, Box::BBrightness, integer);
    triple(RgbLink::Contrast, Box::RContrast, Box::GContrast, Box::BContrast, integer);
    triple(RgbLink::Gamma, Box::RGamma, Box::GGamma, Box::BGamma, real);
    for (Box b : {Box::RBalance, Box::GBalance, Box::BBalance, Box::Saturation})
        m_view.setBoxText(b, integer(b));
    m_loading = false;
    RefreshPreview();
}

bool ColorCorrection::ApplyCorrection(const QImage& source, QImage& target)
{
    // Refused while the boxes are being written. Otherwise the boxes are read again, which may
    // rewrite unreadable ones. target may be source because CorrectedCopy builds a new image
    // before the assignment.
    if (m_loading)
        return false;
    SlidersToValues();
    target = CorrectedCopy(source, m_values);
    return true;
}

void ColorCorrection::RefreshPreview()
{
    // Also stops re-entry: box writes inside SlidersToValues raise BoxChanged, which could
    // otherwise call back into this method.
    if (m_loading || m_refreshing)
        return;
    m_refreshing = true;
    QImage preview;
    const bool done = ApplyCorrection(m_start, preview);
    m_refreshing = false;
    if (done)
        m_view.showPreview(preview);
}

// A hidden window gets no preview work.
void ColorCorrection::refreshWhenShown()
{
    if (m_view.shown())
        RefreshPreview();
}

// When the number's shortest text has exactly three characters, as 1.5 does, the box is set to
// that text plus "0" ("1.50") and true is returned. The write raises BoxChanged again, and that
// second call finds "1.50" and returns false.
bool ColorCorrection::trailingZero(Box box)
{
    const std::optional<double> v = ReadBoxNumber(m_view.boxText(box));
    if (!v)
        return false;
    const QString shortest = ShortestText(*v);
    if (shortest.size() != 3 || m_view.boxText(box) == shortest + QLatin1Char('0'))
        return false;
    m_view.setBoxText(box, shortest + QLatin1Char('0'));
    return true;
}

void ColorCorrection::BoxChanged(Box box)
{
    // The flag is set while this code writes boxes itself, so those writes start nothing here.
    if (m_refreshing)
        return;
    const QString text = m_view.boxText(box);
    // Leaves out the passing states of typing: an empty box and a lone minus sign do not refresh.
    const bool number = !text.isEmpty() && text != QLatin1String("-");
    switch (box) {
    case Box::RBrightness:
    case Box::RContrast:
    case Box::RBalance:
    case Box::GBalance:
    case Box::BBalance:
        if (number)
            refreshWhenShown();
        return;
    // While linked, G and B mirror R, so the refresh that follows R's change covers them.
    case Box::GBrightness:
    case Box::BBrightness:
        if (number && !m_view.linked(RgbLink::Brightness))
            refreshWhenShown();
        return;
    case Box::GContrast:
    case Box::BContrast:
        if (number && !m_view.linked(RgbLink::Contrast))
            refreshWhenShown();
        return;
    case Box::RGamma:
        if (text.isEmpty())
            return;
        // The new text runs this handler again, which does the rest.
        if (trailingZero(box))
            return;
        // The copies reach the G and B handlers, which return at once because the link is ticked.
        if (m_view.linked(RgbLink::Gamma)) {
            m_view.setBoxText(Box::GGamma, m_view.boxText(Box::RGamma));
            m_view.setBoxText(Box::BGamma, m_view.boxText(Box::RGamma));
        }
        refreshWhenShown();
        return;
    case Box::GGamma:
    case Box::BGamma:
        // A linked G or B box only follows R.
        if (text.isEmpty() || m_view.linked(RgbLink::Gamma))
            return;
        if (!trailingZero(box))
            refreshWhenShown();
        return;
    // Unlike the other boxes, an empty or "-" text refreshes too; the read then writes "0" into
    // the box.
    case Box::Saturation:
        refreshWhenShown();
        return;
    }
}

void ColorCorrection::LinkClicked(RgbLink link)
{
    // Unticking changes no box.
    if (!m_view.linked(link))
        return;
    const Box r = link == RgbLink::Brightness ? Box::RBrightness
                  : link == RgbLink::Contrast ? Box::RContrast
                                              : Box::RGamma;
    // Relies on the Box enum listing R, G and B next to each other.
    const Box g = static_cast<Box>(static_cast<int>(r) + 1);
    const Box b = static_cast<Box>(static_cast<int>(r) + 2);
    const std::optional<double> red = ReadBoxNumber(m_view.boxText(r));
    QString text;
    if (link == RgbLink::Gamma)
        text = red ? ShortestText(*red) : m_view.boxText(r);
    else
        text = QString::number(BoxInteger(red.value_or(0)));
    const bool wasRefreshing = m_refreshing;
    // Keeps the G and B writes from starting refreshes of their own.
    m_refreshing = true;
    m_view.setBoxText(g, text);
    m_view.setBoxText(b, text);
    m_refreshing = wasRefreshing;
    // Only the gamma link refreshes the preview here.
    if (link == RgbLink::Gamma)
        refreshWhenShown();
}

// ---------------------------------------------------------------------------------------------

std::optional<QStringList> ColorSchemes::Names(QString* error) const
{
    std::optional<QStringList> names = slotNames(m_path, error);
    if (!names)
        return std::nullopt;
    // Free slots drop out. The sort is stable, so names differing only in case keep their slot
    // order; duplicates stay in the list.
    names->removeAll(QString());
    std::stable_sort(names->begin(), names->end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

int ColorSchemes::FindSlot(const QString& name, QString* error) const
{
    const std::optional<QStringList> names = slotNames(m_path, error);
    if (!names)
        return -1;
    // A missing name gives indexOf -1, hence 0; index 0 is slot 1. An empty name matches the first
    // free slot.
    return static_cast<int>(names->indexOf(name)) + 1;
}

std::optional<ColorValues> ColorSchemes::ReadSchema(int slot, QString* error) const
{
    QString failure;
    const IniDocument doc = IniDocument::load(m_path, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return std::nullopt;
    }
    const QString section = slotKey(slot);
    ColorValues v;
    // Keys are read in kKeys order, and the first missing or bad one ends the read, e.g. with the
    // error "[3] RGamma=abc".
    for (const BoxKey& k : kKeys) {
        const QString key = QLatin1String(k.key);
        const std::optional<QString> text = doc.value(section, key);
        bool ok = false;
        if (text && isGamma(k.box)) {
            const std::optional<double> real = parseReal(*text);
            ok = real.has_value();
            if (ok)
                realField(v, k.box) = *real;
        } else if (text) {
            // Integers take no decimal comma; only surrounding spaces are trimmed.
            const std::optional<int> integer = parseInt32(text->trimmed());
            ok = integer.has_value();
            if (ok)
                intField(v, k.box) = *integer;
        }
        if (!ok) {
            if (error) {
                *error = text ? QStringLiteral("[%1] %2=%3").arg(section, key, *text)
                              : QStringLiteral("[%1] %2").arg(section, key);
            }
            return std::nullopt;
        }
    }
    return v;
}

ColorSchemes::Stored ColorSchemes::AddSchema(const QString& name, const ColorValues& values,
                                             QString* error)
{
    QString failure;
    IniDocument doc = IniDocument::load(m_path, &failure);
    if (failure.isEmpty())
        failure = validateEntry(kNames, QStringLiteral("1"), name);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return {};
    }
    int slot = 0, firstFree = 0;
    // Names compare case-sensitively. A later equal name overwrites slot, so the last match wins;
    // firstFree keeps only the first empty slot.
    for (int n = 1; n <= kSlots; ++n) {
        const QString held = doc.value(kNames, slotKey(n)).value_or(QString());
        if (held == name)
            slot = n;
        else if (held.isEmpty() && firstFree == 0)
            firstFree = n;
    }
    Stored stored;
    stored.named = slot == 0;
    if (stored.named && firstFree == 0) {
        // Slot 0 is no scheme: one stored there would never be listed and the next new
        // name would overwrite it.
        stored.full = true;
        return stored;
    }
    // An existing name keeps its slot, and only its values are rewritten.
    if (stored.named) {
        slot = firstFree;
        doc.setValue(kNames, slotKey(slot), name);
    }
    stored.slot = slot;
    ColorValues v = values;
    // All thirteen keys are written in kKeys order; gamma values are written as their shortest
    // text.
    for (const BoxKey& k : kKeys) {
        doc.setValue(slotKey(slot), QLatin1String(k.key),
                     isGamma(k.box) ? ShortestText(realField(v, k.box))
                                    : QString::number(intField(v, k.box)));
    }
    // On a save failure the default Stored (slot -1) is returned, with the error set by save.
    if (!doc.save(m_path, error))
        return {};
    return stored;
}

int ColorSchemes::DeleteSchema(const QString& name, QString* error)
{
    QString failure;
    IniDocument doc = IniDocument::load(m_path, &failure);
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        return -1;
    }
    // Only the first slot with the name is emptied; later duplicates stay.
    for (int n = 1; n <= kSlots; ++n) {
        if (doc.value(kNames, slotKey(n)).value_or(QString()) != name)
            continue;
        doc.setValue(kNames, slotKey(n), QString());
        return doc.save(m_path, error) ? n : -1;
    }
    // No slot held the name; the file is not saved.
    return 0;
}

}  // namespace vimago
