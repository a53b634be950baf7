/*
 * Drives the print-template designer behind a DesignerView. It loads the printouts XML document,
 * keeps a template list, a property panel and a canvas that renders the selected template into a
 * report preview, and reports each change through view callbacks. Start must run first: it picks
 * the files, sets the language texts, loads and upgrades the document and selects the first
 * template. Panel edits only set m_refreshPending; StorePanelValues then copies panel values into
 * the current template's XML, MarkChanged flags unsaved work, and Refresh rebuilds the preview.
 * m_loading keeps the session's own filling of controls from counting as edits.
 */
#include "designer/designersession.h"

#include "common/langfile.h"
#include "common/qttexts.h"
#include "designer/designerstart.h"
#include "designer/designertexts.h"
#include "designer/printoutsfile.h"
#include "platform/inttext.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "printout/printouttexts.h"
#include "printout/reportbuild.h"
#include "printout/reporttexts.h"
#include "printout/xmlfile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace vimago {

namespace {

const QString kVersionText = QStringLiteral("v. 1.0");

// Reuses an existing attribute or appends a new one, so each element has one attribute of that
// name; the value is stored as UTF-8.
void setAttribute(pugi::xml_node element, const char* name, const QString& value)
{
    pugi::xml_attribute a = element.attribute(name);
    if (!a) a = element.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

}  // namespace

TDesignerSession::TDesignerSession(Edition edition, DesignerView* view)
    : m_edition(edition), m_view(view ? view : &m_noView), m_canvas(edition, &m_document)
{
    m_placeholder = programFolder() + QStringLiteral("P_PaszportIcon.bmp");
    m_canvas.CropToAspect = true;
    m_canvas.Group->PhotoFile = m_placeholder;
    m_canvas.SetReport(&m_report);
    m_canvas.Parser = &m_reportParser;
    // The parser's callbacks forward to the canvas, so the canvas receives the elements and
    // attributes of whatever the parser reads.
    m_reportParser.OnAttribute = [this](const QString& n, const QString& v, bool s) {
        m_canvas.ParserAttribute(n, v, s);
    };
    m_reportParser.OnStartElement = [this](const QString& n) { m_canvas.ParserStartElement(n); };
    m_reportParser.OnEndElement = [this](const QString& n) { m_canvas.ParserEndElement(n); };
    // The report always shows in the window's preview; without one there is nothing to show.
    m_report.OnShowOwnPreview = [](TReport&) {};
    // Settings come from vimago.ini in the program folder, section Ustawienia.
    m_ini.setFileName(QStringLiteral("vimago.ini"));
    m_ini.setSection(QStringLiteral("Ustawienia"));
}

TDesignerSession::~TDesignerSession() = default;

QString TDesignerSession::programFolder() const
{
    return folderWithSlash(vimago::programFolder());
}

QString TDesignerSession::PrintoutsFileName() const
{
    return QFileInfo(m_printoutsFile).fileName();
}

TDesignerSession::StartResult TDesignerSession::Start(const QString& executable)
{
    // Set while starting, so controls filled by the session do not mark edits; it is cleared at
    // the end together with any pending refresh.
    m_loading = true;
    m_status0 = kVersionText;
    m_ini.setEntry(QStringLiteral("PrintXMLName"));
    m_ini.setDefaultText(QString());
    const DesignerFiles files =
        ChooseDesignerFiles(executable, vimago::programFolder(), m_ini.text());
    m_printoutsFile = programFolder() + files.printoutsName;
    m_canvas.XmlFileName = m_printoutsFile;
    m_languageFile = files.languageFile;
    // The English and French editions get their own Qt texts; every other edition gets Polish.
    UseQtTexts(m_edition == Edition::English  ? QLocale::English
               : m_edition == Edition::French ? QLocale::French
                                              : QLocale::Polish);
    if (!m_languageFile.isEmpty()) OpenLanguageFile(m_languageFile);
    // The print dialog speaks the edition's language: the Polish edition's own texts, the
    // others' from their language file.
    SetReportTextsFromLanguageFile(m_edition != Edition::Polish);
    m_view->statusChanged();

    // 0 means loaded, -1 means the file is too new, and -2 means unreadable.
    const int loaded = LoadPrintoutsFile();
    if (loaded == -1) {
        showMessage(designerText(m_edition, designer_text::FileNewerThanProgram), MsgKind::Error);
        // Returns before the template list is touched; LoadPrintoutsFile has already dropped the
        // document.
        return StartResult::NewerFile;
    }
    // The list is cleared in every remaining case and refilled only from a loaded document; an
    // unreadable file leaves it empty, and the load error is added to the message.
    m_templates.Clear();
    if (loaded != 0) {
        showMessage(designerText(m_edition, designer_text::PrintoutsFileUnreadable) +
                        QStringLiteral("\n") + m_loadError,
                    MsgKind::Error);
    } else {
        m_templates.Reset(m_document);
    }
    m_view->listReset();
    // The first template is set up directly rather than through SelectTemplate, because there is
    // no earlier edit to save.
    if (m_templates.EntryCount() > 0) {
        m_selected = 0;
        m_view->listSelected(0);
        m_current = m_templates.EntryElement(0);
        LoadPrintoutOptions(m_templates.EntryName(0));
        ArrangeBandsForDestination();
        StorePanelValues();
        buildPreview();
    } else {
        // With no templates, the bands still follow the destination control, or -1 when there is
        // none.
        ArrangeBandsForDestination();
    }
    m_view->statusChanged();
    m_loading = false;
    m_refreshPending = false;
    return loaded == 0 ? StartResult::Ready : StartResult::Unreadable;
}

QString TDesignerSession::ReadIniText(const QString& entry, const QString& defaultText,
                                      bool writeBack)
{
    // m_ini is shared by every read, so the entry and default are reset each time; the empty
    // default makes an absent entry read as empty.
    m_ini.setEntry(entry);
    m_ini.setDefaultText(QString());
    const QString stored = m_ini.text();
    // An empty value counts as missing. With writeBack, the default is written so the file carries
    // it from then on.
    if (!stored.isEmpty()) return stored;
    if (writeBack) m_ini.setText(defaultText);
    return defaultText;
}

int TDesignerSession::ReadIniInt(const QString& entry, int defaultValue, bool writeBack)
{
    m_ini.setEntry(entry);
    m_ini.setDefaultText(QString());
    // The text is checked first so that a missing entry does not read as 0; for example, an absent
    // PrinterPaperSize gives -1.
    if (!m_ini.text().isEmpty()) return m_ini.value();
    if (writeBack) m_ini.setValue(defaultValue);
    return defaultValue;
}

int TDesignerSession::LoadPrintoutsFile()
{
    m_documentLoaded = false;
    m_loadError.clear();
    if (!LoadPrintoutsDocument(m_document, m_printoutsFile, &m_loadError)) return -2;
    m_canvas.XmlVersion.clear();
    // The "-" version is the case Start reports as a file newer than the program; the document is
    // dropped.
    if (m_canvas.GetXmlVersion() == QLatin1String("-")) {
        m_document.reset();
        return -1;
    }
    // After a nonzero upgrade, the document is written and read back, so memory matches the file
    // on disk.
    if (m_canvas.UpgradeXml() != 0) {
        m_canvas.XmlVersion.clear();
        try {
            WriteXmlDocument(m_document, m_printoutsFile, true);
        } catch (const PrintoutError& e) {
            // The upgraded templates stay in memory; the save action can try again.
            showMessage(QString::fromUtf8(e.what()), MsgKind::Error);
            // The upgrade is marked unsaved, so the save action can write it later.
            MarkChanged();
            m_documentLoaded = true;
            return 0;
        }
        if (!LoadPrintoutsDocument(m_document, m_printoutsFile, &m_loadError)) return -2;
        showMessage(designerText(m_edition, designer_text::FileUpgradedTo) +
                        m_canvas.ProgramXmlVersion,
                    MsgKind::Plain);
    }
    m_documentLoaded = true;
    return 0;
}

void TDesignerSession::LoadPrintoutOptions(const QString& name)
{
    m_canvas.PrintoutName = name;
    if (!m_current) return;
    QStringList changed;
    QString error;
    // A fill error goes to the second status field; the controls listed in changed are still
    // refreshed.
    if (!m_panel.Fill(m_optionsParser, ElementXmlText(m_current), &changed, &error))
        m_status1 = error;
    showControls(changed);
}

void TDesignerSession::showControls(const QStringList& names)
{
    for (const QString& n : names) m_view->controlChanged(n);
}

void TDesignerSession::StorePanelValues()
{
    if (!m_current) return;
    // Sets m_loading so that view updates triggered here do not count as user edits. It restores
    // the old value, because SelectTemplate calls this with m_loading already set.
    const bool wasLoading = m_loading;
    m_loading = true;
    for (const QString& name : m_panel.Properties()) {
        // Each property pairs the first descendant element of that name with the control "e" plus
        // the name, for example PrintName with ePrintName; a property missing either one is
        // skipped.
        pugi::xml_node element = FirstDescendant(m_current, name);
        PanelControl* c = m_panel.control(QStringLiteral("e") + name);
        if (!element || !c) continue;
        const QString text = c->storedText();
        setAttribute(element, "Value", text);
        if (name == QLatin1String("PrintName")) {
            // A rename also updates the template's PrintoutName attribute, its list entry and the
            // canvas.
            if (text != printoutNameOf(m_current)) {
                setAttribute(m_current, "PrintoutName", text);
                const int entry = m_templates.EntryOf(m_current);
                if (entry >= 0) m_view->listEntryRenamed(entry);
                m_canvas.PrintoutName = text;
            }
        } else if (name == QLatin1String("PrintDest")) {
            PanelControl* dpi = m_panel.control(QStringLiteral("ePrintDPI"));
            // A destination other than the printer with DPI "----" gets 300 DPI.
            if (text != printoutTexts(m_edition).printer && dpi &&
                dpi->storedText() == QLatin1String("----")) {
                dpi->text = QStringLiteral("300");
                dpi->value = 300;
                m_view->controlChanged(QStringLiteral("ePrintDPI"));
            }
        } else if (name == QLatin1String("PhotoPattern")) {
            // Replaces the control's text with the resolved file, so the pattern always names an
            // existing file or the fallback.
            c->text = ResolveContourFile(text, false);
            m_view->controlChanged(QStringLiteral("ePhotoPattern"));
        }
    }
    m_loading = wasLoading;
}

void TDesignerSession::ArrangeBandsForDestination()
{
    const PanelControl* dest = m_panel.control(QStringLiteral("ePrintDest"));
    // -1 is used when the panel has no destination control.
    m_shownBands = TPropertyPanel::BandsForDestination(dest ? dest->selected : -1);
    m_view->bandsArranged();
}

void TDesignerSession::CommitEditedValue()
{
    // Acts only on a pending user edit to a current template, outside loading.
    if (m_loading || !m_refreshPending || !m_current) return;
    StorePanelValues();
    MarkChanged();
    if (m_autoRefresh) Refresh();
}

void TDesignerSession::MarkChanged()
{
    m_unsaved = true;
    const QString mark = QStringLiteral("  ") + designerText(m_edition, designer_text::ChangesMark);
    // The status is reported only when the mark changes, so repeated edits do not resend it.
    if (m_status0 != mark) {
        m_status0 = mark;
        m_view->statusChanged();
    }
}

void TDesignerSession::markSaved()
{
    m_unsaved = false;
    m_status0 = kVersionText;
    m_view->statusChanged();
}

QString TDesignerSession::ResolveContourFile(const QString& name, bool browse)
{
    const QString folder = vimago::programFolder();
    QString path;
    // Tries, in order, an existing absolute path, the name inside the program folder, and then
    // Podstawowy.wmf there; for example, a missing "x.wmf" falls back to Podstawowy.wmf.
    if (QDir::isAbsolutePath(name) && QFileInfo(name).isFile())
        path = name;
    else if (!name.isEmpty() && QFileInfo(QDir(folder).filePath(name)).isFile())
        path = QDir(folder).filePath(name);
    else
        path = QDir(folder).filePath(QStringLiteral("Podstawowy.wmf"));
    if (browse) {
        const QString chosen = m_view->chooseContourFile(path);
        // A cancelled choice (empty) or a path that is not a file keeps the resolved path.
        if (!chosen.isEmpty() && QFileInfo(chosen).isFile()) path = chosen;
    }
    m_contourPath = path;
    m_contourError.clear();
    m_contour.load(path, &m_contourError);
    m_view->contourChanged();
    const QFileInfo info(path);
    // A file in the program folder comes back as its bare name, for example "Podstawowy.wmf"; any
    // other file keeps its full path.
    return info.absolutePath() == folder ? info.fileName() : path;
}

bool TDesignerSession::currentIsListed() const
{
    const auto& all = m_templates.Elements();
    // m_current can outlive its entry after a removal, so the element is looked up in the list.
    return m_current && std::find(all.begin(), all.end(), m_current) != all.end();
}

void TDesignerSession::SelectTemplate(int index)
{
    if (index < 0 || index >= m_templates.EntryCount()) return;
    // The edit still in a control belongs to the template it was made on.
    if (currentIsListed() && m_refreshPending && !m_loading) {
        StorePanelValues();
        MarkChanged();
    }
    // Its steps mirror Start's first selection, but Refresh also updates the status and clears the
    // pending flag.
    const bool wasLoading = m_loading;
    m_loading = true;
    m_selected = index;
    m_view->listSelected(index);
    m_current = m_templates.EntryElement(index);
    LoadPrintoutOptions(m_templates.EntryName(index));
    ArrangeBandsForDestination();
    StorePanelValues();
    Refresh();
    m_loading = wasLoading;
}

void TDesignerSession::buildPreview()
{
    m_status1.clear();
    try {
        m_canvas.InSelectedPrintout = false;
        m_canvas.LoadPrintout(ElementXmlText(m_current));
        const int orientation = ReadIniInt(QStringLiteral("PrinterOrientation"), 0, true);
        const QString printer = ReadIniText(QStringLiteral("UsePrinter"), QString(), true);
        const int paper = ReadIniInt(QStringLiteral("PrinterPaperSize"), -1, true);
        PrintPage(m_canvas, paper, printer, orientation);
    } catch (const std::exception& e) {
        // The previous page stays in the preview; the status tells why it is not renewed,
        // and the report is not printed as the template's page. The reason is this template's,
        // also where one that did not read follows one whose page failed.
        m_status1 = QString::fromUtf8(e.what());
        // The report keeps the same message as its build error.
        m_report.BuildError = m_status1;
    }
}

void TDesignerSession::Refresh()
{
    if (m_current) {
        buildPreview();
        // The out-of-margins note shows only when the build itself gave no error.
        if (m_status1.isEmpty() && m_canvas.OutOfMargins)
            m_status1 = designerText(m_edition, designer_text::OutOfMarginsStatus);
    } else {
        m_status1.clear();
    }
    // Cleared even with no current template, so an edit made on none is not applied later.
    m_refreshPending = false;
    m_view->statusChanged();
}

bool TDesignerSession::ConfirmClose()
{
    if (!m_unsaved) return true;
    return messages().show(MsgKind::Confirmation, QString(),
                           designerText(m_edition, designer_text::ConfirmEndUnsaved),
                           MsgButtons::YesNoDefaultNo) == MsgResult::Yes;
}

bool TDesignerSession::EndProgram()
{
    if (!m_unsaved) return true;
    if (!ConfirmClose()) return false;
    // Cleared after a Yes so a later ConfirmClose does not ask again.
    m_unsaved = false;
    return true;
}

void TDesignerSession::noteEdit(const QString& /*control*/)
{
    // Edits made while loading are ignored; the control name is not used.
    if (!m_loading) m_refreshPending = true;
}

void TDesignerSession::EditText(const QString& control, const QString& text)
{
    m_panel.setText(control, text);
    noteEdit(control);
}

void TDesignerSession::EditSelection(const QString& control, int index)
{
    // The DPI preset list does not mark an edit itself; ChooseDpiPreset sets the DPI spin value
    // instead.
    if (control == QLatin1String("elPrintDPI")) {
        ChooseDpiPreset(index);
        return;
    }
    m_panel.select(control, index);
    // The bands follow a destination change at once, before the value is stored.
    if (control == QLatin1String("ePrintDest")) ArrangeBandsForDestination();
    noteEdit(control);
}

void TDesignerSession::EditSpin(const QString& control, int value)
{
    m_panel.setSpinValue(control, value);
    noteEdit(control);
}

bool TDesignerSession::ChooseDpiPreset(int index)
{
    m_panel.select(QStringLiteral("elPrintDPI"), index);
    const PanelControl* presets = m_panel.control(QStringLiteral("elPrintDPI"));
    // For example, the entry " 600 " gives 600 after trimming; a non-number returns false, with
    // the list selection already changed.
    if (!presets || index < 0 || index >= presets->entries.size()) return false;
    const std::optional<int> dpi = parseInt32(presets->entries[index].trimmed());
    if (!dpi) return false;
    // Goes through EditSpin so the preset counts as a user edit.
    EditSpin(QStringLiteral("ePrintDPI"), *dpi);
    m_view->controlChanged(QStringLiteral("ePrintDPI"));
    return true;
}

void TDesignerSession::BrowseContour()
{
    PanelControl* c = m_panel.control(QStringLiteral("ePhotoPattern"));
    // Opens the file chooser, starting from the current pattern.
    c->text = ResolveContourFile(c->text, true);
    m_view->controlChanged(QStringLiteral("ePhotoPattern"));
    noteEdit(QStringLiteral("ePhotoPattern"));
}

void TDesignerSession::SetAutoRefresh(bool on)
{
    m_autoRefresh = on;
    // Turning auto refresh off only records the setting; turning it on with an edit pending stores
    // and shows that edit right away.
    if (!on || !m_refreshPending) return;
    // The edit still in its control goes into the template before the preview shows it.
    if (!m_loading && m_current) {
        StorePanelValues();
        MarkChanged();
    }
    Refresh();
}

void TDesignerSession::SetShowWarnings(bool on)
{
    m_canvas.ShowWarnings = on;
}

void TDesignerSession::entryAppended(int index)
{
    m_view->listEntryAppended(index);
}

void TDesignerSession::entryRemoved(int index)
{
    // If the current element was removed, the selection is cleared; otherwise its index is looked
    // up again, since entries have shifted.
    if (!currentIsListed()) {
        m_current = pugi::xml_node();
        m_selected = -1;
    } else {
        m_selected = m_templates.EntryOf(m_current);
    }
    m_view->listEntryRemoved(index);
}

QString TDesignerSession::chooseTemplateFile()
{
    return m_view->chooseTemplateFile();
}

bool TDesignerSession::printPreviewPage(QString* error)
{
    return m_view->printPreviewPage(error);
}

void TDesignerSession::setBusy(bool busy)
{
    m_view->setBusy(busy);
}

}  // namespace vimago
