#pragma once
#include <QLocale>
#include <QString>

namespace vimago {

// The language a language file's name names ("Polish.ini", "Dutch.ini", ...); for any other
// name Polish, the language of the programs' own texts.
QLocale::Language LanguageOfFile(const QString& fileName);

// Qt's own texts (the standard buttons of the boxes, the print dialog) in that language, from
// Qt's translations; English where Qt has none for it. Main thread only.
void UseQtTexts(QLocale::Language language);

}  // namespace vimago
