/*
 * Reads a printouts file into a pugixml document, checking it step by step: the file exists and
 * opens, its size is within the limit, it parses, its nesting depth is within the limit, and its
 * root element is "VimagoPrint". Each failure returns false and stores a message that starts with
 * the quoted path. Two smaller helpers give the raw XML text of an element and find the first
 * descendant element with a given name.
 */
#include "designer/printoutsfile.h"

#include "printout/xmlfile.h"

#include <QFile>

#include <sstream>

namespace vimago {

namespace {

// Writes the message only when the caller passed an error pointer, and always returns false so
// each check can end with `return fail(...)`.
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

}  // namespace

bool LoadPrintoutsDocument(pugi::xml_document& document, const QString& path, QString* error)
{
    // The document is emptied first, so a failure before parsing also leaves it empty.
    document.reset();
    QFile file(path);
    if (!file.exists())
        return fail(error, QStringLiteral("\"%1\": the file does not exist").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QStringLiteral("\"%1\": %2").arg(path, file.errorString()));
    // The size check comes before readAll, so an oversized file is never read into memory.
    if (file.size() > kMaxPrintoutsFileSize)
        return fail(error, QStringLiteral("\"%1\": %2").arg(path, TooLargeText()));
    const QByteArray bytes = file.readAll();
    // readAll gives no sign of a failed read, so the device error is checked separately.
    if (file.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("\"%1\": %2").arg(path, file.errorString()));
    // encoding_auto lets pugixml work out the encoding from the bytes themselves.
    const pugi::xml_parse_result r =
        document.load_buffer(bytes.constData(), size_t(bytes.size()),
                             PrintoutsParseOptions(), pugi::encoding_auto);
    if (!r) {
        document.reset();
        // r.offset is the byte position in the buffer where parsing stopped.
        return fail(error, QStringLiteral("\"%1\": %2 (at byte %3)")
                               .arg(path, QString::fromUtf8(r.description()))
                               .arg(qlonglong(r.offset)));
    }
    // The depth check runs on the finished tree, after a parse that succeeded.
    if (NestedTooDeep(document)) {
        document.reset();
        return fail(error, QStringLiteral("\"%1\": %2").arg(path, TooDeepText()));
    }
    // document_element() is null when the document has no element, and the name comparison is
    // exact and case-sensitive.
    if (!document.document_element() ||
        std::string_view(document.document_element().name()) != "VimagoPrint") {
        document.reset();
        return fail(error, QStringLiteral("\"%1\": not a printouts file (no \"VimagoPrint\" root)")
                               .arg(path));
    }
    return true;
}

QString ElementXmlText(pugi::xml_node element)
{
    std::ostringstream out;
    // format_raw writes no indentation or newlines, and the UTF-8 output matches what
    // fromStdString expects.
    element.print(out, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

pugi::xml_node FirstDescendant(pugi::xml_node element, const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    // find_node searches the subtree below `element` in document order, not `element` itself. The
    // type check keeps out text nodes, whose names are empty and would otherwise match an empty
    // `name`.
    return element.find_node([&](pugi::xml_node n) {
        return n.type() == pugi::node_element && wanted == n.name();
    });
}

}  // namespace vimago
