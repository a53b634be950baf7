/*
 * Reads a report template, an INI document with a [Page] section and sections Object1, Object2 and
 * onward, into page geometry and a list of memo, picture and line objects. Each value is checked,
 * and EFOpenError is thrown with the file, section, key and value of the first bad one. Prepare
 * turns that list into a single page of a cleared TReport. Memo text and picture paths have their
 * [name] variables filled by ExpandReportVariables, pictures are read with LoadPictureFile, and
 * millimetre positions become report units.
 */
#include "capture/dialogs/reporttemplate.h"

#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <QFileInfo>
#include <QImageReader>
#include <cmath>

namespace vimago {
namespace {

constexpr std::uint8_t kMillimetres = 1;
// Sections are read from Object1 up to Object1000 and the first missing number ends the list, so
// objects after a gap are ignored.
constexpr int kMaxObjects = 1000;

// Keeps references to the document and path, so it lives only inside Load while both exist.
class Reader {
public:
    Reader(const IniDocument& doc, const QString& path) : m_doc(doc), m_path(path) {}

    QString text(const QString& section, const char* key, const QString& fallback) const
    {
        return m_doc.value(section, QLatin1String(key)).value_or(fallback);
    }

    double number(const QString& section, const char* key, double fallback, double low,
                  double high) const
    {
        const auto raw = m_doc.value(section, QLatin1String(key));
        // A missing or blank key gives the fallback without the range check.
        if (!raw || raw->trimmed().isEmpty())
            return fallback;
        QString t = raw->trimmed();
        // A comma is taken as the decimal mark, so "2,5" reads as 2.5; both range ends are
        // allowed.
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < low || v > high)
            fail(section, key, *raw);
        return v;
    }

    int integer(const QString& section, const char* key, int fallback, int low, int high) const
    {
        const double v = number(section, key, fallback, low, high);
        // A whole number written with a fraction part is accepted: "3.0" gives 3, but "3.5" fails.
        if (v != std::floor(v))
            fail(section, key, m_doc.value(section, QLatin1String(key)).value_or(QString()));
        return int(v);
    }

    bool flag(const QString& section, const char* key, bool fallback) const
    {
        // Only 0 or 1 is accepted; 2 fails rather than counting as true.
        return integer(section, key, fallback ? 1 : 0, 0, 1) == 1;
    }

    TColor color(const QString& section, const char* key, TColor fallback) const
    {
        const auto raw = m_doc.value(section, QLatin1String(key));
        if (!raw || raw->trimmed().isEmpty())
            return fallback;
        QString t = raw->trimmed();
        // The 0x prefix is optional and the digits are hexadecimal, so "0xFF0000" and "ff0000"
        // give the same value, at most 0xFFFFFF.
        if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            t = t.mid(2);
        bool ok = false;
        const uint v = t.toUInt(&ok, 16);
        if (!ok || v > 0xFFFFFF)
            fail(section, key, *raw);
        return v;
    }

    [[noreturn]] void fail(const QString& section, const char* key, const QString& value) const
    {
        throw EFOpenError(QStringLiteral("Report template \"%1\": [%2] %3=%4 is not valid")
                              .arg(m_path, section, QLatin1String(key), value));
    }

private:
    const IniDocument& m_doc;
    const QString& m_path;
};

}  // namespace

// The text is kept both as a QString and as the std::runtime_error message.
EFOpenError::EFOpenError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QImage LoadPictureFile(const QString& path)
{
    // A missing path or a folder gets its own message before the reader is asked; a decoding
    // failure reports the reader's reason.
    if (!QFileInfo(path).isFile())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". No such file.").arg(path));
    QImageReader reader(path);
    QImage picture = reader.read();
    if (picture.isNull()) {
        throw EFOpenError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, reader.errorString()));
    }
    return picture;
}

QString ExpandReportVariables(const QString& text,
                              const std::function<QString(const QString&)>& value)
{
    QString out;
    int from = 0;
    // Text between a '[' and the next ']' is replaced by the value of that name, and the rest is
    // copied: "Hi [Name]!" with Name giving Ann becomes "Hi Ann!". An unclosed '[' and all text
    // after it are copied as written, and "[a[b]" asks for the name "a[b".
    while (from < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), from);
        const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) {
            out += text.mid(from);
            break;
        }
        out += text.mid(from, open - from);
        out += value(text.mid(open + 1, close - open - 1));
        from = close + 1;
    }
    return out;
}

