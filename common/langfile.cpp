/*
 * Loads a language file from the program folder into a case-folded hash, keeps it as the single
 * current file and applies it to windows and their components; it can also write the windows'
 * present texts out as a template. OpenLanguageFile replaces the current file, with nothing when
 * the open fails. LangText reads section Misc of the current file. ApplyFormTexts reads each
 * window's own section key by key and sets texts through the control table's Caption, Hint and
 * list accessors. In both directions "*|*" in the file stands for a CR LF line break, converted by
 * DecodeLineBreaks and EncodeLineBreaks.
 */
#include "common/langfile.h"

#include "common/controlkinds.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "platform/systemtext.h"

#include <QApplication>
#include <QFileInfo>
#include <QSet>
#include <QWidget>
#include <algorithm>

namespace vimago {
namespace {

const QString kMisc = QStringLiteral("Misc");
// Sentinel default for memo lines: a missing key returns it and the line stays, while a key with
// an empty value empties the line. A translation that is literally this word also leaves the line
// as it is.
const QString kKeepLine = QStringLiteral("fsdef");
const QString kCaption = QStringLiteral("Caption");
const QString kHint = QStringLiteral("Hint");
const QString kDataField = QStringLiteral("DataField");
const QString kBreak = QStringLiteral("*|*");
const QString kCrLf = QStringLiteral("\r\n");

// The one current language file; main thread only.
LanguageFilePtr& current()
{
    // CurrentLanguageFile and CurrentLanguageFileName copy this pointer, so a file they obtained
    // stays alive through a later open.
    static LanguageFilePtr file;
    return file;
}

// indexedKey("Main.memo1", ".lines[", 2) gives "Main.memo1.lines[2]".
QString indexedKey(const QString& prefix, const char* list, int index)
{
    return prefix + QLatin1String(list) + QString::number(index) + QLatin1Char(']');
}

// Lines are read and written only for memo-kind components that have no DataField property.
bool isMemoWithoutDataField(const QObject* c)
{
    return controlKind(c).list == ListKind::MemoLines && !HasNamedProperty(c, kDataField);
}

bool hasItems(const QObject* c)
{
    const ListKind list = controlKind(c).list;
    return list == ListKind::RadioItems || list == ListKind::ComboItems;
}

}  // namespace

namespace {

// Case folding makes "Main"/"Main.Caption" and "MAIN"/"main.caption" the same key. The line break
// keeps section "ab" with key "c" apart from section "a" with key "bc".
QString lookupKey(const QString& section, const QString& key)
{
    return section.toCaseFolded() + QLatin1Char('\n') + key.toCaseFolded();
}

}  // namespace

// Indexed once, so that translating a window costs hash lookups and not scans of the file.
// As in the ini module, the first section of a name and its first key of a name count.
LanguageFile::LanguageFile(QString path, IniDocument doc) : m_path(std::move(path))
{
    // A repeated section adds nothing: the document reads the first of a name.
    QSet<QString> seen;
    for (const QString& section : doc.sections()) {
        // Sections match by folded name, so a later "[main]" after "[Main]" is skipped.
        const QString folded = section.toCaseFolded();
        if (seen.contains(folded))
            continue;
        seen.insert(folded);
        for (const auto& [key, value] : doc.entries(section)) {
            const QString k = lookupKey(section, key);
            // Within a section, the first key of a given folded name wins.
            if (!m_values.contains(k))
                m_values.insert(k, value);
        }
    }
}

std::optional<QString> LanguageFile::value(const QString& section, const QString& key) const
{
    const auto it = m_values.constFind(lookupKey(section, key));
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

QString LanguageFile::read(const QString& section, const QString& key,
                           const QString& defaultText) const
{
    // A key present with an empty value gives the empty text, not the default.
    return value(section, key).value_or(defaultText);
}

LanguageFilePtr OpenLanguageFile(const QString& fileName)
{
    LanguageFilePtr opened;
    // The language file lives beside the programs; a name that reaches elsewhere opens nothing.
    if (isBareFileName(fileName)) {
        const QString path = programFolder() + QLatin1Char('/') + fileName;
        if (QFileInfo(path).isFile()) {
            QString error;
            IniDocument doc = IniDocument::load(path, &error);
            // An unreadable file counts as a missing one: the windows keep their texts.
            if (error.isEmpty())
                opened = std::make_shared<const LanguageFile>(path, std::move(doc));
        }
    }
    // Assigned on every path, so a failed open also drops the file that was current before.
    current() = opened;
    return opened;
}

LanguageFilePtr CurrentLanguageFile() { return current(); }

QString CurrentLanguageFileName()
{
    const LanguageFilePtr file = current();
    return file ? QFileInfo(file->path()).fileName() : QString();
}

void ApplyFormTexts(QWidget* form, const LanguageFile& file)
{
    // The window's object name is both its section and the first part of every key, as in section
    // "Main" with key "Main.btnOk.Caption".
    const QString n = form->objectName();
    if (n.isEmpty())
        return;
    const QString& s = n;
    const QString caption = file.read(s, n + QLatin1String(".Caption"), QString());
    // An empty or missing caption keeps the window's title.
    if (!caption.isEmpty())
        form->setWindowTitle(toWidgetText(caption));

    for (QObject* c : windowComponents(form)) {
        const QString prefix = n + QLatin1Char('.') + c->objectName();
        const QString cap = file.read(s, prefix + QLatin1String(".Caption"), QString());
        // SetTextProperty decodes "*|*" before setting the text.
        if (!cap.isEmpty())
            SetTextProperty(c, kCaption, cap);
        const QString hint = file.read(s, prefix + QLatin1String(".Hint"), QString());
        if (!hint.isEmpty())
            SetTextProperty(c, kHint, hint);

        const ControlKindInfo& kind = controlKind(c);
        if (isMemoWithoutDataField(c)) {
            // Only as many lines as the component already has are looked up, so the file cannot
            // add lines. The lookup uses ".lines[i]" while the template writes ".Lines[i]"; the
            // two match because keys ignore case.
            const int count = int(listTexts(c).size());
            for (int i = 0; i < count; ++i) {
                const QString v = file.read(s, indexedKey(prefix, ".lines[", i), kKeepLine);
                if (v != kKeepLine)
                    setListText(c, i, v);
            }
        } else if (hasItems(c)) {
            const int count = int(listTexts(c).size());
            for (int i = 0; i < count; ++i) {
                // For items an empty value leaves the item unchanged, unlike memo lines.
                const QString v = file.read(s, indexedKey(prefix, ".items[", i), QString());
                if (!v.isEmpty())
                    setListText(c, i, v);
            }
        }
        // Runs for every component of a kind that asks for it, translated or not, so "*|*" in a
        // caption set in the window itself also becomes a line break.
        if (kind.decodeCaption && kind.caption)
            kind.setCaption(c, DecodeLineBreaks(kind.caption(c)));
    }
}

void TranslateForms(const QList<QWidget*>& forms, const LanguageFilePtr& languageFile)
{
    // With no file open the windows keep their own texts.
    if (!languageFile)
        return;
    for (QWidget* form : forms) {
        if (form)
            ApplyFormTexts(form, *languageFile);
    }
}

QString LangText(const QString& defaultText, const QString& key)
{
    const LanguageFilePtr& file = current();
    if (!file)
        return defaultText;
    // When a file is open, a default used for a missing key is decoded too; with no file, the
    // default is returned unchanged.
    return DecodeLineBreaks(file->read(kMisc, key, defaultText));
}

QString MiscText(const QString& defaultText, const QString& key)
{
    return LangText(defaultText, key);
}

namespace {

// The platform's texts (a file that cannot be written and why) come from section "Misc" too.
[[maybe_unused]] const bool g_platformTexts = (setPlatformTextSource(&LangText), true);

}  // namespace

void LangErrorBox(const QString& defaultText, const QString& key)
{
    messages().show(MsgKind::Error, QString(), LangText(defaultText, key), MsgButtons::Ok);
}

bool WriteLanguageTemplate(const QList<QWidget*>& windows, const QString& path)
{
    QString error;
    // Values are set on the loaded document rather than on a new one; a load error returns false
    // before anything is written.
    IniDocument doc = IniDocument::load(path, &error);
    if (!error.isEmpty())
        return false;
    auto put = [&doc](const QString& section, const QString& key, const QString& value) {
        // A text the ini syntax cannot hold (a stray line break) is left out.
        if (!validateEntry(section, key, value).isEmpty())
            return;
        // Readers trim blanks and one pair of quotes; quoting keeps such texts whole.
        const bool quoted = value.size() >= 2 && value.startsWith(QLatin1Char('"')) &&
                            value.endsWith(QLatin1Char('"'));
        // Values with leading or trailing blanks, or already in quotes, get one more pair: `"x"`
        // is written as `""x""`, and the reader's removal of one pair gives `"x"` again.
        if (value != value.trimmed() || quoted)
            doc.setValue(section, key, QLatin1Char('"') + value + QLatin1Char('"'));
        else
            doc.setValue(section, key, value);
    };

    for (const QWidget* w : windows) {
        const QString n = w ? w->objectName() : QString();
        if (n.isEmpty())
            continue;
        if (HasNamedProperty(w, kCaption)) {
            const QString caption = GetTextProperty(w, kCaption);
            // A caption equal to the window's name is not written.
            if (caption != n)
                put(n, n + QLatin1String(".Caption"), caption);
        }
        for (const QObject* c : windowComponents(w)) {
            const QString m = c->objectName();
            // Components named "out..." are filled at run time and never translated by hand.
            if (m.startsWith(QLatin1String("out")))
                continue;
            const QString prefix = n + QLatin1Char('.') + m;
            if (HasNamedProperty(c, kCaption)) {
                const QString caption = GetTextProperty(c, kCaption);
                if (caption != m && caption != QLatin1String("-") && !caption.isEmpty())
                    put(n, prefix + QLatin1String(".Caption"), caption);
            }
            if (HasNamedProperty(c, kHint)) {
                const QString hint = GetTextProperty(c, kHint);
                if (!hint.isEmpty())
                    put(n, prefix + QLatin1String(".Hint"), hint);
            }
            if (isMemoWithoutDataField(c)) {
                const QStringList lines = listTexts(c);
                for (int i = 0; i < lines.size(); ++i) {
                    // Lines are written up to the first one equal to the component's name; that
                    // line and all lines after it are left out.
                    if (lines[i] == m)
                        break;
                    put(n, indexedKey(prefix, ".Lines[", i), lines[i]);
                }
            } else if (hasItems(c)) {
                const QStringList items = listTexts(c);
                for (int i = 0; i < items.size(); ++i)
                    put(n, indexedKey(prefix, ".Items[", i), items[i]);
            }
        }
    }
    return doc.save(path);
}

bool WriteLanguageTemplate()
{
    QList<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const QString name = w->objectName();
        if (controlKind(w).kind == ControlKind::Window && !name.isEmpty() &&
            !name.startsWith(QLatin1String("qt_")))
            windows << w;
    }
    // Qt keeps no creation order of its windows; a stable order keeps the file diffable.
    std::sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        return a->objectName().compare(b->objectName(), Qt::CaseInsensitive) < 0;
    });
    // The target is always Custom.ini in the program folder, whatever language file is open.
    return WriteLanguageTemplate(windows, programFolder() + QLatin1String("/Custom.ini"));
}

