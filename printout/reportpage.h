#pragma once
#include "picture/bitmaps.h"

#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace vimago {

// The report page the printout engine fills for the printer and for the designer's preview.
// Object bounds are in report units, 18/5 per millimetre; the page size is in tenths of a
// millimetre. Drawing maps both to the device's millimetres, so the page lands on paper at its
// true size whatever the device resolution.
constexpr double kReportUnitsPerMm = 18.0 / 5.0;

// Frame round an object. Width is in report units; a frame is drawn only on the sides set.
struct TReportFrame {
    bool Left = false;
    bool Top = false;
    bool Right = false;
    bool Bottom = false;
    double Width = 1.0;
    TColor Color = 0;  // 0x00BBGGRR

    bool AnySide() const { return Left || Top || Right || Bottom; }
    void SetAll(bool on) { Left = Top = Right = Bottom = on; }
};

enum class TReportObjectKind { Memo, Picture, Line };

class TReportView {
public:
    virtual ~TReportView() = default;
    TReportObjectKind Kind() const { return m_kind; }

    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    TReportFrame Frame;

    void SetBounds(int left, int top, int width, int height);
    QRectF BoundsMm() const;

protected:
    explicit TReportView(TReportObjectKind kind) : m_kind(kind) {}

private:
    TReportObjectKind m_kind;
};

class TReportMemo : public TReportView {
public:
    TReportMemo() : TReportView(TReportObjectKind::Memo) {}
    QStringList Lines;
    QString FontName = QStringLiteral("Arial");
    double FontSize = 10;  // points
    TColor FontColor = 0;
};

class TReportPicture : public TReportView {
public:
    TReportPicture() : TReportView(TReportObjectKind::Picture) {}
    QImage Picture;
    bool Stretched = false;  // scale to the bounds
    bool KeepRatio = true;   // when stretched, keep the picture's proportion
    bool Centered = false;
};

// A line from (Left, Top) to (Left + Width, Top + Height), drawn with the frame's width and
// colour.
class TReportLine : public TReportView {
public:
    TReportLine() : TReportView(TReportObjectKind::Line) {}
};

class TReportPage {
public:
    int PaperSize = 9;       // stored paper code (platform/printers.h); 256 custom
    int Width = 2100;        // tenths of a millimetre, portrait measures of the paper
    int Height = 2970;
    int Orientation = 0;     // 0 portrait, 1 landscape
    std::vector<std::unique_ptr<TReportView>> Objects;

    void ChangePaper(int paperSize, int width, int height, int orientation);
    template <class T>
    T& Add()
    {
        auto object = std::make_unique<T>();
        T& ref = *object;
        Objects.push_back(std::move(object));
        return ref;
    }

    // The paper with no margins: a known code gives its size, 256 or an unknown code the
    // page's own millimetres.
    QPageLayout PageLayout() const;
    // Width and height as drawn, orientation applied.
    QSizeF SizeMm() const;
    // Draws the page's objects; the painter's coordinates must be millimetres from the
    // paper's top-left corner.
    void Paint(QPainter& painter) const;
};

class TReportPreview;

class TReport {
public:
    TReport();
    ~TReport();
    TReport(const TReport&) = delete;
    TReport& operator=(const TReport&) = delete;

    QString Title;
    std::vector<std::unique_ptr<TReportPage>> Pages;
    // Why the last build of the pages stopped part way; empty when the pages are whole. A
    // report that was not built whole is never printed.
    QString BuildError;
    // The embedded preview the report shows in, if any (the designer's); not owned.
    QPointer<TReportPreview> Preview;
    // Replaces the report's own preview window when set (tests, batch printing).
    std::function<void(TReport&)> OnShowOwnPreview;

    void Clear();
    TReportPage& AddPage();
    // Shows the pages in the attached preview, or else in a preview window of its own
    // (modal) from which the operator prints.
    void ShowReport();
};

}  // namespace vimago