TReportTemplate TReportTemplate::Load(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". No such file.").arg(path));
    QString error;
    const IniDocument doc = IniDocument::load(path, &error);
    if (!error.isEmpty())
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, error));
    if (!doc.hasSection(QStringLiteral("Page")))
        throw EFOpenError(QStringLiteral("Report template \"%1\" has no [Page]").arg(path));

    const Reader r(doc, path);
    TReportTemplate t;
    t.m_path = path;
    const QString page = QStringLiteral("Page");
    // Missing keys give paper size 256, a 1000 by 1500 page and orientation 0.
    t.m_paperSize = r.integer(page, "PaperSize", 256, 0, 0x7FFF);
    t.m_width = r.integer(page, "Width", 1000, 1, 100000);
    t.m_height = r.integer(page, "Height", 1500, 1, 100000);
    t.m_orientation = r.integer(page, "Orientation", 0, 0, 1);

    for (int n = 1; n <= kMaxObjects; ++n) {
        const QString s = QStringLiteral("Object%1").arg(n);
        if (!doc.hasSection(s))
            break;
        Object o;
        const QString kind = r.text(s, "Kind", QString()).trimmed();
        // The kind is trimmed and compared without case; an empty or unknown kind fails.
        if (kind.compare(QLatin1String("Memo"), Qt::CaseInsensitive) == 0)
            o.kind = TReportObjectKind::Memo;
        else if (kind.compare(QLatin1String("Picture"), Qt::CaseInsensitive) == 0)
            o.kind = TReportObjectKind::Picture;
        else if (kind.compare(QLatin1String("Line"), Qt::CaseInsensitive) == 0)
            o.kind = TReportObjectKind::Line;
        else
            r.fail(s, "Kind", kind);
        // Lines run from (Left, Top) by Width and Height, which may be negative.
        const double low = o.kind == TReportObjectKind::Line ? -10000 : 0;
        o.left = r.number(s, "Left", 0, 0, 10000);
        o.top = r.number(s, "Top", 0, 0, 10000);
        o.width = r.number(s, "Width", 0, low, 10000);
        o.height = r.number(s, "Height", 0, low, 10000);
        // Upper-cased so the frame letters L, T, R and B may be written in either case; other
        // letters are kept but never read.
        o.frameSides = r.text(s, "Frame", QString()).toUpper();
        o.frameWidth = r.number(s, "FrameWidth", 0.2, 0, 100);
        o.frameColor = r.color(s, "FrameColor", 0);
        if (o.kind == TReportObjectKind::Memo) {
            // Prepare later splits this text into lines at each CR LF pair.
            o.text = DecodeLineBreaks(r.text(s, "Text", QString()));
            o.fontName = r.text(s, "FontName", o.fontName);
            o.fontSize = r.number(s, "FontSize", 10, 1, 500);
            o.fontColor = r.color(s, "FontColor", 0);
        } else if (o.kind == TReportObjectKind::Picture) {
            o.text = r.text(s, "Picture", QString()).trimmed();
            o.stretched = r.flag(s, "Stretched", true);
            o.keepRatio = r.flag(s, "KeepRatio", true);
            o.centered = r.flag(s, "Centered", false);
        }
        t.m_objects.push_back(o);
    }
    return t;
}

void TReportTemplate::Prepare(TReport& report, const ReportValueHandler& values) const
{
    report.Clear();
    // The handler may fill the value; a Title left empty, with its name in any case, falls back to
    // the report's own Title.
    const auto variable = [&](const QString& name) {
        QString value;
        if (values)
            values(name, value);
        if (value.isEmpty() && name.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
            value = report.Title;
        return value;
    };

    auto page = std::make_unique<TReportPage>();
    page->ChangePaper(m_paperSize, m_width, m_height, m_orientation);
    for (const Object& o : m_objects) {
        TReportView* view = nullptr;
        switch (o.kind) {
        case TReportObjectKind::Memo: {
            auto& memo = page->Add<TReportMemo>();
            memo.Lines = ExpandReportVariables(o.text, variable).split(QStringLiteral("\r\n"));
            memo.FontName = o.fontName;
            memo.FontSize = o.fontSize;
            memo.FontColor = o.fontColor;
            view = &memo;
            break;
        }
        case TReportObjectKind::Picture: {
            auto& picture = page->Add<TReportPicture>();
            // The path is expanded before it is resolved against the program folder; a picture
            // that cannot be read throws out of Prepare after the report was cleared, and this
            // page is never added.
            picture.Picture =
                LoadPictureFile(resolveInProgramFolder(ExpandReportVariables(o.text, variable)));
            picture.Stretched = o.stretched;
            picture.KeepRatio = o.keepRatio;
            picture.Centered = o.centered;
            view = &picture;
            break;
        }
        case TReportObjectKind::Line:
            view = &page->Add<TReportLine>();
            // A line is drawn through its frame, so all sides are switched on and the Frame key is
            // not applied to it below.
            view->Frame.SetAll(true);
            break;
        }
        view->SetBounds(MmToReportUnits(kMillimetres, o.left), MmToReportUnits(kMillimetres, o.top),
                        MmToReportUnits(kMillimetres, o.width),
                        MmToReportUnits(kMillimetres, o.height));
        if (o.kind != TReportObjectKind::Line) {
            view->Frame.Left = o.frameSides.contains(QLatin1Char('L'));
            view->Frame.Top = o.frameSides.contains(QLatin1Char('T'));
            view->Frame.Right = o.frameSides.contains(QLatin1Char('R'));
            view->Frame.Bottom = o.frameSides.contains(QLatin1Char('B'));
        }
        // FrameWidth is in millimetres: the default 0.2 becomes 0.2 times kReportUnitsPerMm.
        view->Frame.Width = o.frameWidth * kReportUnitsPerMm;
        view->Frame.Color = o.frameColor;
    }
    report.Pages.push_back(std::move(page));
}

}  // namespace vimago
