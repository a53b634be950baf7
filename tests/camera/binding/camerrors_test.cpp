/*
 * Checks the two error-text tables and the checked-call helper. EdsErrorText and PtpErrorText each
 * map a numeric code to a text, and both fall back to the shared "Unkown error" text for codes
 * they do not know. CheckEdsError turns a non-zero code into an ECamException whose message is
 * built in the layout that formatCameraError produces. Every text is compared exactly, so editing
 * a table entry or the message layout shows up here.
 */
#include "camera/binding/camerrors.h"

#include <gtest/gtest.h>

using namespace vimago;

namespace {

TEST(ErrorTexts, TablesHoldEveryCode)
{
    int eds = 0, ptp = 0;
    // Every code from 0 to 0xFFFF is tried, and a code counts when its text differs from the
    // fallback. The counts are therefore the number of codes each table knows in that range. Codes
    // above 0xFFFF are not scanned here; the sample rows below cover some of them.
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        eds += EdsErrorText(c) != QLatin1String("Unkown error");
        ptp += PtpErrorText(c) != QLatin1String("Unkown error");
    }
    // Adding or dropping a table entry, or giving a known code the fallback text, moves these
    // totals.
    EXPECT_EQ(eds, 121);
    EXPECT_EQ(ptp, 60);
}

TEST(ErrorTexts, SampleCodes)
{
    struct Case {
        uint32_t code;
        const char* eds;
        const char* ptp;
    };
    // Each row gives both tables' texts for one code. Neighbouring codes show gaps: 0x0C and 0x52
    // are unknown to both tables, while 0x0B and 0x53 are known. The same code can mean different
    // things, as 0x61 and 0x64 do. 0x800000C1 and 0x000100C1 read like 0xC1 in the EDS table, so
    // the high bits do not change its EDS text.
    const Case cases[] = {
        {0x00000001, "Unimplemented", "Unimplemented"},
        {0x0000000B, "Selection unavailable", "Selection unavailable"},
        {0x0000000C, "Unkown error", "Unkown error"},
        {0x0000002E, "File naming not applicable", "Unkown error"},
        {0x00000053, "Properties not loaded", "Unkown error"},
        {0x00000052, "Unkown error", "Unkown error"},
        {0x00000061, "Invalid handle", "Invalid function call"},
        {0x00000064, "Invalid length", "Event callback exists"},
        {0x00000081, "Device busy", "Unkown error"},
        {0x0000008D, "Device not released", "Unkown error"},
        {0x000000C1, "Communication disconnected", "Unkown error"},
        {0x800000C1, "Communication disconnected", "Unkown error"},
        {0x000100C1, "Communication disconnected", "Unkown error"},
        {0x000000F5, "PTP last generic error plus one", "Unkown error"},
        {0x00002000, "Unkown error", "Undefined"},
        {0x00002003, "PTP session not open", "Session not ppen"},
        {0x00002008, "PTP invalid strage id", "Invalid storage ID"},
        {0x00002019, "Unkown error", "Device busy"},
        {0x0000201C, "PTP invalid device prop value", "Invalid device property value"},
        {0x00002020, "PTP specification of destination unsupported",
         "Specification of destination unsupported"},
        {0x00002021, "PTP not camera supported SDK version", "Unkown error"},
        {0x00008D04, "Take picture error, scurrently cleaning sensor", "Unkown error"},
        {0x00008D0A, "Take picture error, strobo charge NG", "Unkown error"},
        {0x0000A002, "Unkown error", "Extension memoey allocation failed"},
        {0x0000A006, "PTP vendor lenc cover close", "Extension cover closed"},
        {0x0000A00A, "Unkown error", "Extension already exit"},
        {0x0000A102, "PTP vendor object not ready", "Unkown error"},
        {0x0000FFFF, "Unkown error", "Unkown error"},
    };
    // The code is streamed in hex so that a failing row names its code.
    for (const Case& c : cases) {
        EXPECT_EQ(EdsErrorText(c.code), QString::fromLatin1(c.eds)) << std::hex << c.code;
        EXPECT_EQ(PtpErrorText(c.code), QString::fromLatin1(c.ptp)) << std::hex << c.code;
    }
}

TEST(ErrorTexts, CheckedCallMessage)
{
    // Zero is success and raises nothing.
    EXPECT_NO_THROW(CheckEdsError(0, QStringLiteral("EdsOpenSession")));
    try {
        CheckEdsError(0xC1, QStringLiteral("EdsOpenSession"));
        FAIL() << "no exception";
    } catch (const ECamException& e) {
        // Layout: the call text, then " errorcode 0x", then eight upper-case hex digits, then ",
        // ", then the EDS text. what() carries the same bytes as message().
        EXPECT_EQ(e.message(),
                  QStringLiteral("EdsOpenSession errorcode 0x000000C1, Communication disconnected"));
        EXPECT_STREQ(e.what(), "EdsOpenSession errorcode 0x000000C1, Communication disconnected");
    }
    try {
        // The message keeps all eight digits of 0x8000A102, but the text is the one the table
        // gives 0xA102, "PTP vendor object not ready". The call text may itself contain a comma
        // and a property name.
        CheckEdsError(0x8000A102u, QStringLiteral("EdsGetPropertyData, kEdsPropID_Evf_Mode"));
        FAIL() << "no exception";
    } catch (const ECamException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("EdsGetPropertyData, kEdsPropID_Evf_Mode errorcode "
                                              "0x8000A102, PTP vendor object not ready"));
    }
    // The caller supplies the text, so a PTP text can be reported in the same layout as an EDS
    // one.
    EXPECT_EQ(formatCameraError(QStringLiteral("EdsDownloadEvfImage"), 0x2019,
                                PtpErrorText(0x2019)),
              QStringLiteral("EdsDownloadEvfImage errorcode 0x00002019, Device busy"));
}

}  // namespace
