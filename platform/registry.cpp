/*
 * Keeps per-user values as entries of an ini file, with one section per key path. Each read loads
 * the whole file and decodes one entry: a value with the integer tag is an integer, and anything
 * else is text with a leading text tag removed. Each write checks the path, name and text, loads
 * the file again, changes one entry and saves it. A write is refused when the load reported an
 * error. Between calls the only state kept is the open key's path and the last read's error.
 */
#include "platform/registry.h"

#include "platform/inifile.h"
#include "platform/inttext.h"

#include <QDir>
#include <QFileInfo>

namespace vimago {
namespace {

// Integers are stored as .reg files spell them; a text that could be mistaken for one, or
// that the ini file would trim, carries the text marker inside quotes.
const QLatin1String kIntegerTag("dword:");
// When a stored value starts with this marker, read removes it.
const QLatin1String kTextTag("sz:");

// The ini file trims blanks and control characters from both ends of a value.
bool endsInBlank(const QString& text)
{
    // Code points up to 0x20 count as blank, which covers spaces, tabs and line ends at either
    // end.
    return !text.isEmpty() && (text.front().unicode() <= 0x20 || text.back().unicode() <= 0x20);
}

// Plain text is stored as it is. Text that starts with either tag or a quote, or has a blank at an
// end, is wrapped in quotes with the text tag: "dword:1" is stored as "sz:dword:1" inside quotes,
// so it stays text instead of reading as the integer 1.
QString encodeText(const QString& text)
{
    const bool plain = !text.startsWith(kIntegerTag, Qt::CaseInsensitive) &&
                       !text.startsWith(kTextTag, Qt::CaseInsensitive) && !endsInBlank(text) &&
                       !text.startsWith(QLatin1Char('"'));
    return plain ? text : QLatin1Char('"') + kTextTag + text + QLatin1Char('"');
}

// Writes the value's 32 bits as eight lowercase hex digits: -1 gives dword:ffffffff and 10 gives
// dword:0000000a.
QString encodeInteger(int value)
{
    return kIntegerTag +
           QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0'));
}

// Accepts one to eight hex digits with no sign, and takes the bits as a signed 32-bit value, so
// dword:ffffffff reads back as -1. A tag followed by bad digits gives nullopt, and the value is
// then read as text.
std::optional<int> decodeInteger(const QString& stored)
{
    if (!stored.startsWith(kIntegerTag, Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = stored.mid(kIntegerTag.size());
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint v = digits.toUInt(&ok, 16);
    if (!ok || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
        return std::nullopt;
    return int(quint32(v));
}

// Blanks around the digits are allowed.
std::optional<int> decimal(const QString& text)
{
    return parseInt32(text.trimmed());
}

}  // namespace

QString registryFileName()
{
    // A relative XDG_CONFIG_HOME is ignored, just like an unset one.
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1String("/.config");
    return QDir(base).filePath(QStringLiteral("VuvuviZedavado/registry.ini"));
}

bool RegistryKey::open(const QString& path)
{
    QString p = path;
    while (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    // Leading backslashes are dropped first. validateEntry then checks the path with a placeholder
    // name and empty text, and a path it refuses leaves the key closed.
    if (!validateEntry(p, QStringLiteral("x"), QString()).isEmpty()) {
        m_path.clear();
        return false;
    }
    m_path = p;
    return true;
}

void RegistryKey::close()
{
    m_path.clear();
}

RegistryKey::Stored RegistryKey::read(const QString& name) const
{
    Stored s;
    // The error is cleared on every read, so it always describes the latest read only.
    m_readError.clear();
    if (!isOpen())
        return s;
    const IniDocument doc = IniDocument::load(registryFileName(), &m_readError);
    const std::optional<QString> stored = doc.value(m_path, name);
    if (!stored)
        return s;
    if (const auto v = decodeInteger(*stored)) {
        s.kind = RegistryValueKind::Integer;
        s.integer = *v;
        return s;
    }
    s.kind = RegistryValueKind::Text;
    s.text = stored->startsWith(kTextTag, Qt::CaseInsensitive) ? stored->mid(kTextTag.size())
                                                                : *stored;
    return s;
}

RegistryValueKind RegistryKey::kind(const QString& name) const
{
    return read(name).kind;
}

QString RegistryKey::readString(const QString& name, const QString& defaultText) const
{
    const Stored s = read(name);
    switch (s.kind) {
    case RegistryValueKind::Text:
        return s.text;
    case RegistryValueKind::Integer:
        return QString::number(s.integer);
    case RegistryValueKind::Missing:
        break;
    }
    return defaultText;
}

int RegistryKey::readInteger(const QString& name, int defaultValue) const
{
    const Stored s = read(name);
    switch (s.kind) {
    case RegistryValueKind::Integer:
        return s.integer;
    case RegistryValueKind::Text:
        // A text value counts when it holds a decimal number: "42" gives 42, and "abc" gives the
        // default.
        return decimal(s.text).value_or(defaultValue);
    case RegistryValueKind::Missing:
        break;
    }
    return defaultValue;
}

bool RegistryKey::readBool(const QString& name, bool defaultValue) const
{
    // The default goes in as 1 or 0. A stored 0 gives false, any other integer gives true, and a
    // text that is not a number gives the default.
    return readInteger(name, defaultValue ? 1 : 0) != 0;
}

// A nullopt encoded value means the entry is deleted.
bool RegistryKey::store(const QString& name, const std::optional<QString>& encoded,
                        QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isOpen())
        return fail(QStringLiteral("No registry key is open"));
    const QString invalid = validateEntry(m_path, name, encoded.value_or(QString()));
    if (!invalid.isEmpty())
        return fail(invalid);
    const QString file = registryFileName();
    QString readError;
    IniDocument doc = IniDocument::load(file, &readError);
    // Writing over a file we could not read would lose every other value in it.
    if (!readError.isEmpty())
        return fail(readError);
    if (encoded)
        doc.setValue(m_path, name, *encoded);
    else if (!doc.removeKey(m_path, name))
        return true;
    // The folder is created only when something is about to be written.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return fail(QStringLiteral("Cannot create the folder of %1").arg(file));
    return doc.save(file, error);
}

bool RegistryKey::writeString(const QString& name, const QString& value, QString* error)
{
    return store(name, encodeText(value), error);
}

bool RegistryKey::writeInteger(const QString& name, int value, QString* error)
{
    return store(name, encodeInteger(value), error);
}

bool RegistryKey::deleteValue(const QString& name, QString* error)
{
    return store(name, std::nullopt, error);
}

}  // namespace vimago
