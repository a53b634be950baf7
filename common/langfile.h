#pragma once
#include "platform/inifile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace vimago {

// A language file held whole in memory: one section per window (keys "<window>.Caption",
// "<window>.<component>.Caption", ".Hint", ".lines[i]", ".items[i]") and section "Misc" with
// the message texts. Names match without case.
class LanguageFile {
public:
    LanguageFile(QString path, IniDocument doc);
    QString path() const { return m_path; }
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString read(const QString& section, const QString& key, const QString& defaultText) const;

private:
    QString m_path;
    // Lower-case section and key, joined by a line break (which neither can hold).
    QHash<QString, QString> m_values;
};

using LanguageFilePtr = std::shared_ptr<const LanguageFile>;

// Opens FileName in the program folder and makes it the current language file. A missing
// file, or a name that is not a bare file name, gives none and clears the current file.
LanguageFilePtr OpenLanguageFile(const QString& fileName);
LanguageFilePtr CurrentLanguageFile();
// The current file's bare name ("Polish.ini"); empty when none is open.
QString CurrentLanguageFileName();

// Applies the file to each window in order; null entries are skipped.
void TranslateForms(const QList<QWidget*>& forms, const LanguageFilePtr& languageFile);
void ApplyFormTexts(QWidget* form, const LanguageFile& languageFile);

// Key in section "Misc" of the current file, with "*|*" decoded; Default when no file is
// open or the key is missing. A key with an empty value gives the empty text.
QString LangText(const QString& defaultText, const QString& key);
QString MiscText(const QString& defaultText, const QString& key);
// The error box (OK only, the application's name as title) with LangText(defaultText, key).
void LangErrorBox(const QString& defaultText, const QString& key);

// Writes "Custom.ini" in the program folder: every translatable text of the application's
// named windows. Returns false when the file could not be written (callers say nothing).
bool WriteLanguageTemplate();
// The same for the given windows, into the given file (used for one window's section too).
bool WriteLanguageTemplate(const QList<QWidget*>& windows, const QString& path);

QString DecodeLineBreaks(const QString& text);  // "*|*" -> CR LF
QString EncodeLineBreaks(const QString& text);  // CR LF -> "*|*"; lone CR or LF kept

// Text properties by name: "Caption" and "Hint" as the control table gives them, any other
// name through a QString Qt property of the object.
QString GetTextProperty(const QObject* component, const QString& propertyName);
void SetTextProperty(QObject* component, const QString& propertyName, const QString& value);
bool HasNamedProperty(const QObject* component, const QString& propertyName);

}  // namespace vimago
