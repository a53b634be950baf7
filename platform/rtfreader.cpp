#include "platform/rtfreader.h"

#include "platform/codepage.h"

#include <QColor>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <vector>

namespace vimago {
namespace {

// Windows-1252 where it differs from Latin-1; 0xFFFD where it has no character.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Destinations whose text is never shown.
const char* const kSkippedDestinations[] = {
    "fonttbl", "filetbl", "stylesheet", "listtable", "listoverridetable", "revtbl",
    "rsidtbl", "info", "pict", "object", "objdata", "header", "headerl", "headerr",
    "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "fldinst",
    "xmlnstbl", "generator", "themedata", "colorschememapping", "datastore",
    "latentstyles", "pgdsctbl", "bkmkstart", "bkmkend", "nonshppict", "shppict",
    "private", "template", "userprops", "mmathPr", "listtext", "pntext", "pntxta",
    "pntxtb", "pn", "txe", "xe", "tc"};

enum class Destination { Text, Skip, ColorTable };

struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;
    int colorIndex = 0;
    int unicodeSkip = 1;   // \ucN: fallback characters after each \uN
    // Paragraph properties, kept across groups as RTF keeps them until \pard.
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    int beforeTwips = 0;
    int afterTwips = 0;
};

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// RTF's default tab stop, half an inch.
constexpr int kDefaultTabTwips = 720;

// The widest and tallest page word processors set, 22 inches: no indent or spacing of a real
// document is longer. Longer ones, up to the parameter's 32 bits, make the text layout's
// coordinates overflow and the window spin forever.
constexpr int kMaxPageTwips = 31680;

int pageLength(int twips)
{
    return std::clamp(twips, 0, kMaxPageTwips);
}

// An indent, which may run into the margin (a hanging first line).
int pageOffset(int twips)
{
    return std::clamp(twips, -kMaxPageTwips, kMaxPageTwips);
}

// Laid out taller than about 8.4 million pixels (2^23, where a float stops counting single
// pixels), a document makes Qt's text browser loop forever. The reader stops at half that
// height: tens of thousands of lines, far more than any help.
constexpr double kMaxLaidOutPixels = 4e6;

// Twips to document pixels at 96 dots per inch.
qreal pixels(int twips)
{
    return twips / 15.0;
}

class Parser {
public:
    Parser(const QByteArray& rtf, QTextDocument& document)
        : m_in(rtf), m_document(document), m_cursor(&document)
    {
    }

    RtfReadResult run();

private:
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void controlSymbol(char c);
    void text(QChar c);
    void flush();
    void endParagraph(bool newBlock);
    QTextCharFormat charFormat() const;
    void colorTableWord(const QByteArray& word, int param);
    void colorTableSeparator();
    bool consumeFallback();

    GroupState& state() { return m_stack.back(); }
    const GroupState& state() const { return m_stack.back(); }

