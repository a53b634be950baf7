/*
 * Works out at start-up which program is running and what it loads. It strips the executable name
 * to a comparable form and refuses the Polish names unless the edit switch is given. It maps the
 * name to a printouts file that exists in the program folder and to a language file. It also
 * supplies the captions, band headers, sizes and dialog filters that the window applies for the
 * edition. Every function is a lookup over a fixed table or a string; ChooseDesignerFiles checks
 * the folder for each candidate file.
 */
#include "designer/designerstart.h"

#include "designer/designertexts.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace vimago {

namespace {

bool isPolishName(const QString& name)
{
    // Both spellings count as the Polish edition, with or without the suffix, and are matched
    // exactly and case-sensitively.
    return name == QLatin1String("VimagoDrukPL") || name == QLatin1String("VimagoDruk");
}

bool existsIn(const QString& folder, const QString& name)
{
    // Only a regular file counts: a folder with the printouts name makes its row fail.
    return QFileInfo(QDir(folder).filePath(name)).isFile();
}

}  // namespace

QString DesignerProgramName(const QString& executable)
{
    QString name = QFileInfo(executable).fileName();
    // The comparison is case-sensitive, so "X.EXE" keeps its suffix and then matches no row.
    if (name.endsWith(QLatin1String(".exe")))
        name.chop(4);
    return name;
}

bool HasEditSwitch(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        // Only a two-character argument counts: "-e", "/E" and "-E" pass, while "-edit" or "e" do
        // not.
        if (a.size() == 2 && (a[0] == QLatin1Char('-') || a[0] == QLatin1Char('/')) &&
            (a[1] == QLatin1Char('e') || a[1] == QLatin1Char('E')))
            return true;
    }
    return false;
}

std::optional<QString> StartGuardError(const QString& executable, const QStringList& arguments)
{
    // Other editions always start. The Polish one starts only when some argument is the switch.
    if (!isPolishName(DesignerProgramName(executable)) || HasEditSwitch(arguments))
        return std::nullopt;
    return QStringLiteral("Program ") + QFileInfo(executable).fileName() +
           QStringLiteral(" należy uruchomić z poziomu formatki \"Ustawienia\"\r\n"
                          "aplikacji \"Vimago\" klikając przycisk <Edycja wzorców wydruków>.");
}

DesignerFiles ChooseDesignerFiles(const QString& executable, const QString& folder,
                                  const QString& printXmlName)
{
    struct Row {
        const char* program;
        QString printouts;
        const char* language;
    };
    // The Polish rows take the "PrintXMLName" setting only when isBareFileName accepts it;
    // otherwise they fall back to the fixed Polish file.
    const QString polishFile = isBareFileName(printXmlName)
                                   ? printXmlName
                                   : QStringLiteral("VimagoPrintoutsPL.xml");
    const Row rows[] = {
        {"VimagoDrukEN", QStringLiteral("VimagoPrintoutsEN.xml"), "English.ini"},
        {"VimagoDrukNL", QStringLiteral("VimagoPrintoutsNL.xml"), "Dutch.ini"},
        {"VimagoDrukFR", QStringLiteral("VimagoPrintoutsFR.xml"), "French.ini"},
        {"VimagoDrukPL", polishFile, "Polish.ini"},
        {"VimagoDruk", polishFile, "Polish.ini"},
    };
    const QString name = DesignerProgramName(executable);
    // The first row whose program name matches and whose printouts file exists wins. A matching
    // name whose file is absent falls through to the default below.
    for (const Row& r : rows) {
        if (name == QLatin1String(r.program) && existsIn(folder, r.printouts))
            return {r.printouts, QString::fromLatin1(r.language)};
    }
    // The fallback has no language file, so none is opened and the texts stay as they are built.
    return {QStringLiteral("VimagoPrintouts.xml"), QString()};
}

std::vector<CaptionText> DesignerCaptions(Edition edition)
{
    namespace t = designer_text;
    struct Row {
        const char* object;
        int id;
    };
    // Each object name is matched against the window's children by LocalizeCaptions; a name found
    // nowhere is skipped there.
    static const Row rows[] = {
        {"frmMainDruk", t::WindowCaption},
        {"actnZapiszDoPliku", t::SaveChanges},
        {"btnSaveChanges", t::SaveChanges},
        {"actnNowySzablon", t::NewTemplate},
        {"actnImportujSzablon", t::ReadTemplates},
        {"actnUsunSzablon", t::DeleteTemplate},
        {"actnTestujWydruk", t::TestTemplate},
        {"actnPlikGraficzny", t::GraphicFile},
        {"actnZamknij", t::EndProgram},
        {"actnRefresh", t::Refresh},
        {"lblCounturPreview", t::ContourPreview},
        {"lblAvailTemplates", t::AvailableTemplates},
        {"lblBackFrom", t::BackgroundFrom},
        {"lblBackTo", t::BackgroundTo},
        {"chkRefresAuto", t::RefreshAutomatically},
        {"chkNoErrosWarn", t::DontShowWarnings},
    };
    std::vector<CaptionText> out;
    for (const Row& r : rows) {
        // The Polish save button keeps its design caption.
        if (edition == Edition::Polish && std::string_view(r.object) == "btnSaveChanges")
            continue;
        out.push_back({QString::fromLatin1(r.object), designerText(edition, r.id)});
    }
    return out;
}

QString BandCaption(Edition edition, const QString& band)
{
    struct Row {
        const char* band;
        const char16_t* english;
        const char16_t* french;
        const char16_t* polish;
    };
    static const Row rows[] = {
        {"smbHeader", u"Printout", u"Imprimé", u"Wydruk"},
        {"smbPrintDPI", u"Resolution", u"Résolution", u"Rozdzielczość"},
        {"smbJpegPhoto", u"Photo file", u"Fichier photo", u"Plik zdjęcia"},
        {"smbPrintout", u"Sheet layout", u"Mise en page", u"Układ arkusza"},
        {"smbCommon", u"Photo", u"Photo", u"Zdjęcie"},
        {"JvScrollMaxBand1", u"Contour", u"Contour", u"Kontur"},
    };
    for (const Row& r : rows) {
        if (band != QLatin1String(r.band)) continue;
        // The Capture edition shares the English headers.
        switch (edition) {
        case Edition::French: return QString::fromUtf16(r.french);
        case Edition::Polish: return QString::fromUtf16(r.polish);
        case Edition::English:
        case Edition::Capture: break;
        }
        return QString::fromUtf16(r.english);
    }
    // An unknown band name gives an empty header.
    return QString();
}

DesignerLayout DesignerLayoutOf(Edition edition)
{
    // French captions are longer, so the action column, its buttons and the save button are wider,
    // and the save text is not bold. Every other edition gets the struct defaults (234, 104, 101,
    // bold).
    if (edition == Edition::French)
        return {248, 112, 109, false};
    return {};
}

QString QtFileFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // The parts are taken in pairs (description, patterns). An odd trailing part is dropped, and
    // input with no '|' yields an empty filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        // "Printout template(*.vmgt)|*.vmgt" becomes "Printout template(*.vmgt) (*.vmgt)". Several
        // patterns "*.emf;*.wmf" become "*.emf *.wmf", because Qt separates them by spaces.
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

}  // namespace vimago
