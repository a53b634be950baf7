#pragma once
#include "printout/reportpage.h"

#include <QImage>
#include <QString>
#include <functional>
#include <stdexcept>

namespace vimago {

// A file that cannot be opened or read as what it should be; the message names the file.
class EFOpenError : public std::runtime_error {
public:
    explicit EFOpenError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Reads a picture file; raises EFOpenError naming the file when it is missing or no picture.
QImage LoadPictureFile(const QString& path);

// The report's variable event: a name, and the value to fill in. A name the handler does not
// know leaves the value as it was given (empty).
using ReportValueHandler = std::function<void(const QString& name, QString& value)>;

// A report template (".frf"): an ini file of one page and its objects.
//
//   [Page]     PaperSize (paper code, 256 custom), Width and Height (tenths of a millimetre),
//              Orientation (0 portrait, 1 landscape)
//   [Object1], [Object2] ... in drawing order, numbered without gaps:
//              Kind = Memo, Picture or Line; Left, Top, Width, Height in millimetres;
//              Frame = the sides framed, out of "LTRB"; FrameWidth (mm); FrameColor (BBGGRR hex)
//     Memo     Text ("*|*" between lines), FontName, FontSize (points), FontColor (BBGGRR hex)
//     Picture  Picture: a file name, bare names from the program folder; Stretched, KeepRatio,
//              Centered (0 or 1)
//
// "[name]" in a text or a picture name is replaced by the value of the report variable
// "name"; "[Title]" by the report's title unless the handler gives it a value.
class TReportTemplate {
public:
    // Reads the template file; raises EFOpenError when it is missing, unreadable or malformed.
    static TReportTemplate Load(const QString& path);

    // Clears the report and fills one page: variables resolved, pictures loaded. Raises
    // EFOpenError when a picture cannot be loaded; the report then holds no pages.
    void Prepare(TReport& report, const ReportValueHandler& values) const;

    QString path() const { return m_path; }

private:
    struct Object {
        TReportObjectKind kind = TReportObjectKind::Memo;
        double left = 0, top = 0, width = 0, height = 0;  // millimetres
        QString frameSides;
        double frameWidth = 0.2;
        TColor frameColor = 0;
        QString text;  // memo text or picture file name
        QString fontName = QStringLiteral("Arial");
        double fontSize = 10;
        TColor fontColor = 0;
        bool stretched = true;
        bool keepRatio = true;
        bool centered = false;
    };

    QString m_path;
    int m_paperSize = 256;
    int m_width = 1000;
    int m_height = 1500;
    int m_orientation = 0;
    std::vector<Object> m_objects;
};

// Replaces every "[name]" of the text by its variable's value.
QString ExpandReportVariables(const QString& text, const std::function<QString(const QString&)>& value);

}  // namespace vimago
