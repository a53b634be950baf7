#pragma once
// A reader of the rich text (RTF) our help files are written in: paragraphs and their
// alignment and indents, bold, italic, underline, font sizes, colours of the colour table,
// line breaks, tabs, \uN characters and \'hh bytes in the file's code page. Groups it does
// not know how to show (font and style tables, pictures, document info, "\*" destinations)
// are skipped. Web addresses stay plain text: nothing becomes a link.
#include <QByteArray>
#include <QString>

class QTextDocument;

namespace vimago {

struct RtfReadResult {
    enum class Status {
        Complete,   // the whole file was read
        Damaged,    // cut off, unbalanced or nested too deeply: what came before is shown
        NotRtf,     // no "{\rtf" at the start: nothing is shown
    };
    Status status = Status::Complete;
    QString problem;   // what was wrong, for Damaged and NotRtf
    bool ok() const { return status == Status::Complete; }
};

class RtfReader {
public:
    // Deeper groups stop the reading; real documents stay far below it.
    static constexpr int kMaxGroupDepth = 200;
    // Larger files are refused: a help file is a few dozen kilobytes.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;

    // Replaces the document's content with the RTF's text.
    static RtfReadResult read(const QByteArray& rtf, QTextDocument& document);
};

// One byte of an 8-bit code page (1250 and 1252; others are read as 1252).
QChar rtfCodePageChar(int codePage, unsigned char byte);

}  // namespace vimago