    const QByteArray& m_in;
    QTextDocument& m_document;
    QTextCursor m_cursor;
    std::vector<GroupState> m_stack;
    qsizetype m_pos = 0;
    int m_codePage = 1252;
    int m_fallbackLeft = 0;   // fallback characters still to drop after a \uN
    bool m_nextIsDestination = false;   // after "\*"
    bool m_groupStart = false;          // the next control word opens the group
    QString m_pending;
    QTextCharFormat m_pendingFormat;
    QList<QColor> m_colors;   // invalid colour: the automatic one
    QColor m_building;
    bool m_buildingSet = false;
    // How tall the text read so far can be laid out at most: each character on a line of its
    // own, each paragraph with its spacing.
    double m_heightBound = 0;
};

// A line's height cannot exceed twice its font's size in pixels.
double lineBound(const GroupState& s)
{
    return std::clamp(s.halfPoints, 2, 3200) / 2.0 * 96.0 / 72.0 * 2.0;
}

RtfReadResult Parser::run()
{
    RtfReadResult result;
    m_document.clear();
    QTextOption option = m_document.defaultTextOption();
    option.setTabStopDistance(pixels(kDefaultTabTwips));
    m_document.setDefaultTextOption(option);
    m_cursor = QTextCursor(&m_document);
    if (!m_in.startsWith("{\\rtf")) {
        result.status = RtfReadResult::Status::NotRtf;
        result.problem = QStringLiteral("the file does not start with {\\rtf");
        return result;
    }
    // One edit for the whole text: the document's bookkeeping of each change is done once.
    struct EditBlock {
        QTextCursor& cursor;
        explicit EditBlock(QTextCursor& c) : cursor(c) { cursor.beginEditBlock(); }
        ~EditBlock() { cursor.endEditBlock(); }
    } edit(m_cursor);
    auto damaged = [&](const QString& why) {
        result.status = RtfReadResult::Status::Damaged;
        result.problem = why;
    };
    bool ended = false;
    const qsizetype size = m_in.size();
    while (m_pos < size && !ended) {
        if (m_heightBound > kMaxLaidOutPixels) {
            damaged(QStringLiteral("the text is longer than a document can be laid out"));
            break;
        }
        const char c = m_in[m_pos];
        if (c == '{') {
            ++m_pos;
            if (int(m_stack.size()) >= RtfReader::kMaxGroupDepth) {
                damaged(QStringLiteral("groups nested deeper than %1").arg(RtfReader::kMaxGroupDepth));
                break;
            }
            m_fallbackLeft = 0;
            m_stack.push_back(m_stack.empty() ? GroupState{} : state());
            m_groupStart = true;
            m_nextIsDestination = false;
        } else if (c == '}') {
            ++m_pos;
            m_fallbackLeft = 0;
            if (state().destination == Destination::ColorTable && m_buildingSet)
                colorTableSeparator();   // a last entry without its ";"
            if (m_stack.size() == 1)
                endParagraph(false);   // the last paragraph takes the properties at the end
            else
                flush();
            m_stack.pop_back();
            m_groupStart = false;
            if (m_stack.empty())
                ended = true;
        } else if (c == '\\') {
            ++m_pos;
            if (m_pos >= size)
                break;
            const char d = m_in[m_pos];
            if (isLetter(d)) {
                const qsizetype start = m_pos;
                while (m_pos < size && isLetter(m_in[m_pos]) && m_pos - start < 32)
                    ++m_pos;
                const QByteArray word = m_in.mid(start, m_pos - start);
                bool negative = false;
                bool hasParam = false;
                long long param = 0;
                if (m_pos < size && m_in[m_pos] == '-' && m_pos + 1 < size &&
                    isDigit(m_in[m_pos + 1])) {
                    negative = true;
                    ++m_pos;
                }
                int digits = 0;
                while (m_pos < size && isDigit(m_in[m_pos])) {
                    if (digits < 10)
                        param = param * 10 + (m_in[m_pos] - '0');
                    ++digits;
                    ++m_pos;
                    hasParam = true;
                }
                if (m_pos < size && m_in[m_pos] == ' ')
                    ++m_pos;
                param = std::clamp(negative ? -param : param, -2147483647LL, 2147483647LL);
                const bool opensGroup = m_groupStart;
                m_groupStart = false;
                if (word == "bin") {
                    // Binary data is never text; the count is trusted only up to the end.
                    m_pos += std::min<qsizetype>(std::max<long long>(param, 0), size - m_pos);
                    continue;
                }
                if (state().destination == Destination::Skip)
                    continue;
                if (m_nextIsDestination || (opensGroup && [&] {
                        for (const char* name : kSkippedDestinations)
                            if (word == name)
                                return true;
                        return false;
                    }())) {
                    m_nextIsDestination = false;
                    if (word == "fldrslt") {
                        // "\*" on a field result is unusual but harmless: show it.
                    } else {
                        flush();
                        state().destination = Destination::Skip;
                        continue;
                    }
                }
                controlWord(word, hasParam, int(param));
            } else {
                ++m_pos;
                if (d == '*' && m_groupStart) {
                    m_nextIsDestination = true;
                    continue;
                }
                m_groupStart = false;
                if (d == '\'') {
                    int value = -1;
                    if (m_pos + 1 < size) {
                        const int hi = hexValue(m_in[m_pos]);
                        const int lo = hexValue(m_in[m_pos + 1]);
                        if (hi >= 0 && lo >= 0)
                            value = hi * 16 + lo;
                    }
                    if (value < 0)
                        continue;   // a broken escape shows nothing
                    m_pos += 2;
                    if (state().destination == Destination::Text && !consumeFallback())
                        text(rtfCodePageChar(m_codePage, static_cast<unsigned char>(value)));
                    continue;
                }
                if (state().destination == Destination::Skip)
                    continue;
                controlSymbol(d);
            }
        } else {
            ++m_pos;
            m_groupStart = false;
            if (c == '\r' || c == '\n' || c == '\0')
                continue;
            if (state().destination == Destination::ColorTable) {
                if (c == ';')
                    colorTableSeparator();
                continue;
            }
            if (state().destination != Destination::Text || consumeFallback())
                continue;
            const auto byte = static_cast<unsigned char>(c);
            text(byte < 0x80 ? QChar(byte) : rtfCodePageChar(m_codePage, byte));
        }
    }
    if (!ended && result.status == RtfReadResult::Status::Complete)
        damaged(QStringLiteral("the file ends inside a group"));
    if (!m_stack.empty())
        endParagraph(false);
    return result;
}

bool Parser::consumeFallback()
{
    if (m_fallbackLeft <= 0)
        return false;
    --m_fallbackLeft;
    return true;
}

QTextCharFormat Parser::charFormat() const
{
    const GroupState& s = state();
    QTextCharFormat f;
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontPointSize(std::clamp(s.halfPoints, 2, 3200) / 2.0);
    if (s.colorIndex > 0 && s.colorIndex < m_colors.size() && m_colors[s.colorIndex].isValid())
        f.setForeground(m_colors[s.colorIndex]);
    return f;
}

void Parser::text(QChar c)
{
    const QTextCharFormat f = charFormat();
    if (!m_pending.isEmpty() && f != m_pendingFormat)
        flush();
    m_pendingFormat = f;
    m_pending.append(c);
    m_heightBound += lineBound(state());
}

void Parser::flush()
{
    if (m_pending.isEmpty())
        return;
    m_cursor.insertText(m_pending, m_pendingFormat);
    m_pending.clear();
}

void Parser::endParagraph(bool newBlock)
{
    flush();
    const GroupState& s = state();
    QTextBlockFormat block;
    block.setAlignment(s.alignment);
    block.setLeftMargin(pixels(pageLength(s.leftTwips)));
    block.setRightMargin(pixels(pageLength(s.rightTwips)));
    block.setTextIndent(pixels(pageOffset(s.firstTwips)));
    block.setTopMargin(pixels(pageLength(s.beforeTwips)));
    block.setBottomMargin(pixels(pageLength(s.afterTwips)));
    // A hanging first line tabs to the left indent, as word processors do.
    if (s.firstTwips < 0 && s.leftTwips > 0)
        block.setTabPositions(
            {QTextOption::Tab(pixels(pageLength(s.leftTwips)), QTextOption::LeftTab)});
    m_cursor.setBlockFormat(block);
    m_heightBound += block.topMargin() + block.bottomMargin() + lineBound(s);
    if (newBlock) {
        m_cursor.insertBlock(block, charFormat());
    }
}

void Parser::colorTableWord(const QByteArray& word, int param)
{
    const int v = std::clamp(param, 0, 255);
    if (!m_building.isValid())
        m_building = QColor(0, 0, 0);
    if (word == "red")
        m_building.setRed(v);
    else if (word == "green")
        m_building.setGreen(v);
    else if (word == "blue")
        m_building.setBlue(v);
    else
        return;
    m_buildingSet = true;
}

void Parser::colorTableSeparator()
{
    // An entry without components is the automatic colour.
    m_colors.append(m_buildingSet ? m_building : QColor());
    m_building = QColor();
    m_buildingSet = false;
}

void Parser::controlWord(const QByteArray& word, bool hasParam, int param)
{
    GroupState& s = state();
    if (s.destination == Destination::ColorTable) {
        colorTableWord(word, param);
        return;
    }
    const bool on = !hasParam || param != 0;
    if (word == "colortbl") {
        flush();
        s.destination = Destination::ColorTable;
        m_colors.clear();
    } else if (word == "ansicpg") {
        m_codePage = param;
    } else if (word == "par") {
        endParagraph(true);
    } else if (word == "line") {
        text(QChar::LineSeparator);
    } else if (word == "tab") {
        text(QLatin1Char('\t'));
    } else if (word == "u") {
        // Values above 32767 are written negative.
        const int code = param < 0 ? param + 65536 : param;
        if (code > 0 && code < 65536)
            text(QChar(char16_t(code)));
        m_fallbackLeft = s.unicodeSkip;
    } else if (word == "uc") {
        s.unicodeSkip = std::clamp(param, 0, 16);
    } else if (word == "b") {
        s.bold = on;
    } else if (word == "i") {
        s.italic = on;
    } else if (word == "ul") {
        s.underline = on;
    } else if (word == "ulnone") {
        s.underline = false;
    } else if (word == "fs") {
        s.halfPoints = hasParam && param > 0 ? param : 24;
    } else if (word == "cf") {
        s.colorIndex = std::max(param, 0);
    } else if (word == "plain") {
        s.bold = s.italic = s.underline = false;
        s.halfPoints = 24;
        s.colorIndex = 0;
    } else if (word == "pard") {
        s.alignment = Qt::AlignLeft;
        s.leftTwips = s.rightTwips = s.firstTwips = s.beforeTwips = s.afterTwips = 0;
    } else if (word == "ql") {
        s.alignment = Qt::AlignLeft;
    } else if (word == "qc") {
        s.alignment = Qt::AlignHCenter;
    } else if (word == "qr") {
        s.alignment = Qt::AlignRight;
    } else if (word == "qj") {
        s.alignment = Qt::AlignJustify;
    } else if (word == "li") {
        s.leftTwips = param;
    } else if (word == "ri") {
        s.rightTwips = param;
    } else if (word == "fi") {
        s.firstTwips = param;
    } else if (word == "sb") {
        s.beforeTwips = param;
    } else if (word == "sa") {
        s.afterTwips = param;
    } else if (word == "emdash") {
        text(QChar(0x2014));
    } else if (word == "endash") {
        text(QChar(0x2013));
    } else if (word == "bullet") {
        text(QChar(0x2022));
    } else if (word == "lquote") {
        text(QChar(0x2018));
    } else if (word == "rquote") {
        text(QChar(0x2019));
    } else if (word == "ldblquote") {
        text(QChar(0x201C));
    } else if (word == "rdblquote") {
        text(QChar(0x201D));
    } else if (consumeFallback()) {
        // An unknown word inside a \uN fallback counts as one fallback character.
    }
}

void Parser::controlSymbol(char c)
{
    if (state().destination != Destination::Text)
        return;
    if (consumeFallback())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        text(QLatin1Char(c));
        break;
    case '~':
        text(QChar(0x00A0));
        break;
    case '_':
        text(QChar(0x2011));
        break;
    case '\r':
    case '\n':
        endParagraph(true);   // a backslash before a line end is a \par
        break;
    case '\t':
        text(QLatin1Char('\t'));
        break;
    default:
        break;   // "\-" optional hyphen and unknown symbols show nothing
    }
}

}  // namespace

QChar rtfCodePageChar(int codePage, unsigned char byte)
{
    if (byte < 0x80)
        return QChar(byte);
    if (codePage == 1250)
        return fromCp1250(QByteArray(1, char(byte))).at(0);
    if (byte < 0xA0)
        return QChar(kCp1252High[byte - 0x80]);
    return QChar(byte);
}

RtfReadResult RtfReader::read(const QByteArray& rtf, QTextDocument& document)
{
    // No undo steps: their cost grows with the document, and a help text is never undone.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    const RtfReadResult result = Parser(rtf, document).run();
    document.setUndoRedoEnabled(undo);
    return result;
}

}  // namespace vimago
