/*
 * Reads XML into a stream of callbacks, or only checks that it is well-formed. ParseFile opens the
 * file and refuses it when it is too large or unreadable. It then hands the bytes to ParseBytes
 * and wraps every error with the file name. ParseBytes drives a QXmlStreamReader and counts
 * nesting depth. It buffers text until the next tag, then fires the attribute, start, end and text
 * handlers that are set. CheckFile reads straight from the file with the same size and depth
 * limits and fires no handlers.
 */
#include "printout/xmleventparser.h"

#include "printout/xmlfile.h"

#include <QFile>
#include <QXmlStreamReader>

namespace vimago {

namespace {

// The error text CheckFile gives: the source, then the reader's line, column and message.
QString describe(const QXmlStreamReader& reader, const QString& source)
{
    return QStringLiteral("%1 (line %2, column %3): %4")
        .arg(source)
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

}  // namespace

bool TXmlEventParser::ParseFile(const QString& fileName)
{
    Errors.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Errors << QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    // Size is checked before reading, so an oversized file is never loaded into memory.
    if (file.size() > kMaxPrintoutsFileSize) {
        Errors << QStringLiteral("%1: %2").arg(fileName, TooLargeText());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Errors << QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    // ParseBytes clears Errors again and fills it with "line L, column C: message". These entries
    // then become "file (line L, column C: message)".
    const bool ok = ParseBytes(bytes);
    for (QString& e : Errors)
        e = fileName + QStringLiteral(" (") + e + QStringLiteral(")");
    return ok;
}

bool TXmlEventParser::ParseText(const QString& text)
{
    // The text is handed over as UTF-8 bytes, so it takes the same path as a file's contents.
    return ParseBytes(text.toUtf8());
}

bool TXmlEventParser::ParseBytes(const QByteArray& bytes)
{
    Errors.clear();
    QXmlStreamReader reader(bytes);
    int depth = 0;
    QString text;
    // Text may arrive as several Characters tokens, for example around entities or CDATA. They are
    // joined here and reported once, simplified, before the next start or end event.
    auto flushText = [&]() {
        const QString t = text.simplified();
        text.clear();
        if (!t.isEmpty() && OnCharData)
            OnCharData(t);
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            flushText();
            // raiseError makes atEnd() true, so the loop stops. The break skips the attributes and
            // start event of the too-deep element. The 101st nested level fails.
            if (++depth > kMaxPrintoutsDepth) {
                reader.raiseError(TooDeepText());
                break;
            }
            for (const QXmlStreamAttribute& a : reader.attributes()) {
                if (OnAttribute)
                    OnAttribute(a.qualifiedName().toString(), a.value().toString(), !a.isDefault());
            }
            if (OnStartElement)
                OnStartElement(reader.qualifiedName().toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            // The depth drops before the pending text is flushed. Text ending an element is
            // reported before that element's end event.
            --depth;
            flushText();
            if (OnEndElement)
                OnEndElement(reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        Errors << QStringLiteral("line %1, column %2: %3")
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber())
                      .arg(reader.errorString());
        return false;
    }
    return true;
}

bool TXmlEventParser::CheckFile(const QString& fileName, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    if (file.size() > kMaxPrintoutsFileSize) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, TooLargeText());
        return false;
    }
    // Unlike ParseFile, this streams from the open file instead of reading it whole first.
    QXmlStreamReader reader(&file);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement)
            --depth;
        else if (token == QXmlStreamReader::StartElement && ++depth > kMaxPrintoutsDepth)
            reader.raiseError(TooDeepText());
    }
    if (reader.hasError()) {
        if (error)
            *error = describe(reader, fileName);
        return false;
    }
    return true;
}

}  // namespace vimago
