#pragma once
#include "camera/support/debuglog.h"
#include "platform/rtfreader.h"

#include <QDialog>
#include <optional>

class QLabel;
class QPushButton;
class QTextBrowser;
class QTextDocument;

namespace vimago {

// What the help window shows, without a screen: which help file belongs to a language file,
// loading it, and the version line.
class THelpLogic {
public:
    enum class Load { Shown, ShownDamaged, Missing, Unreadable };

    // "pomocvmEN.rtf" for "English.ini" and so on; the Polish file for any other name or none.
    static QString HelpFileName(const QString& languageFileName);
    // The help file in the program folder.
    static QString HelpFilePath(const QString& languageFileName);

    // "v. " and the four numbers of the program's file version; empty without one.
    static QString VersionText(const std::optional<FileVersion>& version);

    // Fills the document with the help file. A missing or unreadable file leaves a message
    // naming it in the document instead; a damaged one shows what could be read.
    static Load LoadHelp(const QString& path, QTextDocument& document);
};

// The help window "Pomoc": the help text of the current language and the program's version.
class TfrmHelp : public QDialog {
    Q_OBJECT
public:
    // languageFileName: the main window's current language file name.
    explicit TfrmHelp(QString languageFileName, QWidget* parent = nullptr,
                      std::optional<FileVersion> version = programFileVersion());

    QTextBrowser* richHelp;
    QWidget* pnlBottom;
    QLabel* imgLogo;
    QLabel* lblVersion;
    QPushButton* btnClose;

    // Translation, help file and version line; called when the window is shown. A help file
    // that is missing or cannot be read is reported, and the window closes again.
    void FormShow();
    THelpLogic::Load lastLoad() const { return m_lastLoad; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_languageFileName;
    std::optional<FileVersion> m_version;
    THelpLogic::Load m_lastLoad = THelpLogic::Load::Missing;
};

}  // namespace vimago
