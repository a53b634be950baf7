#pragma once
#include <QString>

namespace pugi {
class xml_document;
class xml_node;
}

namespace vimago {

// How a printouts or template file is read into a document: with its declaration, comments,
// processing instructions and document type kept, so that writing it back loses none of a
// studio's notes. No document type definition is read and no entity of one is expanded.
unsigned PrintoutsParseOptions();

// Printouts and template files nest a few levels; a file nested deeper than this is damaged
// (and would exhaust the stack of a reader that recurses).
constexpr int kMaxPrintoutsDepth = 100;
// The operator's words for such a file.
QString TooDeepText();
// A printouts or template file is some tens of kilobytes; a larger file than this is not one,
// and both programs refuse it before reading it.
constexpr qint64 kMaxPrintoutsFileSize = 64 * 1024 * 1024;
// The operator's words for such a file.
QString TooLargeText();
// Whether elements below `root` nest deeper than kMaxPrintoutsDepth (walked without recursion).
bool NestedTooDeep(const pugi::xml_node& root);

// Writes a printouts document indented, in UTF-8, with a byte-order mark when asked (the
// designer's files carry one, the capture program's upgrade writes none). The bytes go to a
// temporary file renamed over `path`, so a failed write leaves the old file whole; a file
// marked read-only is not replaced. Throws PrintoutError naming the file.
void WriteXmlDocument(const pugi::xml_document& document, const QString& path,
                      bool byteOrderMark);

}  // namespace vimago
