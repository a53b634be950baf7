/*
 * Reads and writes one ini entry through the platform profile functions, with the file name
 * resolved in the program folder. The name setters cut their values to kMaxText characters. text()
 * reads the raw entry, and value() and state() interpret that same text as a number or a true
 * word. The matching writers store a text form through setText.
 */
#include "common/profile.h"

#include "platform/inttext.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <limits>

namespace vimago {
namespace {

void assignCut(QString& field, const QString& v)
{
    // A 300-character value keeps its first 255 characters; the assignment is skipped when nothing
    // changes.
    const QString cut = v.left(TProfile::kMaxText);
    if (field != cut)
        field = cut;
}

}  // namespace

TProfile::TProfile(QObject* owner) : QObject(owner) {}

void TProfile::setDefaultText(const QString& v) { assignCut(m_defaultText, v); }
void TProfile::setEntry(const QString& v) { assignCut(m_entry, v); }
void TProfile::setFileName(const QString& v) { assignCut(m_fileName, v); }
void TProfile::setSection(const QString& v) { assignCut(m_section, v); }

bool TProfile::ready() const
{
    return !m_section.isEmpty() && !m_entry.isEmpty() && !m_fileName.isEmpty();
}

QString TProfile::filePath() const
{
    return resolveInProgramFolder(m_fileName);
}

QString TProfile::text() const
{
    if (!ready())
        return QString();
    // Passes kMaxText + 1 as the read limit. When the entry is absent, the default text is what
    // comes back.
    return getProfileString(m_section, m_entry, m_defaultText, kMaxText + 1, filePath());
}

bool TProfile::setText(const QString& v)
{
    // Cleared first, so that after a call outside the ready state lastError() is empty.
    m_lastError.clear();
    if (!ready())
        return true;
    return writeProfileString(m_section, m_entry, v, filePath(), &m_lastError);
}

int TProfile::value() const
{
    const QString t = text();
    // "42" gives 42; "yes" is not a number and gives 1; "abc" gives 0.
    if (const auto n = parseInt32(t))
        return *n;
    return isTrueText(t) ? 1 : 0;
}

bool TProfile::setValue(int v)
{
    return setText(QString::number(v));
}

bool TProfile::state() const
{
    return isTrueText(text());
}

bool TProfile::setState(bool v)
{
    return setText(v ? QStringLiteral("True") : QStringLiteral("False"));
}

bool TProfile::isTrueText(const QString& text)
{
    if (text == QLatin1String("1"))
        return true;
    QString upper = text;
    for (QChar& c : upper) {
        // Upper-cases ASCII letters only, so "true" and "Yes" match, while other letters stay as
        // they are.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper == QLatin1String("TRUE") || upper == QLatin1String("YES");
}

}  // namespace vimago
