#include "common/profile.h"

#include "platform/inifile.h"
#include "platform/programfolder.h"

#include <limits>

namespace vimago {
namespace {

void assignCut(QString& field, const QString& v)
{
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
    return getProfileString(m_section, m_entry, m_defaultText, kMaxText + 1, filePath());
}

bool TProfile::setText(const QString& v)
{
    m_lastError.clear();
    if (!ready())
        return true;
    return writeProfileString(m_section, m_entry, v, filePath(), &m_lastError);
}

int TProfile::value() const
{
    const QString t = text();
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
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper == QLatin1String("TRUE") || upper == QLatin1String("YES");
}

std::optional<int> parseInt32(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    long long v = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        if (v > 2147483648LL)
            return std::nullopt;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return std::nullopt;
    return int(v);
}

}  // namespace vimago
