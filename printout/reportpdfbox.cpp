/*
 * Rewrites each /MediaBox of a PDF that Qt wrote to exact point sizes, then repairs the byte
 * offsets that the changed box lengths shift. SetPdfPageSizes reads the whole file and collects
 * one Edit per MediaBox in file order, pairing the n-th box with the n-th size. It then builds a
 * copy with the edits applied, corrects every in-use entry of the classic cross-reference table
 * and writes a new startxref value. Any layout it does not recognise returns false before the file
 * is written, with the reason stored in error when one is given.
 */
#include "printout/reportpdfbox.h"

#include "platform/atomicfile.h"

#include <QByteArray>
#include <QFile>
#include <cctype>

namespace vimago {

namespace {

// One replacement: length bytes at pos in the original data give way to text; edits are collected
// in ascending pos order, which both newOffset and the copy loop rely on.
struct Edit {
    qsizetype pos = 0;
    qsizetype length = 0;
    QByteArray text;
};

// Lets each failure be a single return statement.
bool fail(QString* error, const QString& text)
{
    if (error) *error = text;
    return false;
}

// These are the only bytes treated as spaces; form feed and NUL are not.
bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

qsizetype skipSpaces(const QByteArray& data, qsizetype i)
{
    while (i < data.size() && isSpace(data[i])) ++i;
    return i;
}

// A number at i; i moves past it.
bool readNumber(const QByteArray& data, qsizetype& i, double& value)
{
    i = skipSpaces(data, i);
    const qsizetype start = i;
    while (i < data.size() && (std::isdigit(static_cast<unsigned char>(data[i])) ||
                               data[i] == '.' || data[i] == '-' || data[i] == '+')) {
        ++i;
    }
    bool ok = false;
    value = data.mid(start, i - start).toDouble(&ok);
    return ok && i > start;
}

// Four decimals keep the exact size, e.g. 283.4646 rather than Qt's whole 283.
QByteArray number(double v) { return QByteArray::number(v, 'f', 4); }

}  // namespace

bool SetPdfPageSizes(const QString& path, const std::vector<QSizeF>& pageSizesPt, QString* error)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return fail(error, in.errorString());
    const QByteArray data = in.readAll();
    in.close();

    std::vector<Edit> edits;
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = data.indexOf("/MediaBox", from);
        if (pos < 0) break;
        // 9 is the length of "/MediaBox".
        qsizetype i = skipSpaces(data, pos + 9);
        if (i >= data.size() || data[i] != '[') return fail(error, "unexpected MediaBox");
        ++i;
        double box[4];
        for (double& v : box) {
            if (!readNumber(data, i, v)) return fail(error, "unexpected MediaBox");
        }
        i = skipSpaces(data, i);
        if (i >= data.size() || data[i] != ']') return fail(error, "unexpected MediaBox");
        // More boxes than sizes fails rather than leaving any box unchanged.
        if (edits.size() >= pageSizesPt.size()) return fail(error, "more pages than expected");
        const QSizeF exact = pageSizesPt[edits.size()];
        // Qt's drawing starts at the box's top-left corner; the page grows at the bottom.
        const double left = box[0], top = box[3];
        // The box [0 0 283 425] with an exact 283.4646 x 425.1969 page becomes [0 -0.1969 283.4646
        // 425], keeping the left and top edges.
        edits.push_back({pos, i + 1 - pos,
                         "/MediaBox [" + number(left) + ' ' + number(top - exact.height()) + ' ' +
                             number(left + exact.width()) + ' ' + number(top) + ']'});
        from = i + 1;
    }
    // Fewer boxes than sizes also fails, so boxes and sizes match one to one.
    if (edits.size() != pageSizesPt.size()) return fail(error, "fewer pages than expected");

    // Maps an offset in the original file to the copy by adding the length change of every edit
    // that starts before it: an edit replacing 17 bytes with 45 moves everything after it on by
    // 28.
    const auto newOffset = [&](qsizetype old) {
        qsizetype shifted = old;
        for (const Edit& e : edits) {
            if (e.pos < old) shifted += e.text.size() - e.length;
        }
        return shifted;
    };

    // The cross-reference table Qt writes: "xref", subsections of 20-byte entries, "trailer".
    const qsizetype sx = data.lastIndexOf("startxref");
    if (sx < 0) return fail(error, "no startxref");
    qsizetype i = sx + 9;
    double xrefValue = 0;
    if (!readNumber(data, i, xrefValue)) return fail(error, "bad startxref");
    const qsizetype xrefPos = qsizetype(xrefValue);
    // Where the old offset number ends; everything after it, including the end-of-file mark, is
    // appended unchanged at the end.
    const qsizetype numberEnd = i;
    // Only a classic table is handled; a cross-reference stream does not start with the "xref"
    // keyword.
    if (data.mid(xrefPos, 4) != "xref") return fail(error, "no classic cross-reference table");
    for (const Edit& e : edits) {
        // An edit after the table would move the table itself, so newOffset(xrefPos) could not
        // stand as its new place.
        if (e.pos > xrefPos) return fail(error, "MediaBox after the cross-reference table");
    }

    QByteArray out;
    // Room for boxes that grow; the figure of 64 bytes per edit only sizes the buffer.
    out.reserve(data.size() + 64 * qsizetype(edits.size()));
    qsizetype copied = 0;
    for (const Edit& e : edits) {
        out.append(data.constData() + copied, e.pos - copied);
        out.append(e.text);
        copied = e.pos + e.length;
    }
    // The copy stops at "startxref"; the new value is written once the table is patched.
    out.append(data.constData() + copied, sx - copied);
    const qsizetype newXref = newOffset(xrefPos);

    // Entries, in place in `out` (they keep their length).
    i = newXref + 4;
    for (;;) {
        i = skipSpaces(out, i);
        // The "trailer" keyword ends the run of subsections.
        if (out.mid(i, 7) == "trailer") break;
        double first = 0, count = 0;
        if (!readNumber(out, i, first) || !readNumber(out, i, count)) {
            return fail(error, "bad cross-reference subsection");
        }
        i = skipSpaces(out, i);
        // Each entry is 20 bytes: a 10-digit offset, a space, a 5-digit generation, a space, the
        // type letter at byte 17, and a two-byte line end.
        for (int n = 0; n < int(count); ++n, i += 20) {
            if (i + 20 > out.size()) return fail(error, "short cross-reference table");
            // Free entries ("f") hold no object offset and are left as they are.
            if (out[i + 17] != 'n') continue;
            bool ok = false;
            const qsizetype old = out.mid(i, 10).toLongLong(&ok);
            if (!ok) return fail(error, "bad cross-reference entry");
            const qsizetype moved = newOffset(old);
            const QByteArray objHead = QByteArray::number(int(first) + n) + ' ';
            // The moved offset must land on the object number and a space; in a subsection
            // starting at 0, entry 3 expects "3 " there, otherwise the edits and the table
            // disagree.
            if (out.mid(moved, objHead.size()) != objHead) {
                return fail(error, "cross-reference entry does not point at its object");
            }
            // Padding to 10 digits keeps the entry at 20 bytes, so the following entries stay
            // where the loop expects them: 1234 becomes 0000001234.
            out.replace(i, 10, QByteArray::number(moved).rightJustified(10, '0'));
        }
    }
    out.append("startxref\n" + QByteArray::number(newXref));
    out.append(data.constData() + numberEnd, data.size() - numberEnd);

    QString why;
    // The reason the atomic writer gives is passed through as the error.
    if (!WriteFileAtomically(path, out, &why)) {
        return fail(error, why);
    }
    return true;
}

}  // namespace vimago
