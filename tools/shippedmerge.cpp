// vimago_shippedmerge SHIPPED KEPT
//
// The build runs this on a file of the program folder that it keeps because the studio changed
// it (cmake/CopyShipped.cmake). It adds to KEPT what SHIPPED has and KEPT lacks, and nothing
// else: to a language file (.ini) the keys it lacks, with the shipped texts, so that texts added
// by a newer version reach a studio's edited file; to a printouts file (.xml) the default
// template when it has none, which the designer copies for every new template. Every line and
// value of the studio's stays as it is.
//
// Prints what it added (nothing when KEPT lacks nothing); exit 0. A file it cannot read, check
// or write is named on stderr with the reason, exit 1, and KEPT is left untouched.

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/inifile.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <cstdio>
#include <sstream>

using namespace vimago;

namespace {

const char kDefaultTemplate[] = "Defa1.0.000";

struct Failure {
    QString reason;
};

// What a merge added, and why it left out what it could not add.
struct Merged {
    QStringList added;
    QString note;
};

QByteArray readWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Failure{QStringLiteral("cannot read %1: %2").arg(path, f.errorString())};
    return bytes;
}

// Through the programs' own writer: a failed write leaves the file whole, and a read-only file
// (the studio's choice) is never replaced.
void replaceChecked(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        throw Failure{QStringLiteral("cannot read %1: no such file").arg(path)};
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        throw Failure{QStringLiteral("cannot write %1: %2").arg(path, error)};
}

// A value written so that it reads back as it is: blanks at either end or a pair of quotes
// around it would otherwise be trimmed away.
QString storedForm(const QString& value)
{
    const bool quoted = value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"');
    const bool blankEnds = !value.isEmpty() && (value.front().unicode() <= 0x20 || value.back().unicode() <= 0x20);
    return quoted || blankEnds ? u'"' + value + u'"' : value;
}

Merged mergeLanguage(const QByteArray& shippedBytes, const QString& keptPath, const QByteArray& keptBytes)
{
    const IniDocument shipped = IniDocument::fromText(shippedBytes);
    const IniDocument before = IniDocument::fromText(keptBytes);
    IniDocument merged = before;
    Merged result;
    struct Entry {
        QString section, key, value;
    };
    QList<Entry> added;
    QStringList seen;
    for (const QString& section : shipped.sections()) {
        if (seen.contains(section, Qt::CaseInsensitive))
            continue;
        seen << section;
        for (const auto& [key, value] : shipped.entries(section)) {
            if (merged.value(section, key))
                continue;
            const QString line = storedForm(value);
            if (!validateEntry(section, key, line).isEmpty())
                continue;
            merged.setValue(section, key, line);
            added << Entry{section, key, value};
            result.added << QStringLiteral("[%1] %2").arg(section, key);
        }
    }
    if (added.isEmpty())
        return result;

    // The file stays in its encoding (UTF-8, UTF-16, Windows-1250 when the added texts fit);
    // otherwise it becomes UTF-8, which the programs read the same.
    QByteArray bytes;
    if (!merged.encode(&bytes)) {
        bytes = merged.toBytes(IniDocument::Encoding::Utf8);
        result.note = QStringLiteral("%1 is now in UTF-8: the added texts do not fit Windows-1250.").arg(keptPath);
    }

    // Before anything replaces the studio's file: every value of it reads back the same, and
    // every added key reads back as the shipped file has it.
    const IniDocument check = IniDocument::fromText(bytes);
    for (const QString& section : before.sections()) {
        for (const auto& [key, value] : before.entries(section)) {
            if (check.value(section, key) != before.value(section, key))
                throw Failure{QStringLiteral("merging %1 would change [%2] %3").arg(keptPath, section, key)};
        }
    }
    for (const Entry& e : added) {
        if (check.value(e.section, e.key) != e.value)
            throw Failure{QStringLiteral("merging %1 would not add [%2] %3").arg(keptPath, e.section, e.key)};
    }
    replaceChecked(keptPath, bytes);
    return result;
}

pugi::xml_node defaultTemplate(const pugi::xml_node& root)
{
    return root.find_child_by_attribute("Printout", "PrintoutName", kDefaultTemplate);
}

QStringList printoutNames(const pugi::xml_node& root)
{
    QStringList names;
    for (pugi::xml_node p = root.child("Printout"); p; p = p.next_sibling("Printout"))
        names << QString::fromUtf8(p.attribute("PrintoutName").value());
    return names;
}

