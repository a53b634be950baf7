/*
 * The fixed-size burning dialog shows the file's path, its EXIF lines, a preview, the burner
 * control and its messages. It passes setup and messages through TBurningSession and the shared
 * TBurnJob. SetFile must be called before the dialog is shown, because the first non-spontaneous
 * show runs FormShow, which starts the burner with the session's path. Closing during a burn asks
 * the operator. A Yes cancels the burn but keeps the dialog open with Close disabled, until the
 * burner's finished signal lets burnFinished close it with the stored result. TBurnShowing owns
 * one dialog and a fresh job for the span of a modal exec.
 */
#include "capture/dialogs/burningdialog.h"

#include "camera/support/appexception.h"
#include "capture/widgets/panelburner.h"
#include "common/background.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "common/logo.h"
#include "platform/codepage.h"
#include "platform/messages.h"
#include "platform/programfolder.h"
#include "picture/exifphoto.h"

#include <QApplication>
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

// A null job is replaced by a new one, so m_job and the burner control always share a job.
TFrmBurning::TFrmBurning(QWidget* parent, std::shared_ptr<TBurnJob> job)
    : QDialog(parent, kFixedDialogFlags),
      m_job(job ? std::move(job) : std::make_shared<TBurnJob>()),
      m_exif(std::make_unique<TExifPhoto>(Edition::Capture)),
      m_language(CurrentLanguageFileName)
{
    setObjectName(QStringLiteral("FrmBurning"));
    setWindowTitle(QStringLiteral("Zatwierdzanie zdjecia/Nagrywanie"));
    setModal(true);
    setFixedSize(754, 543);

    const HeaderedColumn layout = MakeHeaderedColumn(this, 48);
    QVBoxLayout* column = layout.column;
    bgTop = layout.strip;
    imgLogo = layout.logo;

    bgMain = MakeDialogGround(this, "bgMain");
    column->addWidget(bgMain, 1);
    auto* grid = new QGridLayout(bgMain);
    grid->setContentsMargins(10, 8, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);

    lblFolderName = GroundLabel(QStringLiteral("Folder i nazwa zdjęcia"), "lblFolderName",
                                bgMain, true);
    eFolderName = named(new QLineEdit(bgMain), "eFolderName");
    eFolderName->setReadOnly(true);
    lblFolderName->setBuddy(eFolderName);
    grid->addWidget(lblFolderName, 0, 0, 1, 2);
    grid->addWidget(eFolderName, 1, 0, 1, 2);

    lblExifInfo = GroundLabel(QStringLiteral("Dane EXIF"), "lblExifInfo", bgMain);
    tbExifInfo = named(new QListWidget(bgMain), "tbExifInfo");
    grid->addWidget(lblExifInfo, 2, 0);
    grid->addWidget(tbExifInfo, 3, 0);

    BurnPhoto = named(new QLabel(bgMain), "BurnPhoto");
    BurnPhoto->setFixedSize(313, 318);
    BurnPhoto->setAlignment(Qt::AlignCenter);
    grid->addWidget(BurnPhoto, 3, 1, Qt::AlignCenter);

    lblBurner = GroundLabel(QStringLiteral("Nagrywanie"), "lblBurner", bgMain);
    PanelBurner1 = named(new TPanelBurnerX(bgMain, m_job), "PanelBurner1");
    PanelBurner1->setFixedSize(265, 177);
    lblBurnMsg = GroundLabel(QStringLiteral("Komunikaty nagrywania"), "lblBurnMsg", bgMain);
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
    connect(PanelBurner1, &TPanelBurnerX::OnDebugMsg, this, guardedHandler(this, [this](auto&&... a) { PanelBurner1DebugMsg(a...); }));
    connect(PanelBurner1, &TPanelBurnerX::OnBurnFinished, this, guardedHandler(this, [this](auto&&... a) { burnFinished(a...); }));
}

TFrmBurning::~TFrmBurning() = default;