QString DecodeLineBreaks(const QString& text)
{
    QString t = text;
    // Every "*|*" becomes CR LF, so "a*|*b" gives "a\r\nb".
    return t.replace(kBreak, kCrLf);
}

QString EncodeLineBreaks(const QString& text)
{
    QString t = text;
    return t.replace(kCrLf, kBreak);
}

QString GetTextProperty(const QObject* component, const QString& propertyName)
{
    if (!component)
        return QString();
    const ControlKindInfo& kind = controlKind(component);
    // Caption and Hint go through the control table's getters; a kind without a getter gives the
    // empty text.
    if (propertyName == kCaption)
        return kind.caption ? EncodeLineBreaks(kind.caption(component)) : QString();
    if (propertyName == kHint)
        return kind.hint ? EncodeLineBreaks(kind.hint(component)) : QString();
    const QVariant v = component->property(propertyName.toUtf8().constData());
    // Any other name must be a property that currently holds a QString; a missing property gives
    // an invalid QVariant, and so the empty text.
    if (v.metaType().id() != QMetaType::QString)
        return QString();
    return EncodeLineBreaks(v.toString());
}

void SetTextProperty(QObject* component, const QString& propertyName, const QString& value)
{
    // An empty value never clears a text.
    if (!component || value.isEmpty())
        return;
    const QString text = DecodeLineBreaks(value);
    const ControlKindInfo& kind = controlKind(component);
    if (propertyName == kCaption) {
        if (kind.setCaption)
            kind.setCaption(component, text);
        return;
    }
    if (propertyName == kHint) {
        if (kind.setHint)
            kind.setHint(component, text);
        return;
    }
    const QByteArray name = propertyName.toUtf8();
    // The value is set only when the property already holds a QString, because setProperty on an
    // undeclared name would create a dynamic property instead.
    if (component->property(name.constData()).metaType().id() == QMetaType::QString)
        component->setProperty(name.constData(), text);
}

bool HasNamedProperty(const QObject* component, const QString& propertyName)
{
    // An unnamed component counts as having no property, which keeps it out of the template's
    // Caption and Hint keys.
    if (!component || component->objectName().isEmpty())
        return false;
    const ControlKindInfo& kind = controlKind(component);
    if (propertyName == kCaption)
        return kind.caption != nullptr;
    if (propertyName == kHint)
        return kind.hint != nullptr;
    const QByteArray name = propertyName.toUtf8();
    // The property may be declared by the class or be a dynamic one already set on the object.
    return component->metaObject()->indexOfProperty(name.constData()) >= 0 ||
           component->dynamicPropertyNames().contains(name);
}

}  // namespace vimago
