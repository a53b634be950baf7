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

    QByteArray toBytes() const;
    // Written through a temporary file and a rename: a failed save leaves the old file whole.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Range { int header = -1; int end = 0; };  // lines [header+1, end) belong to the section
    std::optional<Range> findSection(const QString& section) const;
    int findKey(const Range& r, const QString& key) const;

    QStringList m_lines;
    bool m_bom = false;
    bool m_crlf = false;
    // The header line of each section's first occurrence, by case-folded name: built at the
    // first look-up, dropped by every edit, so that reading a file section by section stays
    // linear in its length.
    mutable std::optional<QHash<QString, int>> m_sectionIndex;
};

// Refuses names and values that would change the file's structure (line breaks, a key with
// "=", a section with "]"). Returns an empty text when the entry is fine, else the reason.
QString validateEntry(const QString& section, const QString& key, const QString& value);

// The private-profile operations. A read gives the value cut to capacity - 1 characters, or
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

}  // namespace vimago
