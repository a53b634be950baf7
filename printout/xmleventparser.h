#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace vimago {

// Event parser over an XML file or text. For every element it reports first one attribute
// event per attribute, in document order, then the start event, later the end event.
// Parse errors end the parse and are collected in Errors; they are not thrown. An
// exception thrown by a handler leaves the parse and reaches the caller.
class TXmlEventParser {
public:
    std::function<void(const QString& name, const QString& value, bool specified)> OnAttribute;
    std::function<void(const QString& name)> OnStartElement;
    std::function<void(const QString& name)> OnEndElement;
    // Text between tags, trimmed and with inner runs of white space made one blank; white
    // space alone gives no event.
    std::function<void(const QString& text)> OnCharData;

    QStringList Errors;

    bool ParseFile(const QString& fileName);
    bool ParseText(const QString& text);
    bool ParseBytes(const QByteArray& bytes);

    // Whether the file is well-formed XML (no events).
    static bool CheckFile(const QString& fileName, QString* error = nullptr);
};

}  // namespace vimago
