/*
 * Checks the language files shipped in the source data folder against one another. Each file must
 * be non-empty, valid UTF-8, hold every listed Misc key exactly once and no other, and have the
 * same section names as Polish.ini. Polish texts must differ from the English ones. The English,
 * French and Dutch files must carry no Polish letters and must keep the Polish texts' accelerators
 * and leading blanks. A last test opens two of the files through the program folder and reads
 * translated texts by key.
 */
#include "common/langfile.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

using test::kLanguages;

// Section "Misc" keys that the windows and the report component read so far.
const char* const kMiscKeys[] = {
    "53040", "53041", "53042", "53043", "53044", "53045", "53046", "53047", "53048", "SOk",
    "SCancel", "53020", "53021", "53022", "53029", "53030", "53031", "53024", "53025", "53026",
    "53027", "53028", "53032", "53023", "NotRemoteMode", "CanonPicturaHandle",
    "CanonProbesParams", "CanonSavingPhoto", "PercentDone", "sPhotoVewonline", "ColorDepth",
    "NoCamera1", "sAddresMaxLengh", "sAddressDataChange", "sAddressInExif",
    "sInsertCompanyAddress", "DefaultPrintoutInfo", "BadPassword", "ProgramEndsNow", "sNoPhoto", "sPhotoSpace",
    "sPixels", "CameraInitError", "NotManualMode1", "NotManualMode2", "NotManualMode3",
    "NotManualMode4", "NotManualMode5", "SensorSavingModeOn", "WaitStartingOnlineView",
    "sWaitCalculation", "PrinterCalibration", "sPrinterRefusedJob", "NoPrinterReachable", "sCalibrationPhoto",
    "sDoPrint", "sDoSaveJpgExif",
    "sDriverLicPhoto", "sErrorCantWriteNoExif", "sNewerXmlNeded", "sPassPhotoExample",
    "sPhotosSavedAs", "sUniform", "sWrittenNamed", "sXmlTooNew1", "sXmlTooNew2",
    "sErrorPrintoutsFile", "sErrorCantSaveSelection",
    "BadOldPassword", "EffectAfterRestart", "ErrorFormFree", "ErrorFormOpen", "ExifDataHeader",
    "FourSignsPass", "InserCompantDataToExif", "PassChanged", "SelectFolder", "TwoPasswords",
    "SelectedPaper", "AddChangeSchemaColor", "ColorSchemaMustBeNamed", "ColorSchemaNamed",
    "ColorSchemaUnreadable", "ColorSchemaFileError", "ColorSchemaNoFreeSlot",
    "ColorSchemaSaved", "NewSchemaColor", "NoColorSchemaNamed", "WasRemoved",
    "LoginCloseFailure", "LoginOpenFailure", "Elements", "Hidden", "sBurn", "sNoExif",
    "SpaceLoad", "SpacePrint", "TooLowResolution", "sFileToBurn", "HelpFileMissing",
    "HelpFileUnreadable", "DesignerNotStarted", "PassNotSaved", "PictureUnreadable",
    "sConfirmDelete",
    "sConfirmDeleteForever", "sCannotDelete", "sCameraPhotoMissing", "sCameraPhotoNotStored",
    "sWorkingCopyUnreadable", "sWindowClosing", "sNoPictureToWrite", "sCannotWriteFile",
    "sCannotReadBack", "sFrameOutsidePhoto", "sSelectionNoMemory", "sNotAPictureFile",
    "sPictureFileTruncated", "QualityUnreadable", "DebugLogUnavailable", "InstanceLockFailed",
    "PhotoNotRestored", "sBurnCancelOnClose", "sBurnCancelled", "CameraInUse",
    "BurnerNotStarted", "BurnerScanTooLong", "BurnerNoDrive", "BurnerFileUnreadable", "BurnerNoDriveChosen", "BurnerNothingToBurn", "BurnerFileMissing", "BurnerImageNotWritten", "BurnerImageUnreadable", "BurnerNoAnswer", "BurnerFailed", "BurnerCompleted", "BurnerNotCompleted", "CipherUnavailable", "CipherKeyRefused", "CipherNoKey", "CipherPartialBlock", "CipherFailed", "InstallationNoKeyText", "InstallationKeyTextLength", "FileOpNotFound", "FileOpNotAFile", "FileOpNoFolder", "FileOpCannotRead", "FileOpCannotWrite", "FileOpSameFile", "FileOpFolderExists", "FileOpCannotMove", "FileOpCannotRemove", "FileOpCannotRename", "FileOpCannotDelete", "FileOpUnknown", "FileOpNoFile", "FileOpNoDestination", "ExifDoesNotFit", "LiveViewNotOffered",
    "CameraRefusedValue",
    "SettingsNotSaved", "XmlNestedTooDeep", "XmlFileTooLarge", "JpegTruncated", "JpegTooLarge", "JpegNoMemory", "JpegDamaged",
    "PrinterRefusesPageSize", "PrinterCannotStart", "PrintingFailed", "ReportHasNoPage",
    "PageRangeHasNoPage", "PrintNoTemporaryFile", "PrinterNotInstalled", "NoPrinterInstalled",
    "PrinterNotAvailable", "PdfNotWritten", "PictureNotDownloaded",
    "PrinterListsNoPaper",
    "SysErrNoSpace", "SysErrQuota", "SysErrReadOnlyDisk", "SysErrAccess", "SysErrIO", "SysErrNoEntry",
    "SysErrNameTooLong", "SysErrLinkLoop", "SysErrIsFolder", "SysErrTooLarge", "SysErrTooManyFiles",
    "SysErrBusy", "SysErrNumber", "CannotWriteFile", "CannotReadFile", "FileReadOnly", "FileNotOpen",
    "FolderNotSynced", "TextNotInCodePage", "IniBadSection", "IniBadKey", "IniValueLineBreak",
    "PictureNotStored", "PhotoKeptAs", "PhotoLeftOnCamera",
    "PrintoutPhotoWidthOutOfRange", "PrintoutPhotoHeightOutOfRange", "PrintoutPageWidthOutOfRange",
    "PrintoutPageHeightOutOfRange", "PrintoutMarginOutOfRange", "PrintoutXGapOutOfRange",
    "PrintoutYGapOutOfRange", "PrintoutGridOutOfRange", "PrintoutDpiOutOfRange", "PrintoutNotADecimal",
    "PrintoutNoPixelSize", "PrintoutPhotoPixelsOutOfRange", "PrintoutPagePixelsOutOfRange",
    "PrintoutCellPixelsOutOfRange", "PrintoutCutPixelsOutOfRange", "PrintoutTurnedPixelsOutOfRange",
    "PrintoutNoMemory", "LiveViewFramesTooLarge"};

