#include "platform/inifile.h"

#include "platform/atomicfile.h"
#include "platform/codepage.h"
#include "platform/systemtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace vimago {
namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

qsizetype firstNonSpace(const QString& line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i].isSpace())
        ++i;
    return i;
}

bool isSectionLine(const QString& line)
{
    const qsizetype i = firstNonSpace(line);
    return i < line.size() && line[i] == QLatin1Char('[');
}

// "[name]" -> name; nullopt for other lines. A long line costs nothing unless it is a header.
std::optional<QString> sectionName(const QString& line)
{
    if (!isSectionLine(line))
        return std::nullopt;
    const QString t = line.trimmed();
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

// Whether the line holds the key, read as keyValue does but without copying the line: a long
// value or comment is not walked for every look-up of another key.
bool lineHasKey(const QString& line, const QString& key)
{
    const auto blank = [](QChar c) { return c.unicode() <= 0x20; };
    qsizetype begin = 0;
    while (begin < line.size() && blank(line[begin]))
        ++begin;
    if (begin == line.size())
        return false;
    const QChar first = line[begin];
    if (first == QLatin1Char(';') || first == QLatin1Char('#') || first == QLatin1Char('['))
        return false;
    // The name, then blanks up to the first '='.
    if (line.size() - begin < key.size() ||
        QStringView(line).mid(begin, key.size()).compare(key, Qt::CaseInsensitive) != 0)
        return false;
    qsizetype at = begin + key.size();
    while (at < line.size() && blank(line[at]))
        ++at;
    return at < line.size() && line[at] == QLatin1Char('=');
}

const char kUtf8Mark[] = "\xEF\xBB\xBF";

// UTF-16 without its byte-order mark, told by its NUL bytes: an ini file's brackets, names,
// line ends and most of its values are ASCII or Latin-1, a unit of one zero byte and one other,
// the zero second in little-endian order and first in big-endian order. The text decoded in the
// order that more than half of the units follow, when the file has an even length and no unit
// of two zero bytes (a file padded with zeros after a crash is no UTF-16 text), and the decoder
// finds no error; nullopt otherwise. A file without NUL bytes is never taken for UTF-16.
std::optional<QPair<IniDocument::Encoding, QString>> utf16WithoutMark(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.size() % 2 != 0 || !bytes.contains('\0'))
        return std::nullopt;
    qsizetype little = 0;
    qsizetype big = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        const bool lowZero = bytes[i] == '\0';
        const bool highZero = bytes[i + 1] == '\0';
        if (lowZero && highZero)
            return std::nullopt;
        little += highZero ? 1 : 0;
        big += lowZero ? 1 : 0;
    }
    const qsizetype units = bytes.size() / 2;
    if (little * 2 <= units && big * 2 <= units)
        return std::nullopt;
    const auto encoding = little * 2 > units ? IniDocument::Encoding::Utf16LE
                                             : IniDocument::Encoding::Utf16BE;
    QStringDecoder utf16(encoding == IniDocument::Encoding::Utf16LE ? QStringDecoder::Utf16LE
                                                                    : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    QString text = utf16.decode(bytes);
    if (utf16.hasError())
        return std::nullopt;
    return QPair<IniDocument::Encoding, QString>(encoding, std::move(text));
}

// Bytes of a UTF-8 or Windows-1250 text that holds NUL characters may look like UTF-16 without
// a mark: they go out behind the UTF-8 mark, so that they read back as they were written.
QByteArray markedWhereTakenForUtf16(QByteArray bytes)
{
    if (!bytes.startsWith(kUtf8Mark) && utf16WithoutMark(bytes))
        bytes.prepend(kUtf8Mark);
    return bytes;
}

}  // namespace

IniDocument IniDocument::fromText(const QByteArray& raw)
{
    IniDocument doc;
    QString text;
    if (raw.startsWith("\xFF\xFE") || raw.startsWith("\xFE\xFF")) {
        const bool little = raw.startsWith("\xFF\xFE");
        doc.m_encoding = little ? Encoding::Utf16LE : Encoding::Utf16BE;
        doc.m_bom = true;
        QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        text = utf16.decode(QByteArrayView(raw).sliced(2));
    } else if (auto utf16 = raw.startsWith(kUtf8Mark) ? std::nullopt : utf16WithoutMark(raw)) {
        // Written back the same way, without a mark.
        doc.m_encoding = utf16->first;
        text = std::move(utf16->second);
    } else {
        QByteArrayView bytes(raw);
        if (bytes.startsWith("\xEF\xBB\xBF")) {
            doc.m_bom = true;
            bytes = bytes.sliced(3);
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            doc.m_encoding = Encoding::Cp1250;
            text = fromCp1250(bytes.toByteArray());
        }
    }
    // One pass: CR LF, CR and LF each end a line.
    const QChar* at = text.constData();
    const qsizetype size = text.size();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = at[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        doc.m_lines << QString(at + begin, i - begin);
        if (c == u'\r' && i + 1 < size && at[i + 1] == QLatin1Char('\n')) {
            doc.m_crlf = true;
            ++i;
        }
        begin = i + 1;
    }
    if (begin < size)
        doc.m_lines << QString(at + begin, size - begin);
    return doc;
}

