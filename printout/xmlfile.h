#pragma once
#include <QString>

namespace pugi {
class xml_document;
}

namespace vimago {

// Writes a printouts document indented, in UTF-8, with a byte-order mark when asked (the
// designer's files carry one, the capture program's upgrade writes none). The bytes go to a
// temporary file renamed over `path`, so a failed write leaves the old file whole; a file
// marked read-only is not replaced. Throws PrintoutError naming the file.
void WriteXmlDocument(const pugi::xml_document& document, const QString& path,
                      bool byteOrderMark);

}  // namespace vimago