Merged mergePrintouts(const QByteArray& shippedBytes, const QString& keptPath, const QByteArray& keptBytes)
{
    pugi::xml_document shipped;
    if (!shipped.load_buffer(shippedBytes.constData(), size_t(shippedBytes.size())))
        throw Failure{QStringLiteral("the shipped printouts file does not read as XML")};
    const pugi::xml_node shippedRoot = shipped.child("VimagoPrint");
    const pugi::xml_node source = defaultTemplate(shippedRoot);
    if (!source)
        return {};
    const auto notAdded = [&](const QString& why) {
        return Merged{{}, QStringLiteral("Kept %1 without the shipped default template \"%2\": %3.")
                              .arg(keptPath, QString::fromUtf8(kDefaultTemplate), why)};
    };
    pugi::xml_document kept;
    const bool read = bool(kept.load_buffer(keptBytes.constData(), size_t(keptBytes.size())));
    const pugi::xml_node keptRoot = kept.child("VimagoPrint");
    if (!read || !keptRoot)
        return notAdded(QStringLiteral("it does not read as a printouts file"));
    if (defaultTemplate(keptRoot))
        return {};
    // A template of another format version would be upgraded a second time by the programs.
    const QString version = QString::fromUtf8(keptRoot.attribute("version").value());
    const QString shippedVersion = QString::fromUtf8(shippedRoot.attribute("version").value());
    if (version != shippedVersion)
        return notAdded(QStringLiteral("it is at version \"%1\", the shipped one at \"%2\"; "
                                       "the capture program upgrades it at its start")
                            .arg(version, shippedVersion));

    // The default template goes in as text just before the root's end tag, indented as the
    // file's own templates, so that the rest of the file keeps its bytes.
    const qsizetype end = keptBytes.lastIndexOf("</VimagoPrint");
    if (end < 0)
        return notAdded(QStringLiteral("it has no end tag of its templates"));
    qsizetype lineStart = end;
    while (lineStart > 0 && (keptBytes[lineStart - 1] == ' ' || keptBytes[lineStart - 1] == '\t'))
        --lineStart;
    const bool ownLine = lineStart == 0 || keptBytes[lineStart - 1] == '\n';
    QByteArray indent = "\t";
    const qsizetype first = keptBytes.indexOf("<Printout");
    if (first >= 0) {
        qsizetype i = first;
        while (i > 0 && (keptBytes[i - 1] == ' ' || keptBytes[i - 1] == '\t'))
            --i;
        if (i < first)
            indent = keptBytes.mid(i, first - i);
    }
    std::ostringstream printed;
    source.print(printed, indent.constData(), pugi::format_indent, pugi::encoding_utf8, 1);
    QByteArray element = QByteArray::fromStdString(printed.str());
    if (keptBytes.contains("\r\n"))
        element.replace("\n", "\r\n");
    const qsizetype at = ownLine ? lineStart : end;
    if (!ownLine)
        element.prepend(keptBytes.contains("\r\n") ? "\r\n" : "\n");
    QByteArray bytes = keptBytes;
    bytes.insert(at, element);

    pugi::xml_document check;
    if (!check.load_buffer(bytes.constData(), size_t(bytes.size())) ||
        printoutNames(check.child("VimagoPrint")) != printoutNames(keptRoot) + QStringList{QString::fromUtf8(kDefaultTemplate)})
        throw Failure{QStringLiteral("adding the default template to %1 would change its templates").arg(keptPath)};
    replaceChecked(keptPath, bytes);
    return Merged{{QStringLiteral("the default template \"%1\"").arg(QString::fromUtf8(kDefaultTemplate))}, {}};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: vimago_shippedmerge SHIPPED KEPT\n");
        return 2;
    }
    const QString shippedPath = QFile::decodeName(argv[1]);
    const QString keptPath = QFile::decodeName(argv[2]);
    try {
        const QByteArray shipped = readWhole(shippedPath);
        const QByteArray kept = readWhole(keptPath);
        const QString suffix = QFileInfo(keptPath).suffix().toLower();
        Merged merged;
        if (suffix == u"ini")
            merged = mergeLanguage(shipped, keptPath, kept);
        else if (suffix == u"xml")
            merged = mergePrintouts(shipped, keptPath, kept);
        else
            throw Failure{QStringLiteral("%1 is neither a language nor a printouts file").arg(keptPath)};
        if (!merged.added.isEmpty())
            std::printf("Added to %s what the shipped one has and it lacked (%lld): %s\n", qPrintable(keptPath),
                        static_cast<long long>(merged.added.size()),
                        qPrintable(merged.added.join(QStringLiteral(", "))));
        if (!merged.note.isEmpty())
            std::printf("%s\n", qPrintable(merged.note));
    } catch (const Failure& f) {
        std::fprintf(stderr, "vimago_shippedmerge: %s; the file is left as it was.\n", qPrintable(f.reason));
        return 1;
    }
    return 0;
}
