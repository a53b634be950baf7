#pragma once
#include <QString>
#include <optional>

namespace vimago {

// The per-user registry, kept in the ini file $XDG_CONFIG_HOME/VuvuviZedavado/registry.ini
// (~/.config when the variable is unset or not absolute). A key path of HKEY_CURRENT_USER
// ("Software\\VuvuviZedavado") is a section; its values are the section's entries.
QString registryFileName();

// The kinds a stored value can have, as in the registry: a text or a 32-bit integer.
enum class RegistryValueKind { Missing, Text, Integer };

// One key under HKEY_CURRENT_USER. Names match without case. Every read looks at the file,
// every write goes through the ini module (temporary file and rename), so a failed write
// leaves the values stored before untouched.
class RegistryKey {
public:
    RegistryKey() = default;
    // Opens (and on the first write creates) the key; false for an empty or invalid path.
    bool open(const QString& path);
    void close();
    bool isOpen() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

    RegistryValueKind kind(const QString& name) const;
    bool valueExists(const QString& name) const { return kind(name) != RegistryValueKind::Missing; }

    // A missing value gives the default. An integer read as text gives its decimal digits.
    QString readString(const QString& name, const QString& defaultText) const;
    // A text value is taken as a decimal number; a text that is no number gives the default.
    int readInteger(const QString& name, int defaultValue) const;
    // True when the integer read (as above) is not 0.
    bool readBool(const QString& name, bool defaultValue) const;

    // Each returns false with *error when the key is not open, the name or text cannot be
    // stored, or the file cannot be read or written.
    bool writeString(const QString& name, const QString& value, QString* error = nullptr);
    bool writeInteger(const QString& name, int value, QString* error = nullptr);
    bool deleteValue(const QString& name, QString* error = nullptr);

    // The error of the last read that could not look at the file (empty when none).
    QString lastReadError() const { return m_readError; }

private:
    struct Stored {
        RegistryValueKind kind = RegistryValueKind::Missing;
        QString text;
        int integer = 0;
    };
    Stored read(const QString& name) const;
    bool store(const QString& name, const std::optional<QString>& encoded, QString* error);

    QString m_path;
    mutable QString m_readError;
};

}  // namespace vimago