// Letters found in Polish but not in English; a shipped translation containing any of them, in
// either case, is taken as Polish text left untranslated.
const QString kPolishOnly = QStringLiteral("ąćęłńśźżĄĆĘŁŃŚŹŻ");

// Loads a shipped language file from the source tree and parses it. Its checks are non-fatal, so
// the caller still gets a document to test when one fails.
IniDocument shipped(const char* name)
{
    const QByteArray bytes = test::readFile(test::sourceDataFile(name));
    EXPECT_FALSE(bytes.isEmpty()) << name;
    // Decoding invalid UTF-8 replaces the bad bytes with U+FFFD, so re-encoding gives different
    // bytes; equality means the whole file is valid UTF-8.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << name << " is not UTF-8";
    return IniDocument::fromText(bytes);
}

}  // namespace

TEST(ShippedLanguageFiles, EveryFileHasEveryMiscKeyOnce)
{
    for (const char* name : kLanguages) {
        const IniDocument doc = shipped(name);
        const QStringList keys = doc.keys("Misc");
        for (const char* key : kMiscKeys)
            EXPECT_EQ(keys.count(key), 1) << name << " " << key;
        // Together with the per-key counts, this pins the section to exactly the listed keys. With
        // n listed keys each found once, a total of n leaves no room for an unlisted one.
        EXPECT_EQ(keys.size(), int(std::size(kMiscKeys))) << name;
        // Window sections, where there are any, are the same in every language.
        EXPECT_EQ(doc.sections(), shipped("Polish.ini").sections()) << name;
    }
}

