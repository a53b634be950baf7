/*
 * Drives the settings dialog without its window. FormShow fills SettingsControls from the main
 * window's fields and the settings file, and the Set methods change a control and run its handler.
 * FormClose writes everything back in one batched write. The handlers change the referenced
 * main-window fields directly and drive the remote-control window through RemoteSettingsAccess.
 * They record in m_restartRequired and m_reloadPrintouts what FormClose must announce or redo, and
 * m_initialising lets the handlers that test it skip side effects while controls are being filled.
 */
#include "capture/dialogs/settingslogic.h"

#include "capture/datamodule/datamodule.h"
#include "capture/datamodule/settingsfile.h"
#include "common/langfile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace vimago {
namespace {

// Indexed by orientation button, so button 2 maps to 270; only 90 and 270 are matched when
// filling, so any other stored angle shows button 0.
constexpr int kOrientations[] = {0, 90, 270};

void infoBox(const QString& defaultText, const QString& key)
{
    messages().show(MsgKind::Information, QString(), LangText(defaultText, key), MsgButtons::Ok);
}

// Two lines of a message the language file does not carry.
void plainMessage(const char* first, const char* second)
{
    messages().show(MsgKind::Plain, QString(),
                    QString::fromUtf8(first) + QLatin1Char('\n') + QString::fromUtf8(second),
                    MsgButtons::Ok);
}

// Any value outside [0, count) becomes 0: with count 3, both -1 and 5 give 0, while 2 stays 2.
int clampedIndex(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}

}  // namespace

const QStringList& TUstawieniaLogic::FileNameFormats()
{
    static const QStringList items{QStringLiteral("Standartowa długa"),
                                   QStringLiteral("Data i czas (12 znaków)"),
                                   QStringLiteral("Krótka (Hex 8 znaków)")};
    return items;
}

const QStringList& TUstawieniaLogic::FileStructures()
{
    static const QStringList items{QStringLiteral("Płaska"), QStringLiteral("Rok/Miesiąc")};
    return items;
}

const QStringList& TUstawieniaLogic::PrintTemplateFiles()
{
    static const QStringList items{QStringLiteral("VimagoPrintouts.xml"),
                                   QStringLiteral("VimagoPrintoutsPL.xml"),
                                   QStringLiteral("VimagoPrintoutsPoziomo.xml")};
    return items;
}

QString TUstawieniaLogic::DefaultFooterText()
{
    return vimago::DefaultFooterText();
}

QString TUstawieniaLogic::OrientationGlyph(int button)
{
    static const char* const glyphs[] = {"G", "E", "F"};
    // An out-of-range button shows the glyph of button 0 instead of reading past the table.
    return QLatin1String(glyphs[clampedIndex(button, 3)]);
}

TUstawieniaLogic::TUstawieniaLogic(SettingsFieldRefs fields, SettingsHost& host,
                                   RemoteSettingsAccess& remote, SettingsServices services)
    : f(fields), m_host(host), m_remote(remote), m_services(std::move(services))
{
    FormCreate();
}

void TUstawieniaLogic::FormCreate()
{
    m_initialising = true;
    m_restartRequired = false;
    m_reloadPrintouts = false;
}

void TUstawieniaLogic::SetChecked(CheckControl& box, bool on, void (TUstawieniaLogic::*handler)())
{
    // The handler runs only on a real change, so setting a box to its current state does nothing;
    // on a repeated show m_c keeps the earlier state, and only differences fire handlers.
    if (box.checked == on)
        return;
    box.checked = on;
    (this->*handler)();
}

