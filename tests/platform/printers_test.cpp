/*
 * Checks how printers.h maps paper codes to Qt page sizes and picks printers. The mapping goes
 * both ways for Windows and photo-printer codes, and sizes without a code get stable own codes.
 * Unknown codes fall back to an explicit size, and a known printer gets its own paper only when no
 * code is set. Printers are looked up by queue name or description, against a fixed list or, when
 * the environment names one, a real print server.
 */
#include "platform/printers.h"

#include <gtest/gtest.h>

#include <QPrinterInfo>

using namespace vimago;

namespace {

// Rounds to tenths of a millimetre so sizes compare exactly: 101.6 x 152.4 mm gives 1016 x 1524.
QSize tenthsOf(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    return QSize(qRound(mm.width() * 10), qRound(mm.height() * 10));
}

// Each entry is a queue name, then a description. The current-printer test expects the first entry
// to be the default.
const QList<PrinterEntry> kStudio = {
    {"Office_Laser", "Office laser"},
    {"DP-DS620", "DNP DS620"},
    {"MITSUBISHI_CPD90D", "MITSUBISHI CPD90D"},
    {"Canon_SELPHY_CP910", "Canon SELPHY CP910"},
};

}  // namespace

TEST(PaperCodes, WindowsCodesMapBothWays)
{
    struct Case {
        int code;
        QPageSize::PageSizeId id;
    } cases[] = {{1, QPageSize::Letter}, {9, QPageSize::A4}, {11, QPageSize::A5},
                 {43, QPageSize::Postcard}};
    // Each code must give a page size with this id, and that size must give the same code back.
    for (const Case& c : cases) {
        const auto size = pageSizeForPaperCode(c.code);
        ASSERT_TRUE(size) << c.code;
        EXPECT_EQ(size->id(), c.id) << c.code;
        EXPECT_EQ(paperCodeForPageSize(*size), c.code) << c.code;
    }
}

TEST(PaperCodes, PhotoPrinterCodesAreTheirOwnPapers)
{
    struct Case {
        int code;
        QSize tenths;
    } cases[] = {{186, {1016, 1524}}, {501, {1016, 1524}}, {264, {1000, 1480}}};
    for (const Case& c : cases) {
        const auto size = pageSizeForPaperCode(c.code);
        ASSERT_TRUE(size) << c.code;
        EXPECT_EQ(tenthsOf(*size), c.tenths) << c.code;
        EXPECT_EQ(paperCodeForPageSize(*size), c.code) << c.code;
    }
}

TEST(PaperCodes, SizesWithoutWindowsCodeGetStableOwnCodes)
{
    // 89 x 127 mm (a studio's 3.5 x 5 photo paper) has no Windows code.
    const QPageSize photo(QSizeF(89, 127), QPageSize::Millimeter, "Photo 89x127",
                          QPageSize::ExactMatch);
    // The code must carry the OwnBase bit, be the same on every call and decode back to 890 x 1270
    // tenths.
    const int code = paperCodeForPageSize(photo);
    EXPECT_TRUE(code & paper::OwnBase);
    EXPECT_EQ(code, paperCodeForPageSize(photo)) << "same size, same code";
    const auto back = pageSizeForPaperCode(code);
    ASSERT_TRUE(back);
    EXPECT_EQ(tenthsOf(*back), QSize(890, 1270));

    // A standard Qt size without a Windows code takes the same road.
    const QPageSize a10(QPageSize::A10);
    // Stops here if A10 has a Windows code, since the part below is about sizes without one.
    ASSERT_TRUE(a10.windowsId() == 0 || a10.windowsId() == paper::Custom)
        << "Qt gives A10 a Windows code now";
    const auto a10back = pageSizeForPaperCode(paperCodeForPageSize(a10));
    ASSERT_TRUE(a10back);
    EXPECT_EQ(a10back->id(), QPageSize::A10);
}

TEST(PaperCodes, CustomNegativeAndUnknownCodesUseThePageSize)
{
    // None of these codes gives a page size, OwnBase alone included, so pageSizeForPaper uses the
    // width and height in tenths: 1000 x 1500 is 100 x 150 mm.
    for (int code : {256, -1, -7, 0, 999, paper::OwnBase}) {
        EXPECT_FALSE(pageSizeForPaperCode(code)) << code;
        EXPECT_EQ(tenthsOf(pageSizeForPaper(code, 1000, 1500)), QSize(1000, 1500)) << code;
    }
    EXPECT_EQ(pageSizeForPaper(9, 1000, 1500).id(), QPageSize::A4) << "a known code wins";
}

