#pragma once
#include "camera/binding/edsdk.h"

#include <QString>
#include <stdexcept>

namespace vimago {

// Every camera error: an English message text.
class ECamException : public std::runtime_error {
public:
    explicit ECamException(const QString& message, uint32_t code = 0);
    QString message() const { return m_message; }
    // The library's error code behind it; 0 for an error of the program's own.
    uint32_t code() const { return m_code; }

private:
    QString m_message;
    uint32_t m_code = 0;
};

// A camera library file that is missing, of another version, or cannot be bound.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Texts of library result codes, looked up by the code's low 16 bits; "Unkown error" otherwise.
QString EdsErrorText(uint32_t code);
// Texts of the protocol codes of a failed live-view frame download.
QString PtpErrorText(uint32_t code);

// callText + " errorcode 0x" + eight upper-case hex digits + ", " + text.
QString formatCameraError(const QString& callText, uint32_t code, const QString& codeText);

// The library's answer for a property the body does not offer at all ("Not supported",
// "Properties unavailable"): an optional property then has no value rather than an error.
bool IsPropertyNotOffered(EdsError code);

// The camera library's own words for its last failed call, where the library gives them (the
// one on libgphoto2 does: EdsGetLibraryErrorText); empty otherwise.
QString LibraryErrorText();
// The message with the library's own words behind it in brackets, when there are any.
QString WithLibraryErrorText(const QString& message);

// Returns when code is 0; otherwise raises ECamException naming the call and EdsErrorText,
// and the library's own words for it.
void CheckEdsError(EdsError code, const QString& callText);

}  // namespace vimago