void TUstawieniaLogic::FormShow()
{
    // Held for the whole fill, so handlers that test it skip restart flags, remote-window changes
    // and field writes while controls are loaded.
    m_initialising = true;
    // A longer stored text is shown whole; only what the operator types is limited.
    m_c.eDaneTeleadresowe = f.StudioAddress;
    if (m_services.versionText)
        m_c.lblVersion = m_services.versionText();
    m_c.eFotoPath = f.PhotoFolder;
    m_shownFotoPath = m_c.eFotoPath;
    // Kept apart from the shown folder so storeAtClosing can write the stored text back unchanged
    // when the operator picks no new folder.
    m_storedFotoPath = m_host.ReadSettingText(QStringLiteral("PathFoto"), QString(), false);

    // A value that does not decipher counts as missing, as at the program's start: the
    // dialog opens with the default and its close stores it enciphered.
    const int quality =
        DecipheredQuality(m_host.ReadSettingText(QStringLiteral("FQuality"), QString(), false))
            .value_or(TMainSettings::kDefaultJpegQuality);
    f.JpegQuality = quality;
    // The field keeps the deciphered value, but the slider only shows 0 to 100: a stored 150 shows
    // 80, and closing stores 80 because storeAtClosing copies the slider back.
    m_c.jtKompresja = quality >= 0 && quality <= 100 ? quality : kDesignQuality;

    m_c.rgFileNameFormat = clampedIndex(
        m_host.ReadSettingInt(QStringLiteral("FileNameFormat"), 0, false),
        int(FileNameFormats().size()));
    // Only this read passes writeBack as true; a stored index outside the list, such as 5 for two
    // structures, is shown as 0.
    m_c.rgFileStructure = clampedIndex(
        m_host.ReadSettingInt(QStringLiteral("FilePathStructure"), 0, true),
        int(FileStructures().size()));

    fillOrientation();

    m_c.ePrintoutInfo =
        m_host.ReadSettingText(QStringLiteral("PrintoutInfo"), DefaultFooterText(), false);
    // chkNoPrintoutInfoClick does not test m_initialising, so when this call changes the box it
    // also rewrites PrintoutInfo in the settings file during the fill.
    SetChecked(m_c.chkNoPrintoutInfo, m_c.ePrintoutInfo == NoFooterText(),
               &TUstawieniaLogic::chkNoPrintoutInfoClick);
    m_c.ePrintoutInfoEnabled = !m_c.chkNoPrintoutInfo.checked;

    // The stored value is upper-cased before comparing, so "polish.ini" and "Polish.ini" both show
    // the template choice.
    m_c.rgPrintTemplateFileVisible =
        m_host.ReadSettingText(QStringLiteral("Language"), QString(), false).toUpper() ==
        QLatin1String("POLISH.INI");
    if (m_c.rgPrintTemplateFileVisible) {
        const QString stored = m_host.ReadSettingText(QStringLiteral("PrintXMLName"),
                                                      QStringLiteral("VimagoPrintoutsPL.xml"),
                                                      false);
        // indexOf gives -1 for a name not in the list. Both -1 and 1 leave the control at its
        // default 1 with no handler run. Item 0 or 2 writes the name back and loads those
        // printouts at once.
        const int item = int(PrintTemplateFiles().indexOf(stored));
        if (item == 0 || item == 2)
            SetPrintTemplateFile(item);
    }

    // Any nonzero stored mode selects face detection, and rbFocusClick then stores 1, so a stored
    // 2 becomes 1.
    if (f.FocusMode != 0)
        SetFaceDetection(true);
    else
        SetFaceDetection(false);

    SetChecked(m_c.chkZarvDevice, f.UseZarvDevice, &TUstawieniaLogic::chkZarvDeviceClick);
    SetChecked(m_c.chkLEDlight, f.UseZarvLEDDevice, &TUstawieniaLogic::chkLEDlightClick);

    // setChecked on the remote window runs that box's own handler; ViewControl is decided only
    // after OtherFlash has been set from the field.
    m_remote.setChecked(RemoteBox::OtherFlash, f.UseOtherFlash);
    if (m_remote.checked(RemoteBox::OtherFlash)) {
        m_remote.setEnabled(RemoteBox::ViewControl, true);
        m_remote.setChecked(RemoteBox::ViewControl, f.UseViewControl);
    } else {
        m_remote.setEnabled(RemoteBox::ViewControl, false);
        m_remote.setChecked(RemoteBox::ViewControl, false);
    }

    // chkZarvDeviceClick was skipped while filling, so the dependent controls are set here by
    // hand; with the device off, the LED box is forced off and locked.
    if (m_c.chkZarvDevice.checked) {
        m_c.chkViewControl = {f.UseViewControl, true};
        m_c.chkLEDlight.enabled = true;
    } else {
        m_c.chkViewControl = {false, false};
        SetChecked(m_c.chkLEDlight, false, &TUstawieniaLogic::chkLEDlightClick);
        m_c.chkLEDlight.enabled = false;
    }

    m_c.chkCanon.checked = f.UseCamera;
    // Called directly rather than through SetChecked so the setup button's visibility is always
    // updated; the rest of that handler is skipped while filling.
    chkCanonClick();
    m_c.gbFocusModeVisible = f.UseCamera && f.NewerEOS;

    m_c.rbOnlineCanon = f.OnlineViewEnabled;
    m_c.rbOnlineCanonEnabled = m_c.chkCanon.checked;

    m_initialising = false;
}

