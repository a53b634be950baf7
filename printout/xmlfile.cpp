/*
 * Helpers shared by the printouts and template file handling. They provide the parse options for
 * pugixml, the size and depth limits with their operator messages, an iterative depth check, and a
 * writer. The writer saves a document to memory and passes all the bytes to an atomic file write,
 * throwing PrintoutError on failure.
 */
#include "printout/xmlfile.h"

#include "common/langfile.h"
#include "platform/atomicfile.h"
#include "platform/systemtext.h"
#include "printout/photocanvas.h"

#include <QFileInfo>
#include <pugixml.hpp>

namespace vimago {

namespace {

// Collects pugixml's output in memory, so the whole document reaches WriteFileAtomically in one
// call.
struct ByteWriter : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override
    {
        bytes.append(static_cast<const char*>(data), qsizetype(size));
    }
};

}  // namespace

QString TooDeepText()
{
    return MiscText(QStringLiteral("Plik jest uszkodzony: elementy zagnieżdżone głębiej niż %1 "
                                   "poziomów"),
                    QStringLiteral("XmlNestedTooDeep"))
        .arg(kMaxPrintoutsDepth);
}

// Converts the byte limit to MB for the message: 64 * 1024 * 1024 / (1024 * 1024) = 64.
QString TooLargeText()
{
    return MiscText(QStringLiteral("Plik jest za duży na plik wydruków: ponad %1 MB"),
                    QStringLiteral("XmlFileTooLarge"))
        .arg(kMaxPrintoutsFileSize / (1024 * 1024));
}

// Depth-first walk without recursion. The walk descends into each node that has a child, adding
// one level. From a node with no next sibling it climbs back to the nearest ancestor that has one,
// stopping at root. Leaves add no level. For root > a > b, only a counts, giving depth 1. True as
// soon as a level passes kMaxPrintoutsDepth.
bool NestedTooDeep(const pugi::xml_node& root)
{
    int depth = 0;
    pugi::xml_node node = root.first_child();
    while (node) {
        if (node.first_child()) {
            if (++depth > kMaxPrintoutsDepth)
                return true;
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling() && node != root) {
            node = node.parent();
            --depth;
        }
        // Climbing has reached root, so every node below it has been visited.
        if (!node || node == root)
            break;
        node = node.next_sibling();
    }
    return false;
}

unsigned PrintoutsParseOptions()
{
    // pugixml reads no document type definition and expands only the predefined entities
    // and character references, whatever the document type declares.
    return pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
           pugi::parse_pi | pugi::parse_doctype;
}

void WriteXmlDocument(const pugi::xml_document& document, const QString& path,
                      bool byteOrderMark)
{
    ByteWriter writer;
    unsigned flags = pugi::format_default;
    if (byteOrderMark)
        flags |= pugi::format_write_bom;
    // Tab indentation, UTF-8, and a byte-order mark only when asked.
    document.save(writer, PUGIXML_TEXT("\t"), flags, pugi::encoding_utf8);
    QString why;
    if (!WriteFileAtomically(path, writer.bytes, &why))
        throw PrintoutError(CannotWriteText(path, why).toStdString());
}

}  // namespace vimago
