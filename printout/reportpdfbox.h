#pragma once
#include <QSizeF>
#include <QString>
#include <vector>

namespace vimago {

// Qt writes a PDF page's MediaBox in whole points, so a 100 x 150 mm page comes out as
// 283 x 425 pt. This sets the boxes of the file's pages, in order, to the exact sizes (in
// points), keeping the top-left corner where Qt's drawing puts it, and rewrites the
// cross-reference table. False (file unchanged) when the file is not laid out as expected.
bool SetPdfPageSizes(const QString& path, const std::vector<QSizeF>& pageSizesPt,
                     QString* error = nullptr);

}  // namespace vimago