void TUstawieniaLogic::fillOrientation()
{
    // The stored angle is kept even when it matches no button: a stored 180 shows button 0 and is
    // written back as 180 unless the operator picks a button.
    m_pendingOrientation = f.CameraOrientation;
    m_c.cameraAngle = 0;
    m_c.lblCameraOrientation = OrientationGlyph(0);
    for (int button : {1, 2}) {
        if (f.CameraOrientation == kOrientations[button]) {
            SetCameraAngle(button);
            break;
        }
    }
}

void TUstawieniaLogic::SetZarvDevice(bool on)
{
    SetChecked(m_c.chkZarvDevice, on, &TUstawieniaLogic::chkZarvDeviceClick);
}

void TUstawieniaLogic::SetLEDlight(bool on)
{
    SetChecked(m_c.chkLEDlight, on, &TUstawieniaLogic::chkLEDlightClick);
}

void TUstawieniaLogic::SetCanon(bool on)
{
    SetChecked(m_c.chkCanon, on, &TUstawieniaLogic::chkCanonClick);
}

void TUstawieniaLogic::SetOnlineCanon(bool on)
{
    // Like SetChecked, this runs the handler only when the choice actually changes.
    if (m_c.rbOnlineCanon == on)
        return;
    m_c.rbOnlineCanon = on;
    rbOnlineNoneClick();
}

void TUstawieniaLogic::SetCameraAngle(int button)
{
    m_c.cameraAngle = clampedIndex(button, 3);
    rbCameraAngleClick();
}

void TUstawieniaLogic::SetFaceDetection(bool on)
{
    m_c.rbFaceDetection = on;
    rbFocusClick();
}

void TUstawieniaLogic::SetNoPrintoutInfo(bool on)
{
    SetChecked(m_c.chkNoPrintoutInfo, on, &TUstawieniaLogic::chkNoPrintoutInfoClick);
}

void TUstawieniaLogic::SetPrintTemplateFile(int item)
{
    if (item < 0 || item >= PrintTemplateFiles().size())
        return;
    m_c.rgPrintTemplateFile = item;
    rgPrintTemplateFileClick();
}

