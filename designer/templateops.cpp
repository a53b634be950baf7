/*
 * Carries out the template list actions of the designer window on a TemplateListHost. Each action
 * checks the host's state, changes the printouts document through TemplateList, and then reports
 * back through the host's entryAppended, entryRemoved, selectEntry and markChanged or markSaved.
 * Import first loads a file into the private m_import document, which LoadTemplateFile parses,
 * checks and upgrades. The test actions render the canvas and either print the preview or write a
 * sample file to the program folder. Failures are shown to the operator through the message
 * service in the edition's language.
 */
#include "designer/templateops.h"

#include "designer/designertexts.h"
#include "picture/exifphoto.h"
#include "platform/atomicfile.h"
#include "platform/systemtext.h"
#include "printout/photocanvas.h"
#include "printout/reportpage.h"
#include "printout/xmlfile.h"

#include <QFile>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace vimago {

namespace {

using namespace designer_text;

const QString kTestBmp = QStringLiteral("TestRuzaVad.bmp");
const QString kTestJpeg = QStringLiteral("TestRuzaVad.jpg");

// Failures the resource strings have no text for: a save, a test output, a template file or
// a test print that did not go through. %1 is the file, %2 the reason where both are given.
enum class Failure { Save, TestOutput, NoExifSource, TemplateFile, Print };

// French and Polish have texts of their own. Every other edition, and any case the inner switches
// miss, falls through to the English texts below.
QString failureText(Edition edition, Failure failure)
{
    switch (edition) {
    case Edition::French:
        switch (failure) {
        case Failure::Save: return QStringLiteral("ERREUR! Changements pas sauvegardés!\n%1");
        case Failure::TestOutput:
            return QStringLiteral("ERREUR! Le fichier test graphique n’a pas été sauvegardé!\n%1");
        case Failure::NoExifSource:
            return QStringLiteral("La photo d’exemple \"%1\" manque ou ne contient pas de données EXIF.");
        case Failure::TemplateFile:
            return QStringLiteral("ERREUR! Impossible de lire le fichier gabarit \"%1\": %2");
        case Failure::Print: return QStringLiteral("ERREUR! L’impression test a échoué: %1");
        }
        break;
    case Edition::Polish:
        switch (failure) {
        case Failure::Save: return QStringLiteral("BŁĄD!! Zmiany nie zostały zapisane!\n%1");
        case Failure::TestOutput:
            return QStringLiteral("BŁĄD!! Testowy plik wynikowy nie został wygenerowany!\n%1");
        case Failure::NoExifSource:
            return QStringLiteral("Brak przykładowego zdjęcia \"%1\" lub nie zawiera ono danych EXIF.");
        case Failure::TemplateFile:
            return QStringLiteral("BŁĄD!! Nie można odczytać pliku szablonu \"%1\": %2");
        case Failure::Print: return QStringLiteral("BŁĄD!! Wydruk testowy nie powiódł się: %1");
        }
        break;
    case Edition::English:
    case Edition::Capture:
        break;
    }
    switch (failure) {
    case Failure::Save: return QStringLiteral("ERROR! Changes not saved!\n%1");
    case Failure::TestOutput: return QStringLiteral("ERROR! Test graphic file has not been saved!\n%1");
    case Failure::NoExifSource:
        return QStringLiteral("The sample photo \"%1\" is missing or carries no EXIF data.");
    case Failure::TemplateFile: return QStringLiteral("ERROR! Cannot read template file \"%1\": %2");
    case Failure::Print: return QStringLiteral("ERROR! Test print failed: %1");
    }
    // Reached only for a value outside the enum, and gives empty text.
    return QString();
}

// Turns the busy cursor on for its lifetime. The destructor turns it off even when an exception
// leaves the scope.
class BusyCursor {
public:
    explicit BusyCursor(TemplateListHost& host) : m_host(host) { m_host.setBusy(true); }
    ~BusyCursor() { m_host.setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    TemplateListHost& m_host;
};

// A depth-first search that returns the first element with the given name in document order, or a
// null node.
pugi::xml_node findElement(pugi::xml_node node, const char* name)
{
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (std::string_view(child.name()) == name) return child;
        if (pugi::xml_node found = findElement(child, name)) return found;
    }
    return {};
}

}  // namespace

TemplateOperations::TemplateOperations(TemplateListHost& host) : m_host(host) {}