TEST(PaperCodes, NamedPrintersGetTheirPaperOnlyWhenNoCodeIsSet)
{
    struct Case {
        int code;
        PrinterEntry printer;
        int expected;
    } cases[] = {
        {-1, {"DP-DS620", ""}, 186},
        {-1, {"MITSUBISHI_CPD90D", "MITSUBISHI CPD90D"}, 501},
        {-1, {"Canon_SELPHY_CP910", "Canon SELPHY CP910"}, 264},
        {-1, {"dp-ds620", ""}, -1},  // exact comparison
        {-1, {"Office_Laser", "Office laser"}, -1},
        {-2, {"DP-DS620", ""}, -2},
        {9, {"DP-DS620", ""}, 9},
        {9, {"Office_Laser", ""}, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paperCodeForPrinter(c.code, c.printer), c.expected)
            << c.code << " " << c.printer.queueName.toStdString();
    }
}

TEST(PrinterList, MatchesQueueNameOrDescriptionIgnoringCase)
{
    struct Case {
        const char* name;
        const char* queue;  // nullptr: no match
    } cases[] = {
        {"DP-DS620", "DP-DS620"},
        {"dp-ds620", "DP-DS620"},
        {"Canon SELPHY CP910", "Canon_SELPHY_CP910"},
        {"canon selphy cp910", "Canon_SELPHY_CP910"},
        {"MITSUBISHI_CPD90D", "MITSUBISHI_CPD90D"},
        {"Canon SELPHY", nullptr},
        {"", nullptr},
    };
    // A whole queue name or description matches regardless of case. A prefix such as "Canon
    // SELPHY", or an empty name, finds nothing.
    for (const Case& c : cases) {
        const auto p = findPrinter(kStudio, QString::fromUtf8(c.name));
        if (c.queue) {
            ASSERT_TRUE(p) << c.name;
            EXPECT_EQ(p->queueName, QString::fromUtf8(c.queue)) << c.name;
        } else {
            EXPECT_FALSE(p) << c.name;
        }
    }
}

TEST(PrinterList, CurrentPrinterChangesOnlyToAnInstalledOne)
{
    // Within the scope the current printer starts as the first entry, and an unknown name leaves
    // the current one as it was.
    ScopedPrinterList list(kStudio);
    EXPECT_EQ(installedPrinterNames().size(), 4);
    EXPECT_EQ(currentPrinter().queueName, "Office_Laser") << "the default comes first";
    EXPECT_TRUE(setCurrentPrinter("canon selphy cp910"));
    EXPECT_EQ(currentPrinter().queueName, "Canon_SELPHY_CP910");
    EXPECT_FALSE(setCurrentPrinter("Kodak 6800"));
    EXPECT_EQ(currentPrinter().queueName, "Canon_SELPHY_CP910");
}

TEST(PrinterList, NoPrinterInstalled)
{
    // With an empty list there is no current printer, selecting one fails and the papers come back
    // empty.
    ScopedPrinterList list({});
    EXPECT_TRUE(currentPrinter().queueName.isEmpty());
    EXPECT_FALSE(setCurrentPrinter("DP-DS620"));
    EXPECT_TRUE(printerPapers("DP-DS620").isEmpty());
}

TEST(PrinterList, SeesTheQueuesOfThePrintServer)
{
    // Runs only when both CUPS_SERVER and VIMAGO_TEST_PDF_QUEUE are set. It finds the queue by its
    // lowercased name and by its uppercased description, selects it by description and expects
    // code 9 (A4) among its papers.
    const QString queue = qEnvironmentVariable("VIMAGO_TEST_PDF_QUEUE");
    if (qEnvironmentVariable("CUPS_SERVER").isEmpty() || queue.isEmpty()) {
        GTEST_SKIP() << "no test print server (scripts/cups-test-server start sets CUPS_SERVER)";
    }
    ASSERT_TRUE(installedPrinterNames().contains(queue)) << installedPrinterNames().join(",").toStdString();
    const auto entry = findInstalledPrinter(queue.toLower());
    ASSERT_TRUE(entry);
    ASSERT_FALSE(entry->description.isEmpty());
    const auto byDescription = findInstalledPrinter(entry->description.toUpper());
    ASSERT_TRUE(byDescription);
    EXPECT_EQ(byDescription->queueName, queue);

    ASSERT_TRUE(setCurrentPrinter(entry->description));
    EXPECT_EQ(currentPrinter().queueName, queue);
    const QList<PaperEntry> papers = printerPapers(queue);
    bool hasA4 = false;
    for (const PaperEntry& p : papers) hasA4 = hasA4 || p.code == 9;
    EXPECT_TRUE(hasA4) << "the PDF queue lists A4";
}