void TUstawieniaLogic::chkZarvDeviceClick()
{
    // While filling, a change only sets the box; the mode check, the restart flag and the
    // remote-window presets below are skipped.
    if (m_initialising)
        return;
    const bool on = m_c.chkZarvDevice.checked;
    // When the remote window reports a newer body and its image mode is not item 1, the device
    // stays off. SetZarvDevice(false) unchecks the box, which reruns this handler with off, so the
    // off branch still runs and sets the restart flag.
    if (on && m_remote.newerEOS() && m_remote.itemIndex(RemoteList::ImageMode) != 1) {
        plainMessage("Dla podłączonego aparatu nie można ustawić współpracy z urządzeniem",
                     "jeśli nie zostanie on przed włączeniem ustawiony w tryb pracy M (Manual "
                     "mode)");
        SetZarvDevice(false);
        return;
    }
    m_restartRequired = true;
    f.UseZarvDevice = on;
    if (on) {
        SetChecked(m_c.chkLEDlight, false, &TUstawieniaLogic::chkLEDlightClick);
        m_c.chkLEDlight.enabled = true;
        // Each preset list is set and then locked while the device is on. Tv, Av and ISO come from
        // the main window's stored indexes, and image mode and white balance use fixed items.
        const std::pair<RemoteList, int> presets[] = {
            {RemoteList::ImageMode, 1},
            {RemoteList::Tv, f.LiveBrightnessIndex},
            {RemoteList::Av, f.ZarvApertureIndex},
            {RemoteList::Iso, f.ZarvISOIndex},
            {RemoteList::WhiteBalance, 5},
        };
        for (const auto& [list, item] : presets) {
            m_remote.setItemIndex(list, item);
            m_remote.setEnabled(list, false);
        }
        // The presets are sent to the camera only after all are in place; image mode is then read
        // back, and any value other than 1 gets the second warning.
        m_remote.SetCameraSettings();
        m_remote.setEnabled(RemoteBox::OtherFlash, false);
        m_remote.setEnabled(RemoteBox::ViewControl, false);
        m_remote.setChecked(RemoteBox::ViewControl, false);
        m_c.chkViewControl.enabled = true;
        if (m_remote.itemIndex(RemoteList::ImageMode) != 1)
            plainMessage("Wystąpił problem z ustawieniem aparatu w tryb pracy M (Manual mode).",
                         "Przed ponownym uruchomieniem programu ustaw aparat w tryb pracy M "
                         "(Manual mode).");
    } else {
        SetChecked(m_c.chkLEDlight, false, &TUstawieniaLogic::chkLEDlightClick);
        m_c.chkLEDlight.enabled = false;
        m_remote.setEnabled(RemoteBox::OtherFlash, true);
        // Av, ISO and white balance are always unlocked. Image mode and Tv are unlocked only when
        // no other flash is checked; with another flash checked, ViewControl is enabled instead.
        for (RemoteList list : {RemoteList::Av, RemoteList::Iso, RemoteList::WhiteBalance})
            m_remote.setEnabled(list, true);
        m_c.chkViewControl.enabled = false;
        if (m_remote.checked(RemoteBox::OtherFlash)) {
            m_remote.setEnabled(RemoteBox::ViewControl, true);
        } else {
            m_remote.setEnabled(RemoteList::ImageMode, true);
            m_remote.setEnabled(RemoteList::Tv, true);
            m_remote.setEnabled(RemoteBox::ViewControl, false);
        }
    }
}

void TUstawieniaLogic::chkLEDlightClick()
{
    if (m_initialising)
        return;
    // The ISO list switches between the two stored ISO indexes. The aperture index is 20, or 20
    // plus the stored shift when the LED is on, so a shift of 3 gives 23. It is saved at once
    // through the host, not at closing.
    f.UseZarvLEDDevice = m_c.chkLEDlight.checked;
    if (f.UseZarvLEDDevice) {
        m_remote.setItemIndex(RemoteList::Iso, f.ZarvLEDISOIndex);
        f.ZarvApertureIndex = f.ZarvLEDApertureShift + 20;
    } else {
        m_remote.setItemIndex(RemoteList::Iso, f.ZarvISOIndex);
        f.ZarvApertureIndex = 20;
    }
    m_host.SaveApertureIndex();
    m_restartRequired = true;
}

