/*
 * Builds the disc-burning panel: a drive list, a file count, a progress bar and Burn and Cancel
 * buttons, all driven by the burner of a shared TBurnJob. The owner adds files through AddItem,
 * can pass a language file and then call Initialize to apply its texts, and the buttons start and
 * stop the burn. The burner's message, progress and finished signals update the panel, and
 * refreshState brings the buttons and the file count in line with the burner after each change.
 */
#include "capture/widgets/panelburner.h"

#include "camera/support/appexception.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "platform/inifile.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace vimago {

TPanelBurnerX::TPanelBurnerX(QWidget* parent, std::shared_ptr<TBurnJob> job)
    : QWidget(parent),
      m_job(job ? std::move(job) : std::make_shared<TBurnJob>()),
      m_burner(m_job->burner())
{
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The control's own texts are keyed by this inner panel in its language file.
    pnlBody = named(new QWidget(this), "PanelBurnerX");
    outer->addWidget(pnlBody);
    auto* grid = new QGridLayout(pnlBody);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);
    auto* lblDrive = named(new QLabel(QStringLiteral("Napęd:"), pnlBody), "lblDrive");
    cbDrive = named(new QComboBox(pnlBody), "cbDrive");
    cbDrive->setEditable(true);  // "stdio:" + a file writes a disc image instead
    cbDrive->setInsertPolicy(QComboBox::NoInsert);
    lblDrive->setBuddy(cbDrive);
    btnRefresh = named(new QPushButton(QStringLiteral("Odśwież"), pnlBody), "btnRefresh");
    lblFiles = named(new QLabel(pnlBody), "lblFiles");
    m_filesCaption = QStringLiteral("Pliki do nagrania: %1");
    pbProgress = named(new QProgressBar(pnlBody), "pbProgress");
    pbProgress->setRange(0, 100);
    btnBurn = named(new QPushButton(QStringLiteral("Nagraj"), pnlBody), "btnBurn");
    btnCancel = named(new QPushButton(QStringLiteral("Przerwij"), pnlBody), "btnCancel");
    grid->addWidget(lblDrive, 0, 0, 1, 2);
    grid->addWidget(cbDrive, 1, 0);
    grid->addWidget(btnRefresh, 1, 1);
    grid->addWidget(lblFiles, 2, 0, 1, 2);
    grid->addWidget(pbProgress, 3, 0, 1, 2);
    grid->addWidget(btnBurn, 4, 0);
    grid->addWidget(btnCancel, 4, 1);
    grid->setRowStretch(5, 1);

    connect(btnRefresh, &QPushButton::clicked, this, guardedHandler(this, [this] { SelectDrive(-1); }));
    connect(btnBurn, &QPushButton::clicked, this, guardedSlot(this, [this] { Burn(); }));
    connect(btnCancel, &QPushButton::clicked, this, guardedSlot(this, [this] { Cancel(); }));
    connect(&m_burner, &TBurner::message, this, guardedHandler(this, [this](auto&&... a) { say(a...); }));
    connect(&m_burner, &TBurner::progress, pbProgress, &QProgressBar::setValue);
    // A Done result shows 100 whatever the last progress value was; other results leave the bar
    // where it stopped.
    connect(&m_burner, &TBurner::finished, this, guardedHandler(this, [this](TBurner::Result result) {
        if (result == TBurner::Result::Done)
            pbProgress->setValue(100);
        refreshState();
        emit OnBurnFinished(result);
    }));
    refreshState();
}

TPanelBurnerX::~TPanelBurnerX()
{
    // No messages to a control that is going away; the burn itself goes on with its job.
    m_burner.disconnect(this);
    // disconnect(this) drops only connections whose receiver is the panel; the progress bar was
    // connected directly, so it needs its own call.
    m_burner.disconnect(pbProgress);
}

int TPanelBurnerX::SetTimeouts(int stallMs, int scanMs)
{
    m_burner.setTimeouts(stallMs, scanMs);
    // Always 0; the values go to the burner unchecked.
    return 0;
}

int TPanelBurnerX::AddItem(const QString& name, const QString& value, quint16 /*flags*/)
{
    // The language file name is stored, not added as a file, and is accepted even during a burn.
    if (name == QLatin1String("IniLangFN")) {
        m_languageFile = value;
        return 0;
    }
    if (m_burner.busy())
        return -1;
    // A running burn and a file the burner rejects both give -1.
    const int result = m_burner.addFile(name, value) ? 0 : -1;
    refreshState();
    return result;
}

void TPanelBurnerX::SelectDrive(int index)
{
    // The typed text is kept so that it can be put back when the index finds no scanned drive.
    const QString typed = cbDrive->currentText();
    cbDrive->clear();
    for (const BurnerDrive& drive : m_burner.ScanDrives())
        cbDrive->addItem(drive.address + QStringLiteral("  ") + drive.description,
                         drive.address);
    if (index < 0)
        index = 0;
    // Example: SelectDrive(-1) with two drives selects the first; with no drives found the typed
    // text returns.
    if (index < cbDrive->count())
        cbDrive->setCurrentIndex(index);
    else
        cbDrive->setEditText(typed);
    refreshState();
}

void TPanelBurnerX::Initialize()
{
    // Without an existing language file the built-in texts and caption stay.
    if (!m_languageFile.isEmpty() && QFileInfo(m_languageFile).isFile()) {
        const LanguageFile file(m_languageFile, IniDocument::load(m_languageFile));
        ApplyFormTexts(pnlBody, file);
        m_filesCaption = file.read(pnlBody->objectName(),
                                   QStringLiteral("PanelBurnerX.sFiles"), m_filesCaption);
    }
    pbProgress->setValue(0);
    refreshState();
}

void TPanelBurnerX::Reset()
{
    // A running burn is not stopped unasked: it keeps its files.
    if (m_burner.busy()) {
        refreshState();
        return;
    }
    m_burner.clear();
    m_languageFile.clear();
    pbProgress->setValue(0);
    refreshState();
}

QString TPanelBurnerX::target() const
{
    const int i = cbDrive->currentIndex();
    // While the edit text still equals the selected item, that drive's address from the item data
    // is used (item "A  B" with data "A" gives "A"); text typed over it is used trimmed.
    if (i >= 0 && cbDrive->itemText(i) == cbDrive->currentText())
        return cbDrive->itemData(i).toString();
    return cbDrive->currentText().trimmed();
}

void TPanelBurnerX::setTarget(const QString& target)
{
    // Dropping the selection first makes target() return the given text, not a listed drive.
    cbDrive->setCurrentIndex(-1);
    cbDrive->setEditText(target);
    refreshState();
}

void TPanelBurnerX::Burn()
{
    pbProgress->setValue(0);
    m_burner.burn(target());
    refreshState();
}

void TPanelBurnerX::Cancel()
{
    // Cancelling goes through the job, not the burner.
    m_job->Cancel();
}

void TPanelBurnerX::refreshState()
{
    const bool busy = m_burner.busy();
    // The caption's %1 becomes the file count: "Files: %1" with three entries reads "Files: 3".
    lblFiles->setText(QString(m_filesCaption).replace(
        QLatin1String("%1"), QString::number(m_burner.entries().size())));
    btnBurn->setEnabled(!busy && !m_burner.entries().empty());
    btnCancel->setEnabled(busy);
    cbDrive->setEnabled(!busy);
    btnRefresh->setEnabled(!busy);
}

void TPanelBurnerX::say(const QString& text, quint8 type)
{
    // Without debug messages only the errors reach the owner.
    if (m_debug || type == 2)
        emit OnDebugMsg(text, type);
}

}  // namespace vimago
