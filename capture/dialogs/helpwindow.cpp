/*
 * Finds the help file that belongs to a language, loads it as RTF into the help window's document
 * and builds that window. THelpLogic holds the parts without a screen: the language file name is
 * reduced to its bare file name and matched case-insensitively against a fixed table, the result
 * is looked up in the program folder, and LoadHelp reports what the document ended up showing.
 * TfrmHelp calls these from FormShow on each showing; when the load leaves only a message, that
 * message is repeated in an error box and the window rejects itself once the event loop runs
 * again.
 */
#include "capture/dialogs/helpwindow.h"

#include "common/formparts.h"
#include "common/langfile.h"
#include "platform/messages.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vimago {
namespace {

// One row of the language-to-help table: both entries are bare file names without folders.
struct HelpFileEntry {
    const char* languageFile;
    const char* helpFile;
};

// Compared with the file name part of the language file only, ignoring case.
constexpr HelpFileEntry kHelpFiles[] = {
    {"Polish.ini", "pomocvm.rtf"},
    {"English.ini", "pomocvmEN.rtf"},
    {"French.ini", "pomocvmFR.rtf"},
    {"Dutch.ini", "pomocvmNL.rtf"},
};

// Used for a language file not in the table, and for an empty name.
constexpr const char* kDefaultHelpFile = "pomocvm.rtf";

void showMessage(QTextDocument& document, const QString& text, const QString& path)
{
    // Replaces the whole document with the text followed by the path in the platform's separators.
    document.setPlainText(text + QDir::toNativeSeparators(path));
}

}  // namespace

QString THelpLogic::HelpFileName(const QString& languageFileName)
{
    QString name = languageFileName;
    // Backslashes become slashes first so that QFileInfo splits a Windows-style path on every
    // platform, e.g. "C:\\lang\\english.ini" reduces to "english.ini" and matches "English.ini".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = QFileInfo(name).fileName();
    for (const HelpFileEntry& entry : kHelpFiles) {
        if (name.compare(QLatin1String(entry.languageFile), Qt::CaseInsensitive) == 0)
            return QLatin1String(entry.helpFile);
    }
    return QLatin1String(kDefaultHelpFile);
}

QString THelpLogic::HelpFilePath(const QString& languageFileName)
{
    return QDir(programFolder()).filePath(HelpFileName(languageFileName));
}

QString THelpLogic::VersionText(const std::optional<FileVersion>& version)
{
    if (!version)
        return QString();
    const FileVersion& v = *version;
    return QStringLiteral("v. %1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

THelpLogic::Load THelpLogic::LoadHelp(const QString& path, QTextDocument& document)
{
    QFile file(path);
    // Existence is tested before opening so that a missing file and one that cannot be opened get
    // different messages and results.
    if (!file.exists()) {
        showMessage(document, LangText(QStringLiteral("Nie znaleziono pliku pomocy: "),
                                       QStringLiteral("HelpFileMissing")),
                    path);
        return Load::Missing;
    }
    const QString unreadable = LangText(QStringLiteral("Nie można odczytać pliku pomocy: "),
                                        QStringLiteral("HelpFileUnreadable"));
    // A file larger than RtfReader::kMaxFileSize is refused before any of it is read, the same as
    // one that cannot be opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() > RtfReader::kMaxFileSize) {
        showMessage(document, unreadable, path);
        return Load::Unreadable;
    }
    const QByteArray bytes = file.readAll();
    const RtfReadResult result = RtfReader::read(bytes, document);
    // A damaged file keeps what the reader put into the document; text that is not RTF leaves the
    // switch and is replaced by the unreadable message.
    switch (result.status) {
    case RtfReadResult::Status::Complete:
        return Load::Shown;
    case RtfReadResult::Status::Damaged:
        return Load::ShownDamaged;
    case RtfReadResult::Status::NotRtf:
        break;
    }
    showMessage(document, unreadable, path);
    return Load::Unreadable;
}

TfrmHelp::TfrmHelp(QString languageFileName, QWidget* parent, std::optional<FileVersion> version)
    : QDialog(parent, kFixedDialogFlags),
      m_languageFileName(std::move(languageFileName)),
      m_version(version)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Pomoc"));
    setModal(true);
    // The window has a fixed size; the text browser takes all height the bottom panel leaves.
    setFixedSize(703, 479);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    richHelp = named(new QTextBrowser(this), "richHelp");
    richHelp->setReadOnly(true);
    // Addresses in the help stay text: clicking must not start anything.
    richHelp->setOpenLinks(false);
    richHelp->setOpenExternalLinks(false);
    // The text can be selected and copied but not edited.
    richHelp->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(richHelp, 1);

    pnlBottom = named(new QWidget(this), "pnlBottom");
    pnlBottom->setFixedHeight(41);
    auto* row = new QHBoxLayout(pnlBottom);
    row->setContentsMargins(8, 4, 8, 4);
    imgLogo = named(new QLabel(pnlBottom), "imgLogo");
    // The logo is read from the program folder; a missing or unreadable image leaves the label
    // empty.
    const QPixmap logo(QDir(programFolder()).filePath(QStringLiteral("P_PaszportIcon.bmp")));
    if (!logo.isNull())
        imgLogo->setPixmap(logo.scaledToHeight(32, Qt::SmoothTransformation));
    lblVersion = named(new QLabel(QStringLiteral("Wersja: "), pnlBottom), "lblVersion");
    btnClose = named(new QPushButton(QStringLiteral("Zamknij"), pnlBottom), "btnClose");
    btnClose->setDefault(true);
    row->addWidget(imgLogo);
    row->addWidget(lblVersion);
    row->addStretch();
    row->addWidget(btnClose);
    column->addWidget(pnlBottom);

    // Closing is an accept; only the failed load in FormShow rejects.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmHelp::FormShow()
{
    // The language file is opened anew on every showing; when it cannot be opened the texts set in
    // the constructor stay.
    const LanguageFilePtr file = OpenLanguageFile(m_languageFileName);
    if (file)
        TranslateForms({this}, file);
    // Stored so that lastLoad can report the outcome after the window has been shown.
    m_lastLoad =
        THelpLogic::LoadHelp(THelpLogic::HelpFilePath(m_languageFileName), *richHelp->document());
    const QString version = THelpLogic::VersionText(m_version);
    // Without a version the label keeps its caption alone.
    if (!version.isEmpty())
        lblVersion->setText(version);
    // Without its help text the window does not stay open; the operator is told why.
    if (m_lastLoad == THelpLogic::Load::Missing || m_lastLoad == THelpLogic::Load::Unreadable) {
        // At this point the document holds only the message LoadHelp wrote, so the box repeats it
        // word for word.
        messages().show(MsgKind::Error, windowTitle(), richHelp->toPlainText(), MsgButtons::Ok);
        // Queued, so the reject runs after the show event has been handled and not while the
        // window is still being shown.
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    CentreOnScreen(this);
}

void TfrmHelp::showEvent(QShowEvent* event)
{
    // FormShow runs before the base handler, so texts, help and centring are in place when the
    // window appears.
    FormShow();
    QDialog::showEvent(event);
}

}  // namespace vimago