void TUstawieniaLogic::chkCanonClick()
{
    m_c.btnCanonSetupVisible = m_c.chkCanon.checked;
    if (m_initialising)
        return;
    if (m_c.chkCanon.checked) {
        // Enabling comes before selecting online view, and disabling after clearing it; the
        // restart flag below is set even when SetOnlineCanon found no change.
        m_c.rbOnlineCanonEnabled = true;
        SetOnlineCanon(true);
    } else {
        SetOnlineCanon(false);
        m_c.rbOnlineCanonEnabled = false;
    }
    m_restartRequired = true;
}

void TUstawieniaLogic::rbOnlineNoneClick()
{
    if (!m_initialising)
        m_restartRequired = true;
}

void TUstawieniaLogic::rbCameraAngleClick()
{
    m_c.lblCameraOrientation = OrientationGlyph(m_c.cameraAngle);
    // The angle is only pending here, for example button 1 gives 90; f.CameraOrientation changes
    // only at closing.
    m_pendingOrientation = kOrientations[m_c.cameraAngle];
}

void TUstawieniaLogic::rbFocusClick()
{
    f.FocusMode = m_c.rbFaceDetection ? 1 : 0;
}

void TUstawieniaLogic::chkNoPrintoutInfoClick()
{
    // Written at once, outside the closing's batch, and written again at closing; unchecking
    // restores the default footer, not any text typed earlier.
    m_c.ePrintoutInfo = m_c.chkNoPrintoutInfo.checked ? NoFooterText() : DefaultFooterText();
    m_host.WriteSettingText(QStringLiteral("PrintoutInfo"), m_c.ePrintoutInfo);
    m_c.ePrintoutInfoEnabled = !m_c.chkNoPrintoutInfo.checked;
}

void TUstawieniaLogic::rgPrintTemplateFileClick()
{
    // value() gives an empty string for an index outside the list, which stops before any write.
    const QString name = PrintTemplateFiles().value(m_c.rgPrintTemplateFile);
    if (name.isEmpty())
        return;
    m_host.WriteSettingText(QStringLiteral("PrintXMLName"), name);
    // The name is stored first, then the full path in the program folder goes to the printout
    // engine, and the printouts are then loaded from it.
    m_host.SetPrintoutsFile(QDir(programFolder()).filePath(name));
    m_host.LoadPrintouts();
}

