#pragma once
#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <functional>

class QWidget;

namespace vimago {

// The name of the language file in use ("Polish.ini", ...), empty for none. Every window of
// the capture program opens this file when it shows; the main window sets it.
QString LanguageFileName();
void SetLanguageFileName(const QString& fileName);

// The four languages the program ships, in the order of the language menu.
struct TLanguage {
    const char* fileName;      // language file
    const char* caption;       // caption of the language button
    const char* marker;        // what the "Langs" setting holds to offer it
    const char* menuItem;      // name of its item in the language menu
    const char* menuCaption;   // text of that item
    const char* printoutsFile; // printouts XML file; Polish: the default of "PrintXMLName"
};
const std::array<TLanguage, 4>& Languages();
// The language of exactly that file name, or null.
const TLanguage* FindLanguage(const QString& fileName);

// The printouts XML file (a bare name) that goes with a language file; empty for a name that
// is none of the four. The Polish file is named by the setting "PrintXMLName" when that holds
// a bare file name, else it is "VimagoPrintoutsPL.xml".
QString PrintoutsFileFor(const QString& languageFile, const QString& printXmlName);

// The lens buttons' captions with exactly one arrow line: the nearer button's word on top,
// the farther button's below (captions as widgets hold them, lines split by "\n").
QString NearerLensCaption(const QString& caption);
QString FartherLensCaption(const QString& caption);
extern const char* const kNearerArrows;
extern const char* const kFartherArrows;

// "Zdjęcie 1200x1600 pikseli" in the language in use.
QString PhotoSizeText(const QSize& size);

// What language switching needs of the main window.
class TLanguageWindow {
public:
    virtual ~TLanguageWindow() = default;
    virtual QString ReadSettingText(const QString& key, const QString& defaultText,
                                    bool writeBack) = 0;
    virtual void WriteSettingText(const QString& key, const QString& text) = 0;
    // The main window, the remote-control window, the picture-style and the camera-choice
    // windows, in this order (null entries are skipped).
    virtual QList<QWidget*> TranslatedWindows() = 0;
    virtual QString LensCaption(bool nearer) const = 0;
    virtual void SetLensCaption(bool nearer, const QString& caption) = 0;
    virtual void SetLanguageButtonCaption(const QString& caption) = 0;
    // The printouts file of the printout engine (a full path).
    virtual void SetPrintoutsFile(const QString& path) = 0;
    // The second panel of the status bar.
    virtual QString StatusText() const = 0;
    virtual void SetStatusText(const QString& text) = 0;
    virtual bool PhotoReceived() const = 0;
    virtual QSize PhotoSize() const = 0;
    // Reloads the printouts file and refills the printout list.
    virtual void LoadPrintouts() = 0;
    virtual void ClearConnectButtonCaption() = 0;
};

// Switches the user-interface language of the main window and the windows it translates,
// and with it the printouts file.
class TLanguageSwitch {
public:
    explicit TLanguageSwitch(TLanguageWindow& window) : m_window(window) {}

    // A file name stores it in "Language"; an empty one applies the stored language.
    void SetLanguage(const QString& fileName = QString());
    // A language menu item switches to its language, even to the one in force. The Polish
    // item switches back to Polish like the others.
    void MenuItemChosen(const QString& menuItem);

    QString LanguageFile() const { return m_languageFile; }

private:
    TLanguageWindow& m_window;
    QString m_languageFile;
};

}  // namespace vimago
