/*
 * Builds and runs a fixed-size modal dialog that shows one photo file with its path, EXIF lines
 * and a scaled picture, beside a burner panel and a log of its messages. ShowBurning creates the
 * one dialog kept in g_frmBurning, hands it the file through SetFile, which starts a
 * TBurningSession and the log, and then runs it with exec. Each non-spontaneous show event runs
 * FormShow, which translates the form, starts the burner from the session and fills the path and
 * EXIF list. Panel messages pass the session's ShowsMessage filter before they join the log.
 */
#include "capture/burningdialog.h"

#include "capture/panelburner.h"
#include "common/background.h"
#include "common/langfile.h"
#include "common/logo.h"
#include "platform/codepage.h"
#include "platform/programfolder.h"
#include "printout/exifphoto.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vimago {
namespace {

// The dialog ShowBurning is running, or null; it is set before SetFile and cleared when exec
// returns.
TFrmBurning* g_frmBurning = nullptr;

constexpr TColor rgb(int r, int g, int b)
{
    // Red goes in the low byte and blue in the third: rgb(148, 198, 252) is 148 + 198·256 +
    // 252·65536 = 16565908.
    return TColor(r) | (TColor(g) << 8) | (TColor(b) << 16);
}

template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel* caption(const QString& text, const char* name, QWidget* parent, bool bold = false)
{
    auto* label = named(new QLabel(text, parent), name);
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

QString currentLanguageFileName()
{
    const LanguageFilePtr current = CurrentLanguageFile();
    // Only the file name of the current language file, without its folder; empty when none is
    // current.
    return current ? QFileInfo(current->path()).fileName() : QString();
}

}  // namespace

TFrmBurning::TFrmBurning(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_exif(std::make_unique<TExifPhoto>(Edition::Capture)),
      m_language(currentLanguageFileName)
{
    setObjectName(QStringLiteral("FrmBurning"));
    setWindowTitle(QStringLiteral("Zatwierdzanie zdjecia/Nagrywanie"));
    setModal(true);
    setFixedSize(754, 543);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const LogoHeader header = MakeLogoHeader(this);
    bgTop = header.strip;
    imgLogo = header.logo;
    bgTop->setFixedHeight(48);
    column->addWidget(bgTop);

    bgMain = named(new TBackground(this), "bgMain");
    bgMain->setLineGradient(rgb(148, 198, 252), rgb(225, 225, 225), rgb(255, 255, 255),
                            rgb(225, 225, 225), rgb(225, 225, 225), 3, diVertical, 3);
    column->addWidget(bgMain, 1);
    auto* grid = new QGridLayout(bgMain);
    grid->setContentsMargins(10, 8, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);

    lblFolderName = caption(QStringLiteral("Folder i nazwa zdjęcia"), "lblFolderName", bgMain,
                            true);
    eFolderName = named(new QLineEdit(bgMain), "eFolderName");
    eFolderName->setReadOnly(true);
    lblFolderName->setBuddy(eFolderName);
    // Rows 0 and 1 span both columns; below them come the EXIF list and the photo, then the burner
    // panel and the log, then the close button.
    grid->addWidget(lblFolderName, 0, 0, 1, 2);
    grid->addWidget(eFolderName, 1, 0, 1, 2);

    lblExifInfo = caption(QStringLiteral("Dane EXIF"), "lblExifInfo", bgMain);
    tbExifInfo = named(new QListWidget(bgMain), "tbExifInfo");
    grid->addWidget(lblExifInfo, 2, 0);
    grid->addWidget(tbExifInfo, 3, 0);

    BurnPhoto = named(new QLabel(bgMain), "BurnPhoto");
    BurnPhoto->setFixedSize(313, 318);
    BurnPhoto->setAlignment(Qt::AlignCenter);
    grid->addWidget(BurnPhoto, 3, 1, Qt::AlignCenter);

    lblBurner = caption(QStringLiteral("Nagrywanie"), "lblBurner", bgMain);
    PanelBurner1 = named(new TPanelBurnerX(bgMain), "PanelBurner1");
    PanelBurner1->setFixedSize(265, 177);
    lblBurnMsg = caption(QStringLiteral("Komunikaty nagrywania"), "lblBurnMsg", bgMain);
    mBurnMsg = named(new QPlainTextEdit(bgMain), "mBurnMsg");
    mBurnMsg->setReadOnly(true);
    grid->addWidget(lblBurner, 4, 0);
    grid->addWidget(lblBurnMsg, 4, 1);
    grid->addWidget(PanelBurner1, 5, 0);
    grid->addWidget(mBurnMsg, 5, 1);

    btnClose = named(new QPushButton(QStringLiteral("&Zamknij"), bgMain), "btnClose");
    grid->addWidget(btnClose, 6, 1, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);

    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(PanelBurner1, &TPanelBurnerX::OnDebugMsg, this, &TFrmBurning::PanelBurner1DebugMsg);
}

TFrmBurning::~TFrmBurning() = default;

void TFrmBurning::SetFile(const QString& path, const QImage* picture)
{
    // A new session replaces the last one, and the log restarts with its start lines; FormShow
    // works on this session, so SetFile comes before the dialog is shown.
    m_session = TBurningSession(path);
    mBurnMsg->setPlainText(m_session.StartLines().join(QLatin1Char('\n')));
    // A null pointer or a null image clears the label; otherwise the image is fitted into 313 by
    // 318 and keeps its shape, so 1000 by 2000 becomes 159 by 318.
    if (picture && !picture->isNull())
        BurnPhoto->setPixmap(QPixmap::fromImage(picture->scaled(
            BurnPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        BurnPhoto->clear();
}

void TFrmBurning::FormShow()
{
    // Empty when m_language holds no function; the same name serves both the translation and the
    // burner.
    const QString languageFileName = m_language ? m_language() : QString();
    if (const LanguageFilePtr file = OpenLanguageFile(languageFileName))
        TranslateForms({this}, file);
    m_session.StartBurner(*PanelBurner1, programFolder(), languageFileName);
    eFolderName->setText(m_session.path());
    tbExifInfo->clear();
    tbExifInfo->addItems(m_session.ExifLines(*m_exif));
}

void TFrmBurning::PanelBurner1DebugMsg(const QString& message, quint8 /*mType*/)
{
    // The text passes through toCp1250 and fromCp1250 before it joins the log.
    if (TBurningSession::ShowsMessage(message))
        mBurnMsg->appendPlainText(fromCp1250(toCp1250(message)));
}

void TFrmBurning::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events the window system sends, as after a restore, do not run FormShow; only the
    // application's own shows do.
    if (!event->spontaneous())
        FormShow();
}

int ShowBurning(const QString& path, const QImage* picture, QWidget* owner)
{
    // Shown already: a second run would free the dialog under the first one.
    if (g_frmBurning)
        return QDialog::Rejected;
    g_frmBurning = new TFrmBurning(owner ? owner : QApplication::activeWindow());
    // Deletes the dialog and clears g_frmBurning on every way out, an exception from SetFile or
    // exec included, so a later call can open it again.
    const auto release = qScopeGuard([] {
        delete g_frmBurning;
        g_frmBurning = nullptr;
    });
    g_frmBurning->SetFile(path, picture);
    return g_frmBurning->exec();
}

TFrmBurning* FrmBurning()
{
    return g_frmBurning;
}

}  // namespace vimago