IniDocument IniDocument::load(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.exists())
        return IniDocument();
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = CannotReadText(path, SystemErrorText(errno ? errno : EIO));
        return IniDocument();
    }
    errno = 0;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = CannotReadText(path, SystemErrorText(errno ? errno : EIO));
        return IniDocument();
    }
    return fromText(bytes);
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
    while (r.end < m_lines.size() && !isSectionLine(m_lines[r.end]))
        ++r.end;
    return r;
}

int IniDocument::findKey(const Range& r, const QString& key) const
{
    for (int i = r.header + 1; i < r.end; ++i) {
        if (lineHasKey(m_lines[i], key))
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

QByteArray IniDocument::toBytes(Encoding encoding) const
{
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    qsizetype length = 0;
    for (const QString& line : m_lines)
        length += line.size() + eol.size();
    QString text;
    text.reserve(length);
    for (const QString& line : m_lines) {
        text += line;
        text += eol;
    }
    switch (encoding) {
    case Encoding::Cp1250:
        // A UTF-8 mark before Windows-1250 text stays: without it "\xFF\xFE" would open UTF-16.
        return markedWhereTakenForUtf16(
            (m_bom && m_encoding == Encoding::Cp1250 ? QByteArray(kUtf8Mark) : QByteArray()) +
            toCp1250(text));
    case Encoding::Utf16LE:
    case Encoding::Utf16BE: {
        // With its mark as the file had it; a file of another encoding turned into UTF-16 gets
        // one, as a Windows editor writes it.
        const bool mark = m_bom || m_encoding != encoding;
        QStringEncoder utf16(encoding == Encoding::Utf16LE ? QStringEncoder::Utf16LE
                                                           : QStringEncoder::Utf16BE,
                             mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return utf16.encode(text);
    }
    case Encoding::Utf8:
        break;
    }
    return markedWhereTakenForUtf16((m_bom ? QByteArray(kUtf8Mark) : QByteArray()) + text.toUtf8());
}

bool IniDocument::encode(QByteArray* bytes) const
{
    QByteArray out = toBytes();
    // Windows-1250 holds only some of the characters: a text outside it would come back as '?'.
    if (m_encoding == Encoding::Cp1250) {
        for (const QString& line : m_lines) {
            if (fromCp1250(toCp1250(line)) != line)
                return false;
        }
        // Once an edit has taken out the bytes that made the file Windows-1250, the rest may
        // read as UTF-8 ("Ä™" as "ę"): the file then goes out in UTF-8 with its mark instead.
        const bool high = std::any_of(out.cbegin(), out.cend(), [](char c) { return c & 0x80; });
        if (high) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString asUtf8 = utf8.decode(out);  // decoding happens on the conversion
            if (!utf8.hasError()) {
                out = toBytes(Encoding::Utf8);
                if (!out.startsWith(kUtf8Mark))
                    out.prepend(kUtf8Mark);
            }
        }
    }
    *bytes = std::move(out);
    return true;
}

bool IniDocument::save(const QString& path, QString* error) const
{
    QByteArray bytes;
    if (!encode(&bytes)) {
        if (error)
            *error = CannotWriteText(
                path, PlatformText(QString::fromUtf8("nowy tekst nie mieści się w kodowaniu pliku "
                                                     "(Windows-1250)"),
                                   QStringLiteral("TextNotInCodePage")));
        return false;
    }
    QString why;
    if (!WriteFileAtomically(path, bytes, &why)) {
        if (error)
            *error = CannotWriteText(path, why);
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
        return PlatformText(QString::fromUtf8("Niepoprawna nazwa sekcji \"%1\""),
                            QStringLiteral("IniBadSection"))
            .arg(section);
    if (key.trimmed().isEmpty() || hasBreak(key) || key.contains(QLatin1Char('=')) ||
        key.trimmed().startsWith(QLatin1Char('[')))
        return PlatformText(QString::fromUtf8("Niepoprawna nazwa klucza \"%1\" w sekcji [%2]"),
                            QStringLiteral("IniBadKey"))
            .arg(key, section);
    if (hasBreak(value))
        return PlatformText(QString::fromUtf8("Wartość %1 w sekcji [%2] zawiera koniec wiersza"),
                            QStringLiteral("IniValueLineBreak"))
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

namespace {

// What tells that a file changed on the disk since it was read.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    timespec changed{};
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// nullopt for a file that is not there.
std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    FileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modified = st.st_mtim;
    s.changed = st.st_ctim;
    return s;
}

struct CachedFile {
    IniDocument doc;
    std::optional<FileStamp> stamp;
    bool dirty = false;
};

// The files the profile functions read, parsed once. A handful are in use (the settings, the
// password); the cache stays that small.
struct ProfileCache {
    QMutex mutex;
    QHash<QString, CachedFile> files;
    int batches = 0;
    // Why writes failed that nobody asked about (a batch's end, the flush before a box): the
    // next commit reports them, so that a batch's lost changes do not pass for saved.
    QStringList unreported;

    // The file's parsed copy, read again when the disk's copy changed; nullptr with *error when
    // it cannot be read. Called with the mutex held.
    CachedFile* get(const QString& path, QString* error)
    {
        auto it = files.find(path);
        if (it != files.end() && it->dirty)
            return &*it;
        const std::optional<FileStamp> now = stampOf(path);
        if (it != files.end() && it->stamp == now)
            return &*it;
        QString readError;
        IniDocument doc = IniDocument::load(path, &readError);
        if (!readError.isEmpty()) {
            files.remove(path);
            if (error)
                *error = readError;
            return nullptr;
        }
        if (files.size() >= 16) {
            for (auto i = files.begin(); i != files.end();)
                i = i->dirty ? std::next(i) : files.erase(i);
        }
        CachedFile& cached = files[path];
        cached.doc = std::move(doc);
        cached.stamp = now;
        cached.dirty = false;
        return &cached;
    }

    // Writes the file's copy; a failed write drops it, so the next read takes the disk's.
    bool write(const QString& path, CachedFile& cached, QString* error)
    {
        cached.dirty = false;
        if (!cached.doc.save(path, error)) {
            files.remove(path);
            return false;
        }
        cached.stamp = stampOf(path);
        return true;
    }

    bool changed(const QString& path, CachedFile& cached, QString* error)
    {
        if (batches > 0) {
            cached.dirty = true;
            return true;
        }
        return write(path, cached, error);
    }

    bool flush(QString* error)
    {
        QStringList failures;
        const QStringList paths = files.keys();
        for (const QString& path : paths) {
            auto it = files.find(path);
            if (it == files.end() || !it->dirty)
                continue;
            QString why;
            if (!write(path, *it, &why))
                failures << why;
        }
        if (!error) {
            unreported << failures;
            return failures.isEmpty();
        }
        failures = unreported + failures;
        unreported.clear();
        if (!failures.isEmpty())
            *error = failures.join(QLatin1Char('\n'));
        return failures.isEmpty();
    }
};

ProfileCache& profileCache()
{
    static ProfileCache cache;
    return cache;
}

QString cacheKey(const QString& file)
{
    return QFileInfo(file).absoluteFilePath();
}

}  // namespace

std::optional<QString> readProfileValue(const QString& file, const QString& section,
                                        const QString& key)
{
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    const CachedFile* cached = cache.get(cacheKey(file), nullptr);
    return cached ? cached->doc.value(section, key) : std::nullopt;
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
    const QString path = cacheKey(file);
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    CachedFile* cached = cache.get(path, error);
    if (!cached)
        return false;
    const auto old = cached->doc.value(section, key);
    if (old && *old == value && (cached->dirty || cached->stamp))
        return true;
    cached->doc.setValue(section, key, value);
    return cache.changed(path, *cached, error);
}

bool deleteProfileKey(const QString& section, const QString& key, const QString& file,
                      QString* error)
{
    const QString path = cacheKey(file);
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    CachedFile* cached = cache.get(path, error);
    if (!cached)
        return false;
    if (!cached->doc.removeKey(section, key))
        return true;
    return cache.changed(path, *cached, error);
}

IniWriteBatch::IniWriteBatch()
{
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    ++cache.batches;
}

IniWriteBatch::~IniWriteBatch()
{
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    if (--cache.batches == 0)
        cache.flush(nullptr);
}

void FlushProfileWrites()
{
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    cache.flush(nullptr);
}

bool ProfileWritesDeferred()
{
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    return cache.batches > 0;
}

bool IniWriteBatch::commit(QString* error)
{
    ProfileCache& cache = profileCache();
    QMutexLocker lock(&cache.mutex);
    return cache.flush(error);
}

}  // namespace vimago
