/*
 * Tests the RTF reader that fills a QTextDocument: character formats, paragraphs, code pages,
 * Unicode escapes with their fallback text, skipped destinations, damaged input and limits on
 * lengths and laid-out height. The anonymous helpers flatten the document into formatting runs
 * (runs), find one run by its trimmed text (runWith), and read RTF into a scratch document for its
 * plain text (read). Each test feeds literal RTF bytes and checks either the plain text, the block
 * and char formats, or the RtfReadResult status and problem text. Lengths in the expected values
 * are in pixels at 15 twips each, and font sizes are half the \fs parameter.
 */
#include "platform/rtfreader.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextOption>
#include <gtest/gtest.h>

#include <vector>

using namespace vimago;

namespace {

// One fragment of a block: a stretch of text sharing a single char format.
struct TextRun {
    QString text;
    QTextCharFormat format;
};

// Every formatting run of the document, block by block.
std::vector<TextRun> runs(const QTextDocument& doc)
{
    // Walks blocks in order and each block's fragments in order, so the runs keep document order.
    std::vector<TextRun> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out.push_back({it.fragment().text(), it.fragment().charFormat()});
    return out;
}

const TextRun* runWith(const std::vector<TextRun>& all, const QString& text)
{
    // Trimmed, because the spaces between the test words fall into neighbouring fragments.
    for (const TextRun& r : all)
        if (r.text.trimmed() == text)
            return &r;
    return nullptr;
}

// When result is null the status is dropped and only the text is returned.
QString read(const QByteArray& rtf, RtfReadResult* result = nullptr)
{
    QTextDocument doc;
    const RtfReadResult r = RtfReader::read(rtf, doc);
    if (result)
        *result = r;
    return doc.toPlainText();
}

}  // namespace

TEST(RtfReader, FormattingRuns)
{
    QTextDocument doc;
    const RtfReadResult r = RtfReader::read(
        "{\\rtf1\\ansi{\\colortbl ;\\red200\\green10\\blue20;\\red0\\green0\\blue255;}"
        "plain {\\b bold} {\\i italic} {\\ul under\\ulnone} \\fs36 big\\fs24 "
        "{\\cf1 red}{\\cf2 blue}{\\cf0 auto} \\b on\\b0 off}",
        doc);
    EXPECT_TRUE(r.ok()) << r.problem.toStdString();
    EXPECT_EQ(doc.toPlainText(), "plain bold italic under bigredblueauto onoff");
    const auto all = runs(doc);
    struct Case {
        const char* text;
        bool bold, italic, underline;
        qreal points;
    } cases[] = {
        {"bold", true, false, false, 12}, {"italic", false, true, false, 12},
        {"under", false, false, true, 12}, {"big", false, false, false, 18},
        {"on", true, false, false, 12},   {"off", false, false, false, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TextRun* run = runWith(all, QString::fromLatin1(c.text));
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->format.fontWeight() == QFont::Bold, c.bold);
        EXPECT_EQ(run->format.fontItalic(), c.italic);
        EXPECT_EQ(run->format.fontUnderline(), c.underline);
        // \fs is in half-points, so \fs36 gives 18 pt, and the untouched runs show the 12 pt
        // default.
        EXPECT_DOUBLE_EQ(run->format.fontPointSize(), c.points);
    }
    ASSERT_NE(runWith(all, "red"), nullptr);
    // \cf1 picks the first defined colour, i.e. the second table entry, red 200 green 10 blue 20.
    EXPECT_EQ(runWith(all, "red")->format.foreground().color(), QColor(200, 10, 20));
    EXPECT_EQ(runWith(all, "blue")->format.foreground().color(), QColor(0, 0, 255));
    // Index 0 is the automatic colour: no colour of its own.
    EXPECT_FALSE(runWith(all, "auto")->format.hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReader, ParagraphsLinesAndTabs)
{
    QTextDocument doc;
    // \qc centres the first paragraph; \pard resets it before \li300, and \line breaks the line
    // without starting a block.
    RtfReader::read("{\\rtf1 \\qc Title\\par\\pard\\li300 one\\line two\\tab three\\par last}", doc);
    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.begin().text(), "Title");
    EXPECT_EQ(doc.begin().blockFormat().alignment(), Qt::AlignHCenter);
    const QTextBlock second = doc.begin().next();
    EXPECT_EQ(second.text(), QStringLiteral("one") + QChar::LineSeparator + "two\tthree");
    // 300 twips at 15 twips per pixel gives 20.
    EXPECT_DOUBLE_EQ(second.blockFormat().leftMargin(), 20.0);
    EXPECT_EQ(second.blockFormat().alignment(), Qt::AlignLeft);
    EXPECT_EQ(doc.lastBlock().text(), "last");
    // The default tab spacing is 48 pixels.
    EXPECT_DOUBLE_EQ(doc.defaultTextOption().tabStopDistance(), 48.0);

    // A hanging first line tabs to the left indent.
    RtfReader::read("{\\rtf1 \\li600\\fi-600 1.\\tab step}", doc);
    // \li600 and \fi-600 give 40 and -40 pixels, and a single tab stop is added at the left indent
    // so the number's tab lines up with the text.
    const QList<QTextOption::Tab> tabs = doc.begin().blockFormat().tabPositions();
    ASSERT_EQ(tabs.size(), 1);
    EXPECT_DOUBLE_EQ(tabs[0].position, 40.0);
    EXPECT_DOUBLE_EQ(doc.begin().blockFormat().textIndent(), -40.0);
}