void TFrmBurning::SetFile(const QString& path, const QImage* picture)
{
    m_session = TBurningSession(path);
    mBurnMsg->setPlainText(m_session.StartLines().join(QLatin1Char('\n')));
    // The preview is scaled to the label's size, keeping its aspect ratio; a missing or null
    // picture clears it.
    if (picture && !picture->isNull())
        BurnPhoto->setPixmap(QPixmap::fromImage(picture->scaled(
            BurnPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    else
        BurnPhoto->clear();
}

void TFrmBurning::FormShow()
{
    // An unset language source gives an empty name, which is passed to both OpenLanguageFile and
    // the burner's language file name.
    const QString languageFileName = m_language ? m_language() : QString();
    // The dialog is translated only when the language file opens.
    if (const LanguageFilePtr file = OpenLanguageFile(languageFileName))
        TranslateForms({this}, file);
    // The control is set up again on every non-spontaneous show, always with the path from the
    // last SetFile.
    m_session.StartBurner(*PanelBurner1, programFolder(), languageFileName);
    eFolderName->setText(m_session.path());
    tbExifInfo->clear();
    tbExifInfo->addItems(m_session.ExifLines(*m_exif));
}

void TFrmBurning::PanelBurner1DebugMsg(const QString& message, quint8 /*mType*/)
{
    if (TBurningSession::ShowsMessage(message))
        mBurnMsg->appendPlainText(fromCp1250(toCp1250(message)));
}

void TFrmBurning::done(int result)
{
    if (m_closeAfterBurn) return;  // cancelling: the dialog closes when the burn has ended
    const auto agree = [] {
        return messages().show(
                   MsgKind::Confirmation, QString(),
                   LangText(QStringLiteral("Trwa nagrywanie płyty. Przerwać nagrywanie i zamknąć okno?"),
                            QStringLiteral("sBurnCancelOnClose")),
                   MsgButtons::YesNoDefaultNo)
            == MsgResult::Yes;
    };
    // Setting the flag makes later done calls return at once and tells burnFinished to complete
    // the close with this result.
    const auto cancelling = [this, result] {
        m_closeAfterBurn = true;
        m_closeResult = result;
        btnClose->setEnabled(false);
    };
    // NotRunning closes at once. Kept leaves the dialog open. Cancelling defers the close to
    // burnFinished.
    if (m_job->AskToStop(agree, cancelling) == TBurnJob::StopAnswer::NotRunning)
        QDialog::done(result);
}

void TFrmBurning::burnFinished(TBurner::Result result)
{
    // A burn that ends with no close pending, for example finishing normally or through the
    // control's own cancel, leaves the dialog open.
    if (!m_closeAfterBurn) return;
    m_closeAfterBurn = false;
    btnClose->setEnabled(true);
    // Only a cancelled result gets a notice before the dialog closes.
    if (result == TBurner::Result::Cancelled)
        messages().show(MsgKind::Information, QString(),
                        LangText(QStringLiteral("Nagrywanie zostało przerwane."),
                                 QStringLiteral("sBurnCancelled")),
                        MsgButtons::Ok);
    QDialog::done(m_closeResult);
}

void TFrmBurning::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore by the window system, do not repeat the setup.
    if (!event->spontaneous())
        FormShow();
}

TBurnShowing::~TBurnShowing() = default;

int TBurnShowing::Show(const QString& path, const QImage* picture, QWidget* owner)
{
    // Shown already: a second run would free the dialog under the first one.
    if (m_dialog)
        return QDialog::Rejected;
    // Each run gets a new job. The member keeps it after the dialog is freed, so a burn still
    // running stays owned by TBurnShowing.
    m_job = std::make_shared<TBurnJob>();
    m_dialog = std::make_unique<TFrmBurning>(owner ? owner : QApplication::activeWindow(), m_job);
    // The guard frees the dialog when exec returns, so a later Show can run.
    const auto release = qScopeGuard([this] { m_dialog.reset(); });
    m_dialog->SetFile(path, picture);
    return m_dialog->exec();
}

}  // namespace vimago
