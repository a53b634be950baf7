#pragma once
#include "common/edition.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vimago {

// The executable's file name as the designer compares it: without folder and without a
// trailing ".exe", so "VimagoDrukEN" and "VimagoDrukEN.exe" are the same program.
QString DesignerProgramName(const QString& executable);

// Whether the arguments (without the program itself) hold the switch "e": "-" or "/" and
// the letter e, in either case.
bool HasEditSwitch(const QStringList& arguments);

// The error the Polish edition ends with when it is started without the switch; nullopt
// when the program may start. `executable` is the file name as started.
std::optional<QString> StartGuardError(const QString& executable, const QStringList& arguments);

// The printouts file and language file the designer uses, by executable name.
struct DesignerFiles {
    QString printoutsName;  // bare name in the program folder
    QString languageFile;   // empty: none is opened
};

// `printXmlName` is the "PrintXMLName" setting (empty when missing); `folder` is the program
// folder, where a row's printouts file must exist for the row to apply.
DesignerFiles ChooseDesignerFiles(const QString& executable, const QString& folder,
                                  const QString& printXmlName);

// The texts LocalizeCaptions sets: object name and text, in the edition's language.
struct CaptionText {
    QString object;
    QString text;
};
std::vector<CaptionText> DesignerCaptions(Edition edition);

// The header of a property band (by its component name) in the edition's language.
QString BandCaption(Edition edition, const QString& band);

// The few sizes the editions differ in.
struct DesignerLayout {
    int actionColumnWidth = 234;
    int actionButtonWidth = 104;
    int saveButtonWidth = 101;
    bool saveButtonBold = true;
};
DesignerLayout DesignerLayoutOf(Edition edition);

// "Name(*.a;*.b)|*.a;*.b|..." as a Qt file-dialog filter ("Name(*.a;*.b) (*.a *.b);;...").
QString QtFileFilter(const QString& filter);

}  // namespace vimago