QString TemplateOperations::text(int id) const
{
    return designerText(m_host.edition(), id);
}

void TemplateOperations::say(const QString& message, MsgKind kind) const
{
    messages().show(kind, QString(), message, MsgButtons::Ok);
}

// The first index i decides the result. For names [A, A, D], where D is the default name, it
// returns 2 at i = 0 before D is ever reached. The default name checked here is the edition's
// text, not kDefaultPrintoutName, because the elements with that name are never entries.
int TemplateOperations::CheckPrintoutNames() const
{
    const QStringList names = m_host.templates().EntryNames();
    const QString defaultName = text(DefaultTemplateName);
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (names[i] == defaultName) return 1;
        for (qsizetype j = i + 1; j < names.size(); ++j) {
            if (names[i] == names[j]) return 2;
        }
    }
    return 0;
}

bool TemplateOperations::Save()
{
    switch (CheckPrintoutNames()) {
    case 1: say(text(SaveRefusedDefaultName)); return false;
    case 2: say(text(SaveRefusedDoubledNames)); return false;
    default: break;
    }
    // A pending refresh is run before writing, so the document holds the latest panel values.
    if (m_host.refreshPending()) m_host.refresh();
    try {
        // A printouts file that did not load leaves an empty document: writing it would
        // replace whatever the file still holds.
        if (!m_host.printoutsDocument().document_element())
            throw std::runtime_error(QStringLiteral("Nothing to write to \"%1\": no printouts were loaded")
                                         .arg(m_host.printoutsFile())
                                         .toStdString());
        WriteXmlDocument(m_host.printoutsDocument(), m_host.printoutsFile(), true);
    } catch (const std::exception& e) {
        // The old file stays whole and the changes stay marked as unsaved.
        say(failureText(m_host.edition(), Failure::Save).arg(QString::fromUtf8(e.what())),
            MsgKind::Error);
        return false;
    }
    // The saved state is marked only after the write succeeds.
    m_host.markSaved();
    return true;
}

bool TemplateOperations::NewTemplate()
{
    TemplateList& list = m_host.templates();
    // The defaults as they stand now: the copies appended below are not visited.
    const std::vector<pugi::xml_node> defaults = list.DefaultElements();
    // Without a default template there is nothing to copy. The caller gets false and no message.
    if (defaults.empty()) return false;
    // Each default yields one new entry, and each new entry is selected and announced in turn, so
    // the last copy ends up selected.
    for (pugi::xml_node source : defaults) {
        // append_copy places the copy after all existing children of the source's parent. Append
        // also adds its handle at the end of both vectors.
        pugi::xml_node copy = source.parent().append_copy(source);
        QString name = QString::fromUtf8(source.attribute("PrintDefName").value());
        // Without a name of its own the copy carries the edition's default name, so the
        // name check keeps asking for a real one.
        if (name.isEmpty()) name = text(DefaultTemplateName);
        // The copy always has a PrintoutName attribute, because its source matched the default
        // name through that attribute.
        copy.attribute("PrintoutName").set_value(name.toUtf8().constData());
        const int entry = list.Append(copy);
        m_host.entryAppended(entry);
        m_host.selectEntry(entry);
        m_host.markChanged();
        say(text(RenameNewTemplate));
    }
    return true;
}

