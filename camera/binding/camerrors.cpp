/*
 * Turns the camera library's result codes into English texts and raises them as exceptions. Two
 * tables of runs of consecutive codes are searched by a code's low 16 bits: one for library
 * results, one for the protocol codes of a failed live-view download. formatCameraError builds the
 * message from a call's name, the code in hex and its text. CheckEdsError joins these with the
 * library's own words, where it gives any, into an ECamException that keeps the code for callers
 * to test.
 */
#include "camera/binding/camerrors.h"

#include "camera/binding/cameralibrary.h"

#include <vector>

namespace vimago {

// The text is kept both as the std::runtime_error's what() and as a QString, so message() needs no
// conversion back.
ECamException::ECamException(const QString& message, uint32_t code)
    : std::runtime_error(message.toStdString()), m_message(message), m_code(code)
{
}

EInOutError::EInOutError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace {

// A run of consecutive codes starting at `first`.
struct CodeRun {
    // Code of the run's first text; the run covers first up to first + texts.size() - 1.
    uint16_t first;
    std::vector<const char*> texts;
};

// Scans the runs in order and takes the first that holds the code; the listed runs do not overlap,
// so order does not change the result.
const char* lookup(const std::vector<CodeRun>& runs, uint32_t code)
{
    // Bits above 16 are ignored: 0x12340022 gives the same text as 0x00000022.
    const uint32_t low = code & 0xFFFFu;
    for (const CodeRun& run : runs) {
        // The sum is taken as size_t, so a run starting near 0xFFFF cannot wrap. Example: 0x22
        // lies in the run at 0x0020 (0x20 to 0x2E), index 2, "File not found"; 0x52 falls between
        // the run at 0x0050 (0x50, 0x51) and the one at 0x0053, so no run holds it.
        if (low >= run.first && low < run.first + run.texts.size())
            return run.texts[low - run.first];
    }
    // Also the answer for code 0, since no run starts at 0.
    return "Unkown error";
}

const std::vector<CodeRun>& edsRuns()
{
    // Built once, on the first call, as a function-local static; C++ makes that first
    // initialisation thread-safe, so a message may be formatted on the library's thread as well.
    static const std::vector<CodeRun> runs = {
        {0x0001, {"Unimplemented", "Internal error", "Memory allocation failed",
                  "Memory free failed", "Operation cancelled", "Incompatible version",
                  "Not supported", "Unexpected exception", "Protection violation",
                  "Mission subcomponent", "Selection unavailable"}},
        {0x0020, {"File IO error", "File too many open", "File not found", "File open error",
                  "File close error", "File seek error", "File tell error", "File read error",
                  "File write error", "File permission error", "File disk full error",
                  "File already exists", "File format unrecognized", "File data corrupt",
                  "File naming not applicable"}},
        {0x0040, {"Directory not found", "Directory IO error", "Directory entry not found",
                  "Directory entry exists", "Directory not empty"}},
        {0x0050, {"Properties unavailable", "Properties mismatch"}},
        {0x0053, {"Properties not loaded"}},
        {0x0060, {"Invalid parameter", "Invalid handle", "Invalid pointer", "Invalid index",
                  "Invalid length", "Invalid function pointer", "Invalid sort function"}},
        {0x0080, {"Device not found", "Device busy", "Device invalid", "Device emergency",
                  "Device memory full", "Device internal error", "Device invalid parameter",
                  "Device no disk", "Device disk error", "Device CompactFlash gate changed",
                  "Device dial changed", "Device not installed", "Device stay awake",
                  "Device not released"}},
        {0x00A0, {"Stream IO error", "Stream not open", "Stream already open",
                  "Stream open error", "Stream close error", "Stream seek error",
                  "Stream tell error", "Stream read error", "Stream write error",
                  "Stream permission error", "Stream could not begin thread",
                  "Stream bad options", "Stream end of stream"}},
        {0x00C0, {"Communication port in use", "Communication disconnected",
                  "Communication device incompatible", "Communication buffer full",
                  "Communication USB bus error"}},
        {0x00D0, {"USB device lock error", "USB device unlock error"}},
        {0x00E0, {"STI unknown error", "STI internal error", "STI device create error",
                  "STI device release error", "STI device not launched"}},
        {0x00F0, {"Enum not applicable", "Invalid function call", "Handle not found",
                  "Invalid ID", "Wait timeout error", "PTP last generic error plus one"}},
        {0x2003, {"PTP session not open", "PTP invalid transaction id"}},
        {0x2007, {"PTP incomplete transfer", "PTP invalid strage id"}},
        {0x200A, {"PTP device property not supported", "PTP invalid object format code"}},
        {0x2011, {"PTP self test failed", "PTP partial deletion"}},
        {0x2014, {"PTP specification by format unsupported", "PTP no valid object info",
                  "PTP invalid code format", "PTP unknown vender code",
                  "PTP capture already terminated"}},
        {0x201A, {"PTP invalid parent object", "PTP invalid device prop format",
                  "PTP invalid device prop value"}},
        {0x201E, {"PTP session already open", "PTP transaction cancelled",
                  "PTP specification of destination unsupported",
                  "PTP not camera supported SDK version"}},
        {0x8D01, {"Take picture error, focus failed", "Take picture error, reserved",
                  "Take picture error, currently configuring mirror up",
                  "Take picture error, scurrently cleaning sensor",
                  "Take picture error, currently performing silent operations",
                  "Take picture error, card not installed",
                  "Take picture error, error writing to card",
                  "Take picture error, card write protected",
                  "Take picture error, movie crop NG", "Take picture error, strobo charge NG"}},
        {0xA001, {"PTP vendor unknown command"}},
        {0xA005, {"PTP vendor operation refused", "PTP vendor lenc cover close"}},
        {0xA101, {"PTP vendor low battery", "PTP vendor object not ready"}},
    };
    return runs;
}

const std::vector<CodeRun>& ptpRuns()
{
    // Unlike the library table, the run at 0x2002 covers the protocol's general codes up to 0x2020
    // in one block.
    static const std::vector<CodeRun> runs = {
        {0x0001, {"Unimplemented", "Internal error", "Memory allocation failed",
                  "Memory free failed", "Operation cancelled", "Incompatible version",
                  "Not supported", "Unexpected exception", "Protection violation",
                  "Mission subcomponent", "Selection unavailable"}},
        {0x0021, {"Invalid parameter", "Invalid handle"}},
        {0x0061, {"Invalid function call", "Wait timeout error", "Insufficient buffer",
                  "Event callback exists"}},
        {0x2000, {"Undefined"}},
        {0x2002, {"General error", "Session not ppen", "Invalid transaction ID",
                  "Operation not supported", "Parameter not supported", "Incomplete transfer",
                  "Invalid storage ID", "Invalid object handle", "Device property not supported",
                  "Invalid object format code", "Store full", "Object write protected",
                  "Store read only", "Access denied", "No thumbnail present", "Self test failed",
                  "Partial deletion", "Store not available", "Specification by format unsupported",
                  "No valid object info", "Invalid code format", "Unknown vendor code",
                  "Capture already terminated", "Device busy", "Invalid parent object",
                  "Invalid device property format", "Invalid device property value",
                  "Invalid parameter", "Session already open", "Transaction cancelled",
                  "Specification of destination unsupported"}},
        {0xA000, {"Extension undefined", "Extension unknown command received",
                  "Extension memoey allocation failed", "Extension internal error",
                  "Extension dir IO error", "Extension refused by other process",
                  "Extension cover closed", "Extension no release", "Extension device is hot",
                  "Extension low battery", "Extension already exit"}},
    };
    return runs;
}

}  // namespace

QString EdsErrorText(uint32_t code)
{
    // The texts are plain ASCII literals, so Latin-1 decoding gives them unchanged.
    return QString::fromLatin1(lookup(edsRuns(), code));
}

QString PtpErrorText(uint32_t code)
{
    return QString::fromLatin1(lookup(ptpRuns(), code));
}

QString formatCameraError(const QString& callText, uint32_t code, const QString& codeText)
{
    // Example: callText "EdsOpenSession", code 0xC1 and its text give "EdsOpenSession errorcode
    // 0x000000C1, Communication disconnected"; number() yields "c1", toUpper makes it "C1", and
    // rightJustified pads it to eight digits.
    return callText + QLatin1String(" errorcode 0x")
        + QString::number(code, 16).toUpper().rightJustified(8, QLatin1Char('0'))
        + QLatin1String(", ") + codeText;
}

bool IsPropertyNotOffered(EdsError code)
{
    // Compares all 32 bits, unlike the text lookup, so a code with high bits set is not taken as
    // not offered.
    return code == EDS_ERR_NOT_SUPPORTED || code == EDS_ERR_PROPERTIES_UNAVAILABLE;
}

QString LibraryErrorText()
{
    using Text = EdsError(char*, uint32_t);
    // Reached by name through Symbol because EdsLibrary has no entry for it; the pointer is
    // nullptr while unbound or when the library lacks the export, and the text is then empty.
    auto* text = reinterpret_cast<Text*>(cameraLibrarySymbol("EdsGetLibraryErrorText"));
    // Zero-filled, so whatever the call writes that is shorter than the buffer ends in a
    // terminator for fromLocal8Bit.
    char buffer[1024] = {};
    // Any failure of the call itself yields an empty text rather than an error.
    if (!text || text(buffer, sizeof buffer) != EDS_ERR_OK)
        return QString();
    // Decoded in the local encoding; trimmed so a trailing newline does not end up inside the
    // brackets.
    return QString::fromLocal8Bit(buffer).trimmed();
}

QString WithLibraryErrorText(const QString& message)
{
    const QString own = LibraryErrorText();
    // Example: "EdsDownload errorcode 0x00000081, Device busy" with library words "busy" becomes
    // "EdsDownload errorcode 0x00000081, Device busy (busy)".
    return own.isEmpty() ? message : message + QLatin1String(" (") + own + QLatin1Char(')');
}

void CheckEdsError(EdsError code, const QString& callText)
{
    if (code == EDS_ERR_OK)
        return;
    // The exception carries the code as well as the text, so callers can still test it with
    // IsPropertyNotOffered after catching.
    throw ECamException(WithLibraryErrorText(formatCameraError(callText, code, EdsErrorText(code))), code);
}

}  // namespace vimago
