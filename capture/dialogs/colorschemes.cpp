/*
 * Turns the scheme buttons of the colour correction into calls on ColorSchemes, taking names from
 * the SchemeListView and values to and from ColorCorrection, and shows the outcome of failures,
 * stores and deletes in plain OK messages. The numbers ColorSchemes returns carry the outcome:
 * below zero is a file error whose text comes back through the error out-parameter, zero means no
 * scheme of that name, and a positive number is the scheme's slot. After a store that added a name
 * and after each delete the list is read again, so the combo box follows the file.
 */
#include "capture/dialogs/colorschemes.h"

#include "common/langfile.h"
#include "platform/messages.h"

namespace vimago {
namespace {

// Closes the quote that the language texts open just before the scheme name.
const QString kQuote = QStringLiteral("\"");

void say(const QString& text)
{
    // Every message here goes through this call: no caption and a single OK button.
    messages().show(MsgKind::Plain, QString(), text, MsgButtons::Ok);
}

QString noSchemeNamed(const QString& name)
{
    // The name ends up between quotes; DeleteSchema adds a full stop after the closing one.
    return LangText(QStringLiteral("Brak schematu korekcji koloru o nazwie: \""),
                    QStringLiteral("NoColorSchemaNamed")) +
           name + kQuote;
}

}  // namespace

void ColorSchemeCommands::fileError(const QString& error) const
{
    say(LangText(QStringLiteral("Błąd pliku schematów korekcji koloru: "),
                 QStringLiteral("ColorSchemaFileError")) +
        error);
}

void ColorSchemeCommands::LoadSchemaList()
{
    QString error;
    // Names gives no list when the file cannot be read; the list is then still set, to an empty
    // one, before the error is shown, so names from an earlier read do not remain.
    const std::optional<QStringList> names = m_schemes.Names(&error);
    m_list.setSchemes(names.value_or(QStringList()));
    if (!names)
        fileError(error);
}

void ColorSchemeCommands::ApplySchema()
{
    const QString name = m_list.selectedScheme();
    // With nothing selected there is nothing to apply, and no message either.
    if (name.isEmpty())
        return;
    QString error;
    const int slot = m_schemes.FindSlot(name, &error);
    // A negative slot is a file failure; zero, tested next, is a name the file does not hold.
    if (slot < 0) {
        fileError(error);
        return;
    }
    if (slot == 0) {
        say(noSchemeNamed(name));
        return;
    }
    const std::optional<ColorValues> values = m_schemes.ReadSchema(slot, &error);
    if (!values) {
        // The boxes keep what they show.
        say(LangText(QStringLiteral("Nie można odczytać schematu korekcji koloru o nazwie: \""),
                     QStringLiteral("ColorSchemaUnreadable")) +
            name + kQuote + QLatin1Char('\n') + error);
        return;
    }
    // Only a complete read reaches the sliders.
    m_correction.ValuesToSliders(*values);
}

void ColorSchemeCommands::AddSchema()
{
    // The selected name is offered as the proposed answer; a false return from the asker, such as
    // a cancelled question, ends the command without a message.
    QString answer = m_list.selectedScheme();
    if (!m_asker(LangText(QStringLiteral("Nowy schemat koloru"), QStringLiteral("NewSchemaColor")),
                 LangText(QStringLiteral("Dodaj/zmień schemat koloru"),
                          QStringLiteral("AddChangeSchemaColor")),
                 answer))
        return;
    // Trimmed first, so an answer of spaces alone counts as no name.
    const QString name = answer.trimmed();
    if (name.isEmpty()) {
        say(LangText(QStringLiteral("Schemat korekty koloru musi mieć nazwę"),
                     QStringLiteral("ColorSchemaMustBeNamed")));
        return;
    }
    QString error;
    const ColorSchemes::Stored stored = m_schemes.AddSchema(name, m_correction.Values(), &error);
    // A full file is tested before the slot, so it gets its own message instead of a file error.
    if (stored.full) {
        say(MiscText(QStringLiteral("Nie zapisano schematu: wszystkie 99 miejsc na schematy "
                                    "korekcji koloru jest zajętych. Usuń jeden ze schematów "
                                    "albo zapisz pod nazwą istniejącego."),
                     QStringLiteral("ColorSchemaNoFreeSlot")));
        return;
    }
    if (stored.slot < 0) {
        fileError(error);
        return;
    }
    // setSchemes leaves nothing selected, so after reloading a list that gained a name the stored
    // name is selected again.
    if (stored.named) {
        LoadSchemaList();
        m_list.selectScheme(name);
    }
    say(LangText(QStringLiteral("Schemat został zapisany."), QStringLiteral("ColorSchemaSaved")));
}

void ColorSchemeCommands::DeleteSchema()
{
    const QString name = m_list.selectedScheme();
    if (name.isEmpty())
        return;
    QString error;
    const int slot = m_schemes.DeleteSchema(name, &error);
    if (slot < 0) {
        fileError(error);
        return;
    }
    if (slot == 0) {
        say(noSchemeNamed(name) + QLatin1Char('.'));
        return;
    }
    // Reloaded before the message, so the deleted name is already gone from the list while the
    // operator reads it.
    LoadSchemaList();
    say(LangText(QStringLiteral("Schemat korekcji koloru o nazwie: \""),
                 QStringLiteral("ColorSchemaNamed")) +
        name +
        LangText(QStringLiteral("\" został usunięty."), QStringLiteral("WasRemoved")));
}

}  // namespace vimago