int TemplateOperations::LoadTemplateFile(const QString& path)
{
    // Clears any earlier import first, so every failed load leaves the import document empty.
    m_import.reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        say(failureText(m_host.edition(), Failure::TemplateFile).arg(path, file.errorString()),
            MsgKind::Error);
        return -1;
    }
    // The size is checked before reading, so an oversized file is never read into memory.
    if (file.size() > kMaxPrintoutsFileSize) {
        say(failureText(m_host.edition(), Failure::TemplateFile).arg(path, TooLargeText()),
            MsgKind::Error);
        return -1;
    }
    const QByteArray bytes = file.readAll();
    const pugi::xml_parse_result parsed = m_import.load_buffer(
        bytes.constData(), size_t(bytes.size()), PrintoutsParseOptions());
    if (!parsed) {
        m_import.reset();
        say(failureText(m_host.edition(), Failure::TemplateFile)
                .arg(path, QStringLiteral("%1 (offset %2)")
                               .arg(QString::fromUtf8(parsed.description()))
                               .arg(parsed.offset)),
            MsgKind::Error);
        return -1;
    }
    if (NestedTooDeep(m_import)) {
        m_import.reset();
        say(failureText(m_host.edition(), Failure::TemplateFile).arg(path, TooDeepText()),
            MsgKind::Error);
        return -1;
    }
    TPhotoCanvas& canvas = m_host.canvas();
    QString version = canvas.ReadXmlVersion(&m_import);
    // Version strings are compared as text. For zero-padded versions of equal width this follows
    // the numbers, so "01.02.003" is greater than "01.01.999".
    if (version > canvas.ProgramXmlVersion) {
        m_import.reset();
        say(text(TemplateNewerThanProgram), MsgKind::Error);
        return -1;
    }
    // The upgrade takes an empty version as the printouts file's own; a template file
    // without one is older than any numbered version and gets every step.
    if (version.isEmpty() || version == QLatin1String("-")) version = QStringLiteral("00.00.000");
    // Upgrades only the in-memory import document. The file on disk stays as it was.
    canvas.UpgradeXml(&m_import, version);
    return 0;
}

pugi::xml_node TemplateOperations::importParent()
{
    // With a selected template, the imported copies go next to it, under the same parent.
    const pugi::xml_node current = m_host.templates().EntryElement(m_host.selectedEntry());
    if (current) return current.parent();
    // No template selected: under the root, made when the document has none.
    pugi::xml_document& document = m_host.printoutsDocument();
    if (pugi::xml_node root = findElement(document, "VimagoPrint")) return root;
    // A new root gets the program's current version, which matches the upgraded copies placed
    // under it.
    pugi::xml_node root = document.append_child("VimagoPrint");
    root.append_attribute("version").set_value(
        m_host.canvas().ProgramXmlVersion.toUtf8().constData());
    return root;
}

bool TemplateOperations::Import()
{
    const QString path = m_host.chooseTemplateFile();
    if (path.isEmpty()) return false;
    if (LoadTemplateFile(path) != 0) return false;

    // The import file's own list: its templates in document order, the defaults left out.
    TemplateList sources;
    // Reset drops the import file's default templates, so only its named templates are copied.
    sources.Reset(m_import);
    TemplateList& list = m_host.templates();
    pugi::xml_node parent;
    for (int i = 0; i < sources.EntryCount(); ++i) {
        // The parent is looked up once, and only when the file has a template to copy, so an empty
        // import never creates a root.
        if (!parent) parent = importParent();
        const int entry = list.Append(parent.append_copy(sources.EntryElement(i)));
        m_host.entryAppended(entry);
        m_host.markChanged();
    }
    // Even when the file added nothing, the list's last entry is selected if there is one.
    if (list.EntryCount() > 0) m_host.selectEntry(list.EntryCount() - 1);
    // Name problems are reported only as warnings. The imported templates stay, and Save refuses
    // until the names are corrected.
    switch (CheckPrintoutNames()) {
    case 1: say(text(ImportedDefaultName)); break;
    case 2: say(text(ImportedDoubledNames)); break;
    default: break;
    }
    return true;
}

bool TemplateOperations::Delete()
{
    TemplateList& list = m_host.templates();
    // The last remaining template cannot be deleted. This check comes before the selection check,
    // so it applies whatever is selected.
    if (list.EntryCount() == 1) {
        say(text(CannotDeleteOnlyTemplate));
        return false;
    }
    // Nothing selected (an empty list included): nothing to delete, and never a default.
    const int selected = m_host.selectedEntry();
    if (!list.EntryElement(selected)) return false;
    if (messages().show(MsgKind::Confirmation, QString(), text(ConfirmDelete),
                        MsgButtons::YesNoDefaultNo) != MsgResult::Yes) {
        return false;
    }
    list.RemoveEntry(selected);
    m_host.entryRemoved(selected);
    // At least two entries existed before the removal, so entry 0 exists afterwards.
    m_host.selectEntry(0);
    m_host.markChanged();
    return true;
}

bool TemplateOperations::hasCurrentTemplate() const
{
    return bool(m_host.templates().EntryElement(m_host.selectedEntry()));
}

