#pragma once
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace vimago {

// An ini file held as its lines, so that an edit changes only the line it concerns and every
// comment, blank line and unknown entry survives. Section and key names match without case;
// a missing key (nullopt) is distinct from an empty value.
class IniDocument {
public:
    // The encoding a file came in, and is written back in: UTF-8 (with or without its byte-order
    // mark), Windows-1250 (bytes that are not UTF-8), UTF-16 with its byte-order mark (a Windows
    // editor's "Unicode"), or without one, told by its NUL bytes (the ASCII half of most of its
    // units) and written back without one.
    enum class Encoding { Utf8, Cp1250, Utf16LE, Utf16BE };

    // A missing file gives an empty document; a file that cannot be read sets *error.
    static IniDocument load(const QString& path, QString* error = nullptr);
    static IniDocument fromText(const QByteArray& bytes);

    std::optional<QString> value(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    QList<QPair<QString, QString>> entries(const QString& section) const;

    // Names and values must be valid (see validateEntry); the caller checks first.
    void setValue(const QString& section, const QString& key, const QString& value);
    bool removeKey(const QString& section, const QString& key);
    bool removeSection(const QString& section);

    Encoding encoding() const { return m_encoding; }
    // The file's bytes in its own encoding; false, with the bytes left alone, where a text does
    // not fit it (a new text outside Windows-1250). Windows-1250 bytes that would read back as
    // UTF-8 go out as UTF-8 with its mark.
    bool encode(QByteArray* bytes) const;
    // The same in the given encoding, a character it cannot hold as '?'.
    QByteArray toBytes(Encoding encoding) const;
    QByteArray toBytes() const { return toBytes(m_encoding); }
    // Written through a temporary file and a rename in the file's encoding: a failed save
    // leaves the old file whole; *error is in the operator's language.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Range { int header = -1; int end = 0; };  // lines [header+1, end) belong to the section
    std::optional<Range> findSection(const QString& section) const;
    int findKey(const Range& r, const QString& key) const;

    QStringList m_lines;
    Encoding m_encoding = Encoding::Utf8;
    bool m_bom = false;
    bool m_crlf = false;
    // The header line of each section's first occurrence, by case-folded name: built at the
    // first look-up, kept up to date by setValue, dropped by a removal, so that reading a file
    // section by section stays linear in its length.
    mutable std::optional<QHash<QString, int>> m_sectionIndex;
};

// Refuses names and values that would change the file's structure (line breaks, a key with
// "=", a section with "]"). Returns an empty text when the entry is fine, else the reason.
QString validateEntry(const QString& section, const QString& key, const QString& value);

// The private-profile operations. Each file is read once and kept parsed while it stays as it
// is on the disk (its size, times and inode); a write edits that copy and writes the file, or,
// inside an IniWriteBatch, once at the batch's end. A read gives the value cut to capacity - 1 characters, or
// the default when the file, section or key is missing.
QString getProfileString(const QString& section, const QString& key, const QString& defaultText,
                         int capacity, const QString& file);
std::optional<QString> readProfileValue(const QString& file, const QString& section,
                                        const QString& key);
// Creates the file, section and key as needed. Returns false with *error on a refused value or
// a failed write; the file then keeps its former content.
bool writeProfileString(const QString& section, const QString& key, const QString& value,
                        const QString& file, QString* error = nullptr);
bool deleteProfileKey(const QString& section, const QString& key, const QString& file,
                      QString* error = nullptr);

// Groups the profile writes of a stretch of work (the program's start) into one write
// of each file changed, at commit() or at the end of the outermost batch. Reads inside see the
// batch's changes. A file whose write fails keeps its former content, and the changes are gone.
class IniWriteBatch {
public:
    IniWriteBatch();
    ~IniWriteBatch();
    IniWriteBatch(const IniWriteBatch&) = delete;
    IniWriteBatch& operator=(const IniWriteBatch&) = delete;
    // Writes now what the batches so far changed (an inner batch too); false with *error (the
    // reasons, one line a file) when a file could not be written, now or at an earlier batch's
    // end or flush that nobody asked about.
    bool commit(QString* error = nullptr);
};

// Writes what the open batches changed so far: before a box waits for the operator, so that a
// program ended meanwhile loses nothing it had set.
void FlushProfileWrites();
// A batch is open: a write that succeeds now has only been noted, not yet written.
bool ProfileWritesDeferred();

}  // namespace vimago