TEST(RtfReader, CodePageBytes)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"1250 Polish letters",
         "{\\rtf1\\ansi\\ansicpg1250 \\'b9\\'e6\\'ea\\'b3\\'f1\\'f3\\'9c\\'9f\\'bf "
         "\\'a5\\'c6\\'ca\\'a3\\'d1\\'d3\\'8c\\'8f\\'af}",
         QStringLiteral("ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ")},
        {"1250 raw bytes", "{\\rtf1\\ansi\\ansicpg1250 \xb3\xf3\xbf}", QStringLiteral("łóż")},
        {"1252 French letters", "{\\rtf1\\ansi\\ansicpg1252 \\'e9\\'e8\\'e0\\'e7\\'9c \\'ab\\'bb}",
         QStringLiteral("éèàçœ «»")},
        {"no code page is 1252", "{\\rtf1\\ansi \\'80\\'eb}", QStringLiteral("€ë")},
        {"upper-case hex", "{\\rtf1\\ansi\\ansicpg1250 \\'B9}", QStringLiteral("ą")},
    };
    // Covers \' hex escapes and raw high bytes, both decoded by the \ansicpg code page, with 1252
    // when none is named (\'80 gives the euro sign).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.rtf), c.text);
    }
}

TEST(RtfReader, UnicodeWithFallback)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"one fallback character", "{\\rtf1 a\\u322?b}", QStringLiteral("ałb")},
        {"negative value", "{\\rtf1 \\u-3913?}", QString(QChar(char16_t(61623)))},
        {"\\uc2 skips two", "{\\rtf1\\uc2 \\u261??x}", QStringLiteral("ąx")},
        {"\\uc0 skips none", "{\\rtf1\\uc0 \\u261 x}", QStringLiteral("ąx")},
        {"hex fallback counts as one", "{\\rtf1\\ansicpg1250 \\u380\\'bfz}", QStringLiteral("żz")},
        {"fallback ends at the group", "{\\rtf1{\\uc3 \\u322?}x}", QStringLiteral("łx")},
        {"\\uc is kept by the group", "{\\rtf1{\\uc0 a}\\u322?b}", QStringLiteral("ałb")},
        {"surrogate pair", "{\\rtf1 \\u-10179?\\u-8694?}", QStringLiteral("\U0001F60A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.rtf), c.text);
    }
}