void TUstawieniaLogic::btnFotoPathClick()
{
    if (!m_services.browseForFolder)
        return;
    const std::optional<QString> chosen = m_services.browseForFolder(
        LangText(QStringLiteral("Wybierz folder"), QStringLiteral("SelectFolder")),
        m_c.eFotoPath);
    if (!chosen || chosen->isEmpty())
        return;
    QString path = *chosen;
    // A trailing separator is added when missing, so C:/Foto becomes C:/Foto/, while a path
    // already ending in a backslash is kept.
    if (!path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('/');
    m_c.eFotoPath = path;
}

void TUstawieniaLogic::btnPrinterDefaultClick()
{
    if (m_services.showPrinterDefaults)
        m_services.showPrinterDefaults();
}

void TUstawieniaLogic::btnCanonSetupClick()
{
    m_remote.ShowModal();
}

DesignerCommand TUstawieniaLogic::DesignerCommandFor(const QString& languageFile,
                                                     bool hasPolishEdition)
{
    const QStringList editSwitch{QStringLiteral("-e")};
    // Matches are exact and case-sensitive. "Polish.ini" without the Polish edition, "polish.ini"
    // and any other language fall through to the generic designer with the -e switch.
    if (languageFile == QLatin1String("Polish.ini") && hasPolishEdition)
        return {QStringLiteral("VimagoDrukPL"), editSwitch};
    if (languageFile == QLatin1String("French.ini"))
        return {QStringLiteral("VimagoDrukFR"), {}};
    if (languageFile == QLatin1String("English.ini"))
        return {QStringLiteral("VimagoDrukEN"), {}};
    if (languageFile == QLatin1String("Dutch.ini"))
        return {QStringLiteral("VimagoDrukNL"), {}};
    return {QStringLiteral("VimagoDruk"), editSwitch};
}

void TUstawieniaLogic::btnPrintTemplatesClick()
{
    const bool polishEdition =
        QFileInfo(QDir(programFolder()).filePath(QStringLiteral("VimagoDrukPL"))).isFile();
    const DesignerCommand command = DesignerCommandFor(f.LanguageFile, polishEdition);
    // A designer that does not start is told; the list is reloaded all the same.
    if (m_services.runProgram && !m_services.runProgram(command))
        messages().show(MsgKind::Error, QString(),
                        LangText(QStringLiteral("Nie można uruchomić programu edycji wzorców "
                                                "wydruków: "),
                                 QStringLiteral("DesignerNotStarted")) +
                            command.program,
                        MsgButtons::Ok);
    // The printouts are reloaded now, and the flag makes FormClose load them once more when the
    // dialog closes.
    m_reloadPrintouts = true;
    m_host.LoadPrintouts();
}

bool TUstawieniaLogic::btnUEditClick()
{
    const QString stored = m_host.ReadPasswordDigest();
    // The old password is checked only while eOldPassEnabled is true, so SetPasswordFree(true)
    // skips it; the stored digest is compared with Sha1Hex of the typed text.
    if (m_c.eOldPassEnabled && Sha1Hex(m_c.eOldPass) != stored) {
        LangErrorBox(QStringLiteral("Niepoprawne stare hasło!"), QStringLiteral("BadOldPassword"));
        return false;
    }
    if (m_c.eUPass1 != m_c.eUPass2) {
        LangErrorBox(QStringLiteral("Nowe hasła w obu polach muszą być takie same!"),
                     QStringLiteral("TwoPasswords"));
        return false;
    }
    // Size counts UTF-16 code units, so three characters are refused and four pass.
    if (m_c.eUPass1.size() <= 3) {
        LangErrorBox(QStringLiteral("Nowe hasło musi mieć minimum cztery znaki!"),
                     QStringLiteral("FourSignsPass"));
        return false;
    }
    QString error;
    if (!m_host.WritePasswordDigest(Sha1Hex(m_c.eUPass1), &error)) {
        // The old password stays in force; saying "changed" here would lock the operator out.
        messages().show(MsgKind::Error, QString(),
                        LangText(QStringLiteral("Nie udało się zapisać nowego hasła: "),
                                 QStringLiteral("PassNotSaved")) +
                            error,
                        MsgButtons::Ok);
        return false;
    }
    // After a change the old-password field is required again, so a second change in the same
    // dialog must give the new password as the old one.
    m_c.eOldPassEnabled = true;
    infoBox(QStringLiteral("Hasło zostało zmienione"), QStringLiteral("PassChanged"));
    return true;
}

void TUstawieniaLogic::WriteFlag(const QString& key, bool on)
{
    // When off, a stored "0" or a missing key is left untouched; only a stored "1" is overwritten.
    if (on)
        m_host.WriteSettingText(key, QStringLiteral("1"));
    else if (m_host.ReadSettingText(key, QString(), false) == QLatin1String("1"))
        m_host.WriteSettingText(key, QStringLiteral("0"));
}

void TUstawieniaLogic::FormClose()
{
    // The studio's address is asked for first: the box waits for the operator, and what the
    // closing stores goes to the file after it, in one write.
    f.StudioAddress = m_c.eDaneTeleadresowe;
    // An empty address prompts the operator. A cancelled box gives an empty text, and any answer
    // is cut to kMaxTextLength characters.
    if (f.StudioAddress.isEmpty()) {
        const std::optional<QString> answer = messages().input(
            LangText(QStringLiteral("Dane teleadresowe do EXIF"), QStringLiteral("ExifDataHeader")),
            LangText(QStringLiteral("Wprowadź dane teleadresowe Zakładu Fotogr. Dane będzie można "
                                    "zmienić w dowolnym momencie na formatce ustawień. "
                                    "Maksymalna długość tekstu to 119 znaków"),
                     QStringLiteral("InserCompantDataToExif")),
            QString(), false);
        f.StudioAddress = answer.value_or(QString()).left(kMaxTextLength);
    }
    // All closing writes go through the host's batch; the restart notice and the printout reload
    // come only after that.
    m_host.WriteTogether([this] { storeAtClosing(); });

    if (m_restartRequired)
        infoBox(QStringLiteral("Efekt zmiany tego ustawienia będzie widoczny po restarcie "
                               "programu"),
                QStringLiteral("EffectAfterRestart"));
    if (m_reloadPrintouts)
        m_host.LoadPrintouts();
}

void TUstawieniaLogic::storeAtClosing()
{
    m_host.WriteSettingInt(QStringLiteral("FileNameFormat"), m_c.rgFileNameFormat);
    f.FileNameFormat = std::uint8_t(m_c.rgFileNameFormat);
    m_host.WriteSettingInt(QStringLiteral("FilePathStructure"), m_c.rgFileStructure);
    f.FilePathStructure = std::uint8_t(m_c.rgFileStructure);

    m_host.WriteSettingText(QStringLiteral("DaneTeleAdresowe"), f.StudioAddress);
    // The stored text is written back only when the shown folder is unchanged and something was
    // stored; an empty stored value writes the shown folder instead.
    const bool folderUntouched = m_c.eFotoPath == m_shownFotoPath && !m_storedFotoPath.isEmpty();
    m_host.WriteSettingText(QStringLiteral("PathFoto"),
                            folderUntouched ? m_storedFotoPath : m_c.eFotoPath);

    WriteFlag(QStringLiteral("ZarvDevice"), f.UseZarvDevice);
    WriteFlag(QStringLiteral("ZarvLEDDevice"), f.UseZarvLEDDevice);
    WriteFlag(QStringLiteral("OtherFlash"), f.UseOtherFlash);
    // View control comes from the dialog's box when the device is checked, otherwise from the
    // remote window's box when another flash is checked, otherwise it is off.
    if (m_c.chkZarvDevice.checked)
        f.UseViewControl = m_c.chkViewControl.checked;
    else if (m_remote.checked(RemoteBox::OtherFlash))
        f.UseViewControl = m_remote.checked(RemoteBox::ViewControl);
    else
        f.UseViewControl = false;
    WriteFlag(QStringLiteral("ViewControl"), f.UseViewControl);
    f.InitCameraFromFile = m_remote.checked(RemoteBox::InitFromFile);
    WriteFlag(QStringLiteral("CanonInitSettings"), f.InitCameraFromFile);
    m_host.WriteSettingInt(QStringLiteral("CanonFocusMode"), f.FocusMode);

    f.UseCamera = m_c.chkCanon.checked;
    m_host.WriteSettingText(QStringLiteral("IsCamera"),
                            f.UseCamera ? QStringLiteral("2") : QStringLiteral("0"));
    // OnlineView is first reset to "0" and then set to "2" when online view is chosen. The field
    // takes the value read back, true when it starts with '2'.
    m_host.WriteSettingText(QStringLiteral("OnlineView"), QStringLiteral("0"));
    if (m_c.rbOnlineCanon)
        m_host.WriteSettingText(QStringLiteral("OnlineView"), QStringLiteral("2"));
    f.OnlineViewEnabled = m_host.ReadSettingText(QStringLiteral("OnlineView"), QString(), false)
                              .startsWith(QLatin1Char('2'));

    // The slider value and the pending angle become the main window's fields only here, at
    // closing.
    f.JpegQuality = m_c.jtKompresja;
    f.CameraOrientation = m_pendingOrientation;
    m_host.WriteSettingText(QStringLiteral("OrientacjaAparatu"),
                            QString::number(m_pendingOrientation));
    m_host.WriteSettingText(QStringLiteral("PrintoutInfo"), m_c.ePrintoutInfo);
    m_host.SaveQualitySettings();
}

}  // namespace vimago
