// Feeds arbitrary bytes to the readers of the printouts XML file: the list of printouts and the
// load of each (as the capture program reads the file), the version and the upgrade written
// back (the capture program's upgrade from the file, the designer's on its own document).
#include "designer/printoutsfile.h"
#include "printout/photocanvas.h"
#include "tests/fuzz/fuzzsupport.h"

#include <pugixml.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vimago;
    fuzz::QuietMessages quiet;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = fuzz::writeInput(QStringLiteral("VimagoPrintoutsPL.xml"), bytes);
    if (path.isEmpty())
        return 0;

    TPhotoCanvas canvas(Edition::Capture);
    canvas.ShowWarnings = false;
    canvas.XmlFileName = path;
    canvas.ListPrintouts();
    const QStringList names = canvas.PrintoutNames;
    for (qsizetype i = 0; i < names.size() && i < 4; ++i) {
        canvas.PrintoutName = names[i];
        // A value that does not convert ends the load with PrintoutError, as documented.
        try {
            canvas.LoadPrintout();
            canvas.CheckSizes();
        } catch (const PrintoutError&) {
        }
    }
    // The same text given as text, as the designer's preview hands it over.
    canvas.ListPrintouts(QString::fromUtf8(bytes));
    canvas.XmlVersion.clear();
    try {
        canvas.UpgradeXml();
    } catch (const PrintoutError&) {
    }

    pugi::xml_document doc;
    QString error;
    if (fuzz::writeInput(QStringLiteral("VimagoPrintoutsPL.xml"), bytes).isEmpty() ||
        !LoadPrintoutsDocument(doc, path, &error))
        return 0;
    TPhotoCanvas designer(Edition::Polish, &doc);
    designer.ShowWarnings = false;
    designer.XmlFileName = path;
    designer.UpgradeXml(&doc, designer.ReadXmlVersion(&doc));
    return 0;
}