TEST(RtfReader, UnknownDestinationsAreSkipped)
{
    struct Case {
        const char* name;
        QByteArray rtf;
    } cases[] = {
        {"font table", "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}A}"},
        {"style sheet", "{\\rtf1{\\stylesheet{\\s0 Normal;}}A}"},
        {"picture", "{\\rtf1{\\pict\\wmetafile8 0123456789abcdef}A}"},
        {"info", "{\\rtf1{\\info{\\title T}{\\author X}}A}"},
        {"starred unknown", "{\\rtf1{\\*\\unknownthing with {nested} text}A}"},
        {"starred known word", "{\\rtf1{\\*\\b not shown}A}"},
        {"binary data", "{\\rtf1{\\pict\\bin4 }}{}}A}"},
        {"field instruction, result shown", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt A}}}"},
        {"unknown words are ignored", "{\\rtf1\\viewkind4\\nowidctlpar\\f0\\lang1045 A}"},
        {"literal braces and backslash", "{\\rtf1 \\{\\}\\\\}"},
    };
    // Font tables, style sheets, pictures, info, any \* group (even with a known word), \bin data
    // and field instructions are dropped; only field results and ordinary text remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtfReadResult r;
        const QString text = read(c.rtf, &r);
        EXPECT_TRUE(r.ok()) << r.problem.toStdString();
        // In the \bin case the four bytes after "\bin4 " are "}}{}", skipped as data, so the next
        // '}' closes the picture group.
        if (QByteArray(c.name).startsWith("literal"))
            EXPECT_EQ(text, "{}\\");
        else
            EXPECT_EQ(text, "A");
    }
}

TEST(RtfReader, WebAddressesStayText)
{
    QTextDocument doc;
    RtfReader::read("{\\rtf1 see www.example.com and "
                    "{\\field{\\*\\fldinst HYPERLINK \"http://example.com\"}{\\fldrslt example}}}",
                    doc);
    EXPECT_EQ(doc.toPlainText(), "see www.example.com and example");
    // Neither a bare web address nor a HYPERLINK field result becomes an anchor.
    for (const TextRun& r : runs(doc))
        EXPECT_FALSE(r.format.isAnchor()) << r.text.toStdString();
}

TEST(RtfReader, DamagedInputShowsWhatCouldBeRead)
{
    using S = RtfReadResult::Status;
    // 100000 open braces with no closing ones.
    const QByteArray deep = "{\\rtf1 ok" + QByteArray(100000, '{') + "x";
    // Nesting 5000 deep counts as damage even though every brace is closed again.
    const QByteArray deepClosed = "{\\rtf1 ok" + QByteArray(5000, '{') + QByteArray(5000, '}') + "}";
    struct Case {
        const char* name;
        QByteArray rtf;
        S status;
        QString text;
    } cases[] = {
        {"empty", "", S::NotRtf, ""},
        {"plain text", "hello", S::NotRtf, ""},
        {"cut in the middle", "{\\rtf1 Hello {\\b wor", S::Damaged, "Hello wor"},
        {"cut after a backslash", "{\\rtf1 Hi\\", S::Damaged, "Hi"},
        {"cut inside a hex escape", "{\\rtf1 Hi\\'a", S::Damaged, "Hia"},
        {"bad hex escape", "{\\rtf1 A\\'zzB}", S::Complete, "AzzB"},
        {"cut inside the colour table", "{\\rtf1{\\colortbl;\\red255", S::Damaged, ""},
        {"colour index beyond the table", "{\\rtf1{\\colortbl;}\\cf9 A}", S::Complete, "A"},
        {"huge numbers", "{\\rtf1\\fs99999999999999\\li-99999999999 A\\u99999999?B}", S::Complete,
         "AB"},
        {"binary count past the end", "{\\rtf1 A\\bin999999 xyz}", S::Damaged, "A"},
        {"nested too deeply", deep, S::Damaged, "ok"},
        {"deep and closed again", deepClosed, S::Damaged, "ok"},
        {"text after the last brace", "{\\rtf1 A}garbage", S::Complete, "A"},
        {"NUL bytes", QByteArray("{\\rtf1 A\0B}", 11), S::Complete, "AB"},
    };
    // Damaged input keeps the text read before the break, while input without the RTF header
    // yields nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RtfReadResult r;
        EXPECT_EQ(read(c.rtf, &r), c.text);
        EXPECT_EQ(r.status, c.status);
        // Any status other than Complete must carry an explanation in problem.
        if (c.status != S::Complete) {
            EXPECT_FALSE(r.problem.isEmpty());
        }
    }
}

TEST(RtfReader, ReplacesTheDocumentsContent)
{
    QTextDocument doc;
    doc.setPlainText("old text");
    // A second read replaces the old text rather than appending to it.
    RtfReader::read("{\\rtf1 new}", doc);
    EXPECT_EQ(doc.toPlainText(), "new");
    // Even input that is not RTF clears the document.
    RtfReader::read("not rtf", doc);
    EXPECT_EQ(doc.toPlainText(), "");
}