bool TemplateOperations::TestPrint()
{
    // Without a current template there is no page of the operator's to test.
    if (!hasCurrentTemplate()) return false;
    // Unlike TestGraphicFile, this refreshes every time, so the printed page matches the current
    // panel.
    m_host.refresh();
    if (m_host.canvas().GetPrintDest() == TPhotoCanvas::kExifOutputKind) {
        say(text(OnlyGraphicFile));
        return false;
    }
    // A page the preview could not build is refused with the build's reason; the report
    // would hold only the empty page it started.
    if (const TReport* report = m_host.canvas().Report; report && !report->BuildError.isEmpty()) {
        say(failureText(m_host.edition(), Failure::Print).arg(report->BuildError), MsgKind::Error);
        return false;
    }
    QString error;
    if (m_host.printPreviewPage(&error)) return true;
    // An empty error means the operator cancelled, and no message is shown.
    if (!error.isEmpty())
        say(failureText(m_host.edition(), Failure::Print).arg(error), MsgKind::Error);
    return false;
}

bool TemplateOperations::writeTestOutput(const QString& path, QString* error)
{
    TPhotoCanvas& canvas = m_host.canvas();
    if (canvas.GetPrintDest() == TPhotoCanvas::kExifOutputKind) {
        // The sample photo from the program folder supplies the EXIF data. The rendered canvas
        // bitmap becomes the picture written with it.
        TExifPhoto& exif = *canvas.ExifPhoto;
        exif.FileName = m_host.programFolder() + QLatin1String(kSampleExifFile);
        if (exif.ReadExif(false, false) != 0) {
            *error = failureText(m_host.edition(), Failure::NoExifSource).arg(exif.FileName);
            return false;
        }
        exif.Bitmap = &canvas.Bitmap;
        exif.UserComment = text(SampleComment);
        const int written = exif.SaveJpegWithExif(path);
        // The borrowed bitmap pointer is cleared again before any return, so the photo never keeps
        // pointing at the canvas.
        exif.Bitmap = nullptr;
        if (written != 0) {
            *error = failureText(m_host.edition(), Failure::NoExifSource).arg(exif.FileName);
            return false;
        }
        return true;
    }
    // The page carries its resolution, so a viewer shows it at its printed size.
    QImage page = canvas.Bitmap;
    // Converts dots per inch to dots per metre. For example, 300 dpi gives 300 / 0.0254 =
    // 11811.02, which rounds to 11811.
    const int dotsPerMeter = int(std::lround(canvas.GetPrintDPI() / 0.0254));
    page.setDotsPerMeterX(dotsPerMeter);
    page.setDotsPerMeterY(dotsPerMeter);
    AtomicFile file(path);
    // The chain stops at the first failure. Only a successful commit writes the file, and
    // errorString gives the reason.
    if (!file.open() || !page.save(&file.device(), "BMP") || !file.commit()) {
        *error = CannotWriteText(path, file.errorString());
        return false;
    }
    return true;
}

bool TemplateOperations::TestGraphicFile()
{
    // The engine's own defaults are no template of the operator's.
    if (!hasCurrentTemplate()) return false;
    if (m_host.refreshPending()) m_host.refresh();
    TPhotoCanvas& canvas = m_host.canvas();
    const bool photo = canvas.GetPrintDest() == TPhotoCanvas::kExifOutputKind;
    const QString name = photo ? kTestJpeg : kTestBmp;
    const QString folder = m_host.programFolder();
    QString error;
    bool written = false;
    {
        // The busy cursor's scope closes before any message is shown, so dialogs appear with the
        // normal cursor.
        BusyCursor busy(m_host);
        try {
            // Exceptions from rendering or writing are caught here, so the clean-up below always
            // runs.
            canvas.RenderToBitmap();
            written = writeTestOutput(folder + name, &error);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // Whether or not the write succeeded, the rendered page is released and the photo's bitmap
        // pointer is cleared.
        canvas.ExifPhoto->Bitmap = nullptr;
        canvas.SetBitmap(QImage());
    }
    if (!written) {
        say(failureText(m_host.edition(), Failure::TestOutput).arg(error), MsgKind::Error);
        return false;
    }
    // The message is built from two resource texts, with the folder and the file name each in
    // quotes.
    say(text(TestFileSavedInFolder) + QStringLiteral(" \"") + folder + QStringLiteral("\" ") +
        text(TestFileSavedAs) + QStringLiteral(" \"") + name + QStringLiteral("\""));
    return true;
}

}  // namespace vimago