TEST(ShippedLanguageFiles, TranslationsLookTranslated)
{
    const IniDocument polish = shipped("Polish.ini");
    EXPECT_EQ(polish.value("Misc", "53042"), QStringLiteral("Właściwości"));
    EXPECT_EQ(polish.value("Misc", "SpaceLoad"), QStringLiteral("  Wczytaj"));
    EXPECT_EQ(polish.value("Misc", "Elements"), QStringLiteral(" elementów"));
    EXPECT_EQ(polish.value("Misc", "WasRemoved"), QStringLiteral("\" został usunięty."));
    // The Polish file speaks Polish: none of its texts is the English one, but the "OK" both
    // write alike.
    const IniDocument english = shipped("English.ini");
    // Every Polish Misc text must differ from the English one under the same key. A key that
    // English lacks reads as an empty string, which a non-empty Polish text also differs from.
    for (const auto& [key, pl] : polish.entries("Misc")) {
        if (key != QLatin1String("SOk"))
            EXPECT_NE(pl.toStdString(), english.value("Misc", key).value_or(QString()).toStdString())
                << key.toStdString();
    }
    // Every key of the Polish Misc section is looked up in each of these files, so a key missing
    // from one fails as an empty value.
    for (const char* name : {"English.ini", "French.ini", "Dutch.ini"}) {
        const IniDocument doc = shipped(name);
        for (const auto& [key, pl] : polish.entries("Misc")) {
            const QByteArray k = key.toUtf8();
            const QString v = doc.value("Misc", key).value_or(QString());
            EXPECT_FALSE(v.isEmpty()) << name << " " << k.constData();
            for (QChar c : kPolishOnly)
                EXPECT_FALSE(v.contains(c)) << name << " " << k.constData();
            // Only a Polish text containing a Polish-only letter is required to differ, so texts
            // such as numbers or codes may stay the same.
            if (std::any_of(pl.begin(), pl.end(), [](QChar c) { return kPolishOnly.contains(c); })) {
                EXPECT_NE(v, pl) << name << " " << k.constData();
            }
            // An accelerator in Polish keeps one in the translation; outer blanks stay.
            EXPECT_EQ(pl.count('&') > 0, v.count('&') == 1) << name << " " << k.constData();
            // The leading blanks must match at one and at two. Elements' " elementów" needs a
            // translation with one leading blank but not two, and SpaceLoad's "  Wczytaj" needs
            // two.
            EXPECT_EQ(pl.startsWith(' '), v.startsWith(' ')) << name << " " << k.constData();
            EXPECT_EQ(pl.startsWith("  "), v.startsWith("  ")) << name << " " << k.constData();
        }
    }
}

// Opens shipped files by bare name from a test program folder. With English open, LangText returns
// the file's text for the key instead of the Polish default, and opening Dutch replaces English.
TEST(ShippedLanguageFiles, OpenedFromTheProgramFolder)
{
    test::ProgramFolder folder({"English.ini", "Dutch.ini"});
    ASSERT_TRUE(OpenLanguageFile("English.ini"));
    EXPECT_EQ(LangText("Brak zdjęcia", "sNoPhoto"), QStringLiteral("No photo"));
    ASSERT_TRUE(OpenLanguageFile("Dutch.ini"));
    EXPECT_EQ(MiscText("Anuluj", "SCancel"), QStringLiteral("Annuleren"));
    // An empty name leaves no language file open, so later tests start from the Polish defaults.
    OpenLanguageFile(QString());
}