// Indents and spacing beyond any page (the parameter reaches 32 bits) are held to the largest
// page, 22 inches (2112 pixels), so the laid-out help stays a size the window can show.
TEST(RtfReader, LengthsAreHeldToThePage)
{
    // 31680 twips / 15 = 2112 pixels.
    constexpr double kPage = 31680 / 15.0;
    struct Case {
        const char* words;
        double left, right, first, before, after;
    };
    const Case cases[] = {
        {"\\sa99999999999960", 0, 0, 0, 0, kPage},
        {"\\sb2147483647", 0, 0, 0, kPage, 0},
        {"\\li99999999999\\ri99999999999", kPage, kPage, 0, 0, 0},
        {"\\li-99999999999\\ri-5\\sb-99999999999\\sa-1", 0, 0, 0, 0, 0},
        {"\\fi-99999999999\\li99999999999", kPage, 0, -kPage, 0, 0},
        {"\\fi99999999999", 0, 0, kPage, 0, 0},
        {"\\li31680\\sa31680\\fi-31680", kPage, 0, -kPage, 0, kPage},
        {"\\li300\\sa120", 20, 0, 0, 0, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        QTextDocument doc;
        // \pard first, so the words under test are the only paragraph settings; only the first
        // block is checked.
        const QByteArray rtf = QByteArray("{\\rtf1\\ansi\\pard") + c.words + " Pomoc\\par Dalej}";
        EXPECT_TRUE(RtfReader::read(rtf, doc).ok());
        const QTextBlockFormat f = doc.begin().blockFormat();
        EXPECT_DOUBLE_EQ(f.leftMargin(), c.left);
        EXPECT_DOUBLE_EQ(f.rightMargin(), c.right);
        EXPECT_DOUBLE_EQ(f.textIndent(), c.first);
        EXPECT_DOUBLE_EQ(f.topMargin(), c.before);
        EXPECT_DOUBLE_EQ(f.bottomMargin(), c.after);
        for (const QTextOption::Tab& tab : f.tabPositions())
            EXPECT_LE(tab.position, kPage);
        doc.setTextWidth(700);
        EXPECT_GT(doc.size().height(), 0);
        // The bound allows each of the two paragraphs twice the page in spacing plus 100 pixels.
        EXPECT_LE(doc.size().height(), 2 * (2 * kPage + 100));
    }
}

// Text that would lay out taller than Qt's text browser can follow (about 8.4 million pixels,
// where it loops forever) is cut off: what came before is shown, and the reader says why.
TEST(RtfReader, TextTooTallToLayOutIsCutOff)
{
    struct Case {
        const char* name;
        QByteArray paragraph;
        bool whole;
    };
    // Only plain paragraphs fit: 10000 paragraphs with \sa31680 each need 2112 × 10000 =
    // 21,120,000 pixels, far beyond the limit, and \fs3200 is a 1600 pt font.
    const Case cases[] = {
        {"plain paragraphs", "Pomoc\\par ", true},
        {"spacing of a page", "\\sa31680 Pomoc\\par ", false},
        {"spacing beyond any page", "\\sa99999999999960 Pomoc\\par ", false},
        {"largest font", "\\fs3200 Pomoc\\par ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray rtf = "{\\rtf1\\ansi ";
        for (int i = 0; i < 10000; ++i)
            rtf += c.paragraph;
        QTextDocument doc;
        const RtfReadResult r = RtfReader::read(rtf + "}", doc);
        // A cut text is not ok, and its problem is the fixed sentence checked below.
        EXPECT_EQ(r.ok(), c.whole) << r.problem.toStdString();
        // Whatever is cut, the leading paragraphs must still be there.
        EXPECT_TRUE(doc.toPlainText().startsWith("Pomoc\nPomoc"));
        if (!c.whole)
            EXPECT_EQ(r.problem, "the text is longer than a document can be laid out");
        doc.setTextWidth(700);
        // After the cut the document lays out to under half of 8388608 pixels at a width of 700.
        EXPECT_LT(doc.size().height(), 8388608 / 2);
    }
}
