#include "platform/inifile.h"

#include "platform/atomicfile.h"
#include "platform/codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vimago {
namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// "[name]" -> name; nullopt for other lines.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const int close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool isComment(const QString& trimmed)
{
    return trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#'));
}

// Windows trims blanks and control characters only: a no-break space (the footer's
// "no footer" mark) is a value of its own.
QString blankTrimmed(const QString& text)
{
    const auto blank = [](QChar c) { return c.unicode() <= 0x20; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

// Splits "key=value" with Windows' trimming (blanks around both, one pair of quotes).
std::optional<QPair<QString, QString>> keyValue(const QString& line)
{
    const QString t = blankTrimmed(line);
    if (t.isEmpty() || isComment(t) || t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0)
        return std::nullopt;
    QString v = blankTrimmed(t.mid(eq + 1));
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return QPair<QString, QString>(blankTrimmed(t.left(eq)), v);
}

}  // namespace

IniDocument IniDocument::fromText(const QByteArray& raw)
{
    IniDocument doc;
    QByteArray bytes = raw;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.m_bom = true;
        bytes.remove(0, 3);
    }
    doc.m_crlf = bytes.contains("\r\n");
    QString text = decodeUtf8OrCp1250(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    doc.m_lines = text.split(QLatin1Char('\n'));
    if (!doc.m_lines.isEmpty() && doc.m_lines.last().isEmpty())
        doc.m_lines.removeLast();
    return doc;
}

IniDocument IniDocument::load(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.exists())
        return IniDocument();
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(path, f.errorString());
        return IniDocument();
    }
    return fromText(f.readAll());
}

std::optional<IniDocument::Range> IniDocument::findSection(const QString& section) const
{
    if (!m_sectionIndex) {
        m_sectionIndex.emplace();
        for (int i = 0; i < m_lines.size(); ++i) {
            const auto name = sectionName(m_lines[i]);
            if (name && !m_sectionIndex->contains(name->toCaseFolded()))
                m_sectionIndex->insert(name->toCaseFolded(), i);
        }
    }
    const auto it = m_sectionIndex->constFind(section.toCaseFolded());
    if (it == m_sectionIndex->constEnd())
        return std::nullopt;
    Range r;
    r.header = *it;
    r.end = r.header + 1;
    while (r.end < m_lines.size() && !sectionName(m_lines[r.end]))
        ++r.end;
    return r;
}

int IniDocument::findKey(const Range& r, const QString& key) const
{
    for (int i = r.header + 1; i < r.end; ++i) {
        const auto kv = keyValue(m_lines[i]);
        if (kv && sameName(kv->first, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const
{
    const auto r = findSection(section);
    if (!r)
        return std::nullopt;
    const int i = findKey(*r, key);
    if (i < 0)
        return std::nullopt;
    return keyValue(m_lines[i])->second;
}

bool IniDocument::hasSection(const QString& section) const
{
    return findSection(section).has_value();
}

QStringList IniDocument::sections() const
{
    QStringList out;
    for (const QString& line : m_lines) {
        if (const auto name = sectionName(line))
            out << *name;
    }
    return out;
}

QStringList IniDocument::keys(const QString& section) const
{
    QStringList out;
    for (const auto& kv : entries(section))
        out << kv.first;
    return out;
}

QList<QPair<QString, QString>> IniDocument::entries(const QString& section) const
{
    QList<QPair<QString, QString>> out;
    const auto r = findSection(section);
    if (!r)
        return out;
    for (int i = r->header + 1; i < r->end; ++i) {
        if (const auto kv = keyValue(m_lines[i]))
            out << *kv;
    }
    return out;
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value)
{
    const QString line = key + QLatin1Char('=') + value;
    auto r = findSection(section);
    if (!r) {
        const QString header = QLatin1Char('[') + section + QLatin1Char(']');
        const QString name = sectionName(header)->toCaseFolded();
        if (!m_sectionIndex->contains(name))
            m_sectionIndex->insert(name, int(m_lines.size()));
        m_lines << header << line;
        return;
    }
    const int i = findKey(*r, key);
    if (i >= 0) {
        m_lines[i] = line;
        return;
    }
    // After the section's last non-blank line, so a blank line before the next section stays.
    int at = r->end;
    while (at > r->header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
    for (int& header : *m_sectionIndex) {
        if (header >= at)
            ++header;
    }
}

bool IniDocument::removeKey(const QString& section, const QString& key)
{
    const auto r = findSection(section);
    if (!r)
        return false;
    const int i = findKey(*r, key);
    if (i < 0)
        return false;
    m_lines.removeAt(i);
    m_sectionIndex.reset();
    return true;
}

bool IniDocument::removeSection(const QString& section)
{
    const auto r = findSection(section);
    if (!r)
        return false;
    m_lines.erase(m_lines.begin() + r->header, m_lines.begin() + r->end);
    m_sectionIndex.reset();
    return true;
}

QByteArray IniDocument::toBytes() const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QByteArray out = m_bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    for (const QString& line : m_lines)
        out += (line + eol).toUtf8();
    return out;
}

bool IniDocument::save(const QString& path, QString* error) const
{
    const QFileInfo info(path);
    // A read-only file stays as it is, as it would on Windows, also for root.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: the file is read-only").arg(path);
        return false;
    }
    QString why;
    if (!WriteFileAtomically(path, toBytes(), &why)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    }
    return true;
}

QString validateEntry(const QString& section, const QString& key, const QString& value)
{
    auto hasBreak = [](const QString& s) {
        return s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')) ||
               s.contains(QChar(0));
    };
    if (section.trimmed().isEmpty() || hasBreak(section) || section.contains(QLatin1Char(']')))
        return QStringLiteral("Invalid section name \"%1\"").arg(section);
    if (key.trimmed().isEmpty() || hasBreak(key) || key.contains(QLatin1Char('=')) ||
        key.trimmed().startsWith(QLatin1Char('[')))
        return QStringLiteral("Invalid key name \"%1\" in section [%2]").arg(key, section);
    if (hasBreak(value))
        return QStringLiteral("The value of %1 in section [%2] contains a line break")
            .arg(key, section);
    return QString();
}

QString getProfileString(const QString& section, const QString& key, const QString& defaultText,
                         int capacity, const QString& file)
{
    QString v = readProfileValue(file, section, key).value_or(defaultText);
    if (capacity > 0 && v.size() > capacity - 1)
        v.truncate(capacity - 1);
    return v;
}

std::optional<QString> readProfileValue(const QString& file, const QString& section,
                                        const QString& key)
{
    return IniDocument::load(file).value(section, key);
}

bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file, QString* error)
{
    const QString invalid = validateEntry(section, key, value);
    if (!invalid.isEmpty()) {
        if (error)
            *error = invalid;
        return false;
    }
    QString readError;
    IniDocument doc = IniDocument::load(file, &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    const auto old = doc.value(section, key);
    doc.setValue(section, key, value);
    if (old && *old == value && QFileInfo::exists(file))
        return true;
    return doc.save(file, error);
}

bool deleteProfileKey(const QString& section, const QString& key, const QString& file,
                      QString* error)
{
    QString readError;
    IniDocument doc = IniDocument::load(file, &readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return false;
    }
    if (!doc.removeKey(section, key))
        return true;
    return doc.save(file, error);
}

}  // namespace vimago
