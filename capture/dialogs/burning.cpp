/*
 * The burning dialog's logic, without the window. TBurnJob owns the burner and decides how a stop
 * request goes. TBurningSession holds the file's path and provides the message lines, the
 * control's setup sequence and the filter for the control's messages.
 */
#include "capture/dialogs/burning.h"

#include "common/langfile.h"
#include "picture/exifphoto.h"

#include <QDir>

namespace vimago {

TBurnJob::TBurnJob()
{
    m_burner.setTextSource(&MiscText);
}

TBurnJob::StopAnswer TBurnJob::AskToStop(const std::function<bool()>& agree,
                                         const std::function<void()>& cancelling)
{
    if (!busy())
        return StopAnswer::NotRunning;
    // busy() is checked again after asking, because the burn may end while agree's question is
    // still open.
    if (!agree())
        return StopAnswer::Kept;
    if (!busy())
        return StopAnswer::NotRunning;
    // The callback runs before cancel so the caller's state is already set if the burner reports
    // the end during cancel itself.
    if (cancelling)
        cancelling();
    m_burner.cancel();
    return StopAnswer::Cancelling;
}

QStringList TBurningSession::StartLines() const
{
    return {LangText(QStringLiteral("Plik do nagrania:"), QStringLiteral("sFileToBurn")),
            QStringLiteral("  ") + m_path};
}

QString TBurningSession::BurnerLanguageFile(const QString& programFolder,
                                            const QString& languageFileName)
{
    QString folder = QDir::fromNativeSeparators(programFolder);
    // Trailing slashes are removed but a lone "/" is kept: "C:/prog//" with "pl.lng" gives
    // "C:/prog/Burnerpl.lng".
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QStringLiteral("/Burner") + languageFileName;
}

void TBurningSession::StartBurner(IPanelBurnerX& burner, const QString& programFolder,
                                  const QString& languageFileName) const
{
    // The language file is added before Initialize, and the photo is added to the disc root after
    // the drive is selected.
    burner.Reset();
    burner.AddItem(QStringLiteral("IniLangFN"),
                   BurnerLanguageFile(programFolder, languageFileName), 0);
    burner.Initialize();
    burner.setDebugMessages(true);
    burner.SetTimeouts(60000, 5000);
    burner.SelectDrive(-1);
    burner.AddItem(QStringLiteral("\\"), m_path, 0);
}

QStringList TBurningSession::ExifLines(TExifPhoto& exif) const
{
    exif.FileName = m_path;
    // Only a return of 0 with at least one line counts as EXIF found; anything else gives the
    // single "no EXIF" line.
    if (exif.ReadExif(true, false) == 0 && !exif.Info.isEmpty())
        return exif.Info;
    return {LangText(QStringLiteral("Brak wpisu Exif"), QStringLiteral("sNoExif"))};
}

bool TBurningSession::ShowsMessage(const QString& message)
{
    return !message.contains(QLatin1String("STARTING WRITE PROCESS ON"));
}

}  // namespace vimago
