#pragma once
// A printouts file of templates with absurd numbers, one printout each, and what the box for
// each must say: the key of its text in section "Misc" of the language file and the numbers
// the text names. For the tests of both programs' boxes.
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vimago::test {

struct AbsurdTemplate {
    const char* name;     // the printout's name in the list
    const char* dest;     // its output kind, as the files write it
    const char* element;  // the element holding the absurd value
    const char* value;
    const char* key;      // of the box's text in "Misc"
    QStringList numbers;  // in the text, in order
    bool toldOnChoice;    // the template cannot be read: told when it is chosen
    bool inDesigner;      // the designer's panel keeps it (its lists hold the columns and dpi)
};

inline const QList<AbsurdTemplate>& absurdTemplates()
{
    static const QList<AbsurdTemplate> templates = {
        {"Absurd photo width", "Printer", "PhotoWidth", "-35", "PrintoutPhotoWidthOutOfRange", {"-35"}, false, true},
        {"Absurd page width", "Printer", "Width", "1e+300", "PrintoutPageWidthOutOfRange", {"1e+300"}, false, true},
        {"Absurd margin", "Printer", "Margin", "NaN", "PrintoutNotADecimal", {"NaN"}, true, true},
        {"Absurd grid", "BMP image", "PhotoCols", "20000", "PrintoutGridOutOfRange", {"20000", "2"}, false, false},
        {"Absurd resolution", "BMP image", "PrintDPI", "99999", "PrintoutDpiOutOfRange", {"99999"}, false, false},
    };
    return templates;
}

// The default template first, then one printout for each absurd template: a sheet of 2 x 2
// passport photos but for its one absurd value.
inline QByteArray absurdPrintoutsFile()
{
    const auto printout = [](const QString& name, const QString& dest, const QString& element,
                             const QString& value) {
        const QList<std::pair<const char*, QString>> values = {
            {"PrintName", name},      {"PrintDest", dest},       {"PrintDPI", "300"},
            {"Width", "100"},         {"Height", "150"},         {"Margin", "5"},
            {"PhotoBackgrFrom", "250"}, {"PhotoBackgrTo", "255"}, {"PhotoWidth", "35"},
            {"PhotoHeight", "45"},    {"PhotoRotation", "None"}, {"PhotoXGap", "5"},
            {"PhotoYGap", "5"},       {"PhotoCols", "2"},        {"PhotoRows", "2"},
            {"PhotoMarkers", "Show"}, {"PhotoFrames", "Show"},   {"PhotoPattern", "Podstawowy.wmf"},
        };
        QString s = QStringLiteral("  <Printout PrintoutName=\"%1\">\n").arg(name);
        for (const auto& [e, v] : values)
            s += QStringLiteral("    <%1 Desc=\"%1\" Value=\"%2\"/>\n")
                     .arg(QLatin1String(e), element == QLatin1String(e) ? value : v);
        return s + QStringLiteral("    <ObjectCanvas/>\n  </Printout>\n");
    };
    QString s = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VimagoPrint version=\"01.60.000\">\n");
    s += printout(QStringLiteral("Defa1.0.000"), QStringLiteral("Printer"), QString(), QString());
    for (const AbsurdTemplate& t : absurdTemplates())
        s += printout(QString::fromLatin1(t.name), QString::fromLatin1(t.dest),
                      QString::fromLatin1(t.element), QString::fromLatin1(t.value));
    return (s + QStringLiteral("</VimagoPrint>\n")).toUtf8();
}

// The text of a key in section "Misc" of the shipped language file, as a program reads it.
inline QString shippedMiscText(const QString& languageFile, const char* key)
{
    return IniDocument::fromText(readFile(sourceDataFile(languageFile)))
        .value(QStringLiteral("Misc"), QLatin1String(key))
        .value_or(QString());
}

// What the box for the template says in that language.
inline QString absurdTemplateText(const QString& languageFile, const AbsurdTemplate& t)
{
    QString text = shippedMiscText(languageFile, t.key);
    for (const QString& n : t.numbers)
        text = text.arg(n);
    return text;
}

// English words of the checks' texts, which no other language's box may hold.
inline bool hasEnglishWords(const QString& text)
{
    static const QRegularExpression english(
        QStringLiteral("\\b(the|printout's|photo|page|width|margin|grid|photos|resolution|is|not|"
                       "out|of|range|valid|floating|point|value)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return english.match(text).hasMatch();
}

}  // namespace vimago::test
