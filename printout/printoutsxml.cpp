// Reading, listing and upgrading the printouts XML file.
#include "platform/inttext.h"
#include "platform/messages.h"
#include "printout/photocanvas.h"
#include "printout/printouttexts.h"
#include "printout/xmlfile.h"
#include "printout/xmleventparser.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>

namespace vimago {

namespace {

// The listing pass leaves out printouts with exactly this name; the loading pass treats it like
// any other name.
const QString kDefaultTemplate = QStringLiteral("Defa1.0.000");

// Reads a whole number from the trimmed text; text that parseInt32 rejects throws PrintoutError
// with EConvertError's message, so one bad value stops the whole load.
int toWhole(const QString& text)
{
    if (const std::optional<int> v = parseInt32(text.trimmed()))
        return *v;
    throw PrintoutError(EConvertError(text).what());
}

// Files carry the separator of the machine that wrote them; both are accepted.
double toDecimal(const QString& text)
{
    QString t = text.trimmed();
    // The comma becomes a point and the C locale parses, so "12,5" and "12.5" both give 12.5; a
    // text with both marks, such as "1.234,5", turns into "1.234.5" and is rejected.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Text that parses but is not finite is refused as well; the message quotes the original,
    // untrimmed text.
    if (!ok || !std::isfinite(v))
        throw PrintoutError(printoutCheckText(PrintoutCheck::NotADecimal).arg(text).toStdString());
    return v;
}

QByteArray utf8(const QString& s)
{
    return s.toUtf8();
}

// In document order, without recursion: the depth of a file costs no stack.
std::vector<pugi::xml_node> elementsNamed(pugi::xml_document& doc, const char* name)
{
    std::vector<pugi::xml_node> out;
    pugi::xml_node node = doc.first_child();
    while (node) {
        const bool element = node.type() == pugi::node_element;
        if (element && std::strcmp(node.name(), name) == 0)
            out.push_back(node);
        // Only elements with children are entered; otherwise the walk climbs until an ancestor has
        // a next sibling. The document node has neither sibling nor parent, so the climb ends on a
        // null node and the loop stops.
        if (element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    return out;
}

// A property element with its attributes in the order the format keeps: Desc, Value, Type.
void insertProperty(pugi::xml_node before, const char* name, const QString& desc,
                    const char* value)
{
    // The new element becomes a sibling placed before `before`, under the same parent. For an
    // ObjectCanvas, two calls leave height, then width, then the canvas.
    pugi::xml_node parent = before.parent();
    // Only direct children of that parent are searched.
    if (parent.child(name))
        return;  // already there: a second copy would override the operator's value
    pugi::xml_node e = parent.insert_child_before(name, before);
    e.append_attribute("Desc").set_value(utf8(desc).constData());
    e.append_attribute("Value").set_value(value);
    e.append_attribute("Type").set_value("Int");
}

void setVersion(pugi::xml_document& doc, const char* version)
{
    // Every matching root element gets the version; the attribute is added where it is missing.
    for (pugi::xml_node root : elementsNamed(doc, "VimagoPrint")) {
        pugi::xml_attribute a = root.attribute("version");
        if (!a)
            a = root.append_attribute("version");
        a.set_value(version);
    }
}

}  // namespace

// Each pass starts with no error and no pending Value. An injected Parser takes precedence over
// the engine's own one, and empty text means the file at XmlFileName is read. On failure the
// parser's errors are joined, one per line, into XmlError.
bool TPhotoCanvas::parse(const QString& xmlText)
{
    XmlError.clear();
    CurrentValue.clear();
    TXmlEventParser* parser = Parser ? Parser : m_ownParser.get();
    const bool ok = xmlText.isEmpty() ? parser->ParseFile(XmlFileName) : parser->ParseText(xmlText);
    if (!ok)
        XmlError = parser->Errors.join(QLatin1Char('\n'));
    return ok;
}

// Mode 0 gathers names into a fresh PrintoutNames. The result is 0 even when parsing fails, so
// callers must look at XmlError.
int TPhotoCanvas::ListPrintouts(const QString& xmlText)
{
    InSelectedPrintout = false;
    ParseMode = 0;
    PrintoutNames.clear();
    parse(xmlText);
    return 0;
}

// Mode 1 applies the values of the printout named PrintoutName. The result is 0 whether or not
// parsing succeeded.
int TPhotoCanvas::LoadPrintout(const QString& xmlText)
{
    InSelectedPrintout = false;
    ParseMode = 1;
    parse(xmlText);
    return 0;
}

void TPhotoCanvas::ParserAttribute(const QString& name, const QString& value, bool /*specified*/)
{
    if (name == QLatin1String("version")) {
        // Any version attribute overwrites the field, so the last one reported wins.
        XmlVersion = value;
    } else if (name == QLatin1String("PrintoutName")) {
        // In mode 1 every PrintoutName attribute opens or closes the selection. Each printout
        // carrying the wanted name is applied in turn, and the later one overrides.
        if (ParseMode == 1)
            InSelectedPrintout = value == PrintoutName;
        else if (ParseMode == 0 && value != kDefaultTemplate)
            PrintoutNames << value;
    } else if (name == QLatin1String("Value") && InSelectedPrintout) {
        // A Value is kept only inside the selected printout, and it waits in CurrentValue until
        // the next element start takes it.
        CurrentValue = value;
    }
}

void TPhotoCanvas::ParserStartElement(const QString& name)
{
    if (!InSelectedPrintout)
        return;
    // The value is taken and cleared before use, so it is applied once at most; an element without
    // a Value changes nothing.
    const QString value = CurrentValue;
    CurrentValue.clear();
    if (value.isEmpty())
        return;
    applyValue(name, value);
    // For the single-photo output the fixed layout is reapplied after every value once pixel sizes
    // are known. Page, margin and grid values read later from the template are overwritten again.
    if (PrintDest == kExifOutputKind)
        applyPhotoOnlyLayout();
}

void TPhotoCanvas::ParserEndElement(const QString& name)
{
    // Closing the Printout element ends the selection, so values of the printouts that follow are
    // ignored.
    if (InSelectedPrintout && name == QLatin1String("Printout"))
        InSelectedPrintout = false;
}

void TPhotoCanvas::applyValue(const QString& element, const QString& value)
{
    TPhotoGroup& g = *Group;
    const auto is = [&](const char* n) { return element == QLatin1String(n); };
    // Order matters here: PrintDPI and the pixel sizes are read according to the PrintDest already
    // seen, so they depend on PrintDest coming earlier in the printout.
    if (is("PrintDest")) {
        PrintDestText = value;
        PrintDest = std::uint8_t(printDestFromText(value));
    } else if (is("PrintDPI")) {
        // The DPI keeps 300 for printer output (kind 0) and for text that parseInt32 rejects;
        // unlike the other numbers, a bad DPI does not throw.
        PrintDPI = 300;
        if (PrintDest != 0) {
            if (const std::optional<int> v = parseInt32(value.trimmed()))
                PrintDPI = *v;
        }
    } else if (is("PhotoHeightPix")) {
        // Pixel sizes count only for the single-photo output; otherwise they are skipped unread.
        if (PrintDest == kExifOutputKind)
            PhotoHeightPix = toWhole(value);
    } else if (is("PhotoWidthPix")) {
        if (PrintDest == kExifOutputKind)
            PhotoWidthPix = toWhole(value);
    } else if (is("Width")) {
        PageWidth = toDecimal(value);
    } else if (is("Height")) {
        PageHeight = toDecimal(value);
    } else if (is("Margin")) {
        Margin = toDecimal(value);
    } else if (is("PhotoBackgrFrom")) {
        // Only the low byte is kept and copied into all three channels, so 250 gives 0xFAFAFA.
        g.BackgroundFrom = TColor(toWhole(value) & 255) * 0x010101u;
    } else if (is("PhotoBackgrTo")) {
        g.BackgroundTo = TColor(toWhole(value) & 255) * 0x010101u;
    } else if (is("PhotoWidth")) {
        g.PhotoWidth = toDecimal(value);
    } else if (is("PhotoHeight")) {
        g.PhotoHeight = toDecimal(value);
    } else if (is("PhotoRotation")) {
        g.Rotation = std::uint8_t(rotationFromText(value));
    } else if (is("PhotoXGap")) {
        g.XGap = toDecimal(value);
    } else if (is("PhotoYGap")) {
        g.YGap = toDecimal(value);
    } else if (is("PhotoCols")) {
        g.Cols = toWhole(value);
    } else if (is("PhotoRows")) {
        g.Rows = toWhole(value);
    } else if (is("PhotoMarkers")) {
        // The option is on unless the text equals the "don't show" text of some edition.
        g.Markers = !isDontShowText(value);
    } else if (is("PhotoFrames")) {
        g.Frames = !isDontShowText(value);
    } else if (is("PhotoPattern")) {
        PatternFile = value;
    }
}

// The single-photo output: a page twice the photo with one copy, for the preview and the
// proportion. Without pixel sizes the layout is left alone (the render then refuses).
void TPhotoCanvas::applyPhotoOnlyLayout()
{
    // Example: 480 x 615 pixels with no rotation gives a page of 96 x 123 and a photo of 48 x
    // 61.5. A non-zero rotation swaps the page to 123 x 96, while the photo keeps its sizes.
    if (PhotoWidthPix <= 0 || PhotoHeightPix <= 0)
        return;
    TPhotoGroup& g = *Group;
    if (g.Rotation == 0) {
        PageWidth = PhotoWidthPix / 5.0;
        PageHeight = PhotoHeightPix / 5.0;
    } else {
        PageWidth = PhotoHeightPix / 5.0;
        PageHeight = PhotoWidthPix / 5.0;
    }
    Margin = 1.0;
    g.PhotoWidth = PhotoWidthPix / 10.0;
    g.PhotoHeight = PhotoHeightPix / 10.0;
    g.XGap = 1.0;
    g.YGap = 1.0;
    g.Cols = 1;
    g.Rows = 1;
    g.Markers = false;
    g.Frames = true;
}

QString TPhotoCanvas::GetXmlVersion()
{
    // Without a version from parsing, it is read from the loaded Model and then cached.
    if (XmlVersion.isEmpty())
        XmlVersion = ReadXmlVersion(nullptr);
    // The comparison is lexicographic on strings. A version above the program's comes back as "-",
    // which UpgradeXml takes as a file it must not rewrite.
    if (XmlVersion > ProgramXmlVersion)
        return QStringLiteral("-");
    return XmlVersion;
}

QString TPhotoCanvas::ReadXmlVersion(pugi::xml_document* document) const
{
    // Uses the given document, else Model, and returns empty when there is neither. A missing
    // attribute reads as empty text, and with several root elements the last one wins.
    pugi::xml_document* doc = document ? document : Model;
    if (!doc)
        return QString();
    QString result;
    for (pugi::xml_node root : elementsNamed(*doc, "VimagoPrint"))
        result = QString::fromUtf8(root.attribute("version").value());
    return result;
}

int TPhotoCanvas::AddTextElement(pugi::xml_node element, const QString& childName,
                                 const QString& text)
{
    // Appends at the end of `element` a child that holds only the text; the result is always 0.
    pugi::xml_node child = element.append_child(utf8(childName).constData());
    child.append_child(pugi::node_pcdata).set_value(utf8(text).constData());
    return 0;
}

pugi::xml_document* TPhotoCanvas::EnsureXmlModel(pugi::xml_document* document,
                                                 std::unique_ptr<pugi::xml_document>& own)
{
    // Precedence is the caller's document, then Model, then a copy already loaded into `own`.
    // Several upgrade steps therefore share one load, and only the last case reads the file.
    if (document)
        return document;
    if (Model)
        return Model;
    if (own)
        return own.get();
    // Only a file that reads without error is upgraded and written back.
    QString error;
    if (!TXmlEventParser::CheckFile(XmlFileName, &error)) {
        XmlError = error;
        return nullptr;
    }
    QFile file(XmlFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        XmlError = XmlFileName + QStringLiteral(": ") + file.errorString();
        return nullptr;
    }
    const QByteArray bytes = file.readAll();
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result r = doc->load_buffer(
        bytes.constData(), size_t(bytes.size()), PrintoutsParseOptions());
    if (!r) {
        XmlError = XmlFileName + QStringLiteral(": ") + QString::fromUtf8(r.description());
        return nullptr;
    }
    // On a failed load or too deep a file, XmlError tells why and `own` is left untouched.
    if (NestedTooDeep(*doc)) {
        XmlError = XmlFileName + QStringLiteral(": ") + TooDeepText();
        return nullptr;
    }
    // The loaded document is handed to the caller's `own`, which decides its lifetime.
    own = std::move(doc);
    return own.get();
}

void TPhotoCanvas::saveDocument(pugi::xml_document& document) const
{
    WriteXmlDocument(document, XmlFileName, false);
}

int TPhotoCanvas::UpgradeXml(pugi::xml_document* document, QString version)
{
    int result = 0;
    // An empty version is taken from GetXmlVersion, which may read the Model.
    if (version.isEmpty())
        version = GetXmlVersion();
    // A file newer than the program is never rewritten in an older format.
    if (version == QLatin1String("-") || version > ProgramXmlVersion)
        return 0;
    const PrintoutTexts& texts = printoutTexts(m_edition);
    std::unique_ptr<pugi::xml_document> own;

    // The steps add up. In string order "01.40.000" passes both tests and ends at "01.60.000",
    // while "01.50.000" is not below "01.5" and runs only the second step.
    if (version < QLatin1String("01.5")) {
        result = 1;
        // The result becomes 1 when a step applies, even if no document could be had; XmlError
        // then holds the reason.
        if (pugi::xml_document* doc = EnsureXmlModel(document, own)) {
            for (pugi::xml_node dest : elementsNamed(*doc, "PrintDest")) {
                bool listed = false;
                // A PrintDest list gets the Exif item only when none of its trimmed items is the
                // Exif text of some edition. The item added uses the current edition's text.
                for (pugi::xml_node item : dest.children("pozycja")) {
                    const QString text = QString::fromUtf8(item.child_value()).trimmed();
                    listed = listed || printDestFromText(text) == kExifOutputKind;
                }
                if (!listed)
                    AddTextElement(dest, QStringLiteral("pozycja"), texts.jpegExif);
            }
            for (pugi::xml_node canvas : elementsNamed(*doc, "ObjectCanvas")) {
                // Pixel-size properties that already exist keep the operator's values; new labels
                // come from the current edition.
                insertProperty(canvas, "PhotoHeightPix", texts.photoHeightPixLabel, "615");
                insertProperty(canvas, "PhotoWidthPix", texts.photoWidthPixLabel, "480");
            }
            setVersion(*doc, "01.50.000");
        }
    }
    if (version < QLatin1String("01.6")) {
        result = 1;
        if (pugi::xml_document* doc = EnsureXmlModel(document, own)) {
            for (pugi::xml_node width : elementsNamed(*doc, "PhotoWidth")) {
                // The background properties go in as siblings before each PhotoWidth element, and
                // only where that parent lacks them.
                insertProperty(width, "PhotoBackgrFrom", texts.backgroundLabel, "250");
                insertProperty(width, "PhotoBackgrTo", texts.backgroundLabel, "255");
            }
            setVersion(*doc, "01.60.000");
        }
    }
    // Only a document loaded here is written back and announced. A caller's document or the Model
    // is changed in place but not saved by this method.
    if (own) {
        saveDocument(*own);
        messages().show(MsgKind::Information, QString(),
                        texts.upgradedMessage + ProgramXmlVersion, MsgButtons::Ok);
    }
    return result;
}

}  // namespace vimago
