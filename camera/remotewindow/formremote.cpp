/*
 * Builds the remote-control window's three pages, status bar and receive timer in code, fills the
 * option controls from the stored values, then wires the camera component's callbacks and the
 * widgets' signals, and takes all of it down so that no camera job reaches the window once it is
 * gone. Order matters throughout: the widgets exist before the services read values into them, the
 * component is bound only after every control holds its start value, and the receive timer starts
 * last. The small helpers route logging, errors and progress through the window services and, when
 * one is set, the host.
 */
#include "camera/remotewindow/formremote.h"
#include "camera/support/camerajobs.h"

#include "camera/support/appexception.h"
#include "camera/binding/camerrors.h"
#include "camera/remotewindow/formselectcamera.h"
#include "camera/liveview/liveframes.h"
#include "camera/session/probecache.h"
#include "camera/remotewindow/windowrules.h"
#include "camera/remotewindow/styleshiftforms.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "common/radiogroup.h"
#include "platform/clock.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vimago {
namespace {

// Tick period of TimerReceivePictures, set in buildWindow and started at the end of the
// constructor.
constexpr int kReceiveIntervalMs = 100;
// Handed to the component as its EOSViewfinderRefreshInterval in bindComponent.
constexpr int kViewfinderRefreshMs = 100;

}  // namespace

TFormRemote::TFormRemote(TRemoteHost* host, QWidget* parent, WindowServicesSetup setup)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      CamRemote(new TCamRemote(this)),
      m_host(host)
{
    // The default runs the camera choice as a modal exec; tests swap the function so no modal loop
    // blocks them.
    ShowSelectCamera = [](TFormSelectCamera& dialog) { return dialog.exec(); };
    // Every widget must exist before RegistryValues() and readValues below touch them.
    buildWindow();

    // The handler, the registry and the log come first, so that every later step can log.
    m_services = std::make_unique<TWindowServices>(std::move(setup));
    // Without a current language file the captions stay as built.
    if (const LanguageFilePtr file = CurrentLanguageFile())
        TranslateForms({this}, file);
    CameraConnected = false;
    StatusBar->clearMessage();
    m_services->setLongTimeFormat();
    m_services->startMessageThread();
    RemoteProcessStarted = false;

    // What the controls hold as built goes to readValues with the working folder; the values it
    // returns are then written back into the controls.
    RemoteRegistryValues controls = RegistryValues();
    const RemoteRegistryValues stored = m_services->readValues(controls, QDir::currentPath());
    EditPCDirectory->setText(stored.pcDirectory);
    CheckBoxDebug->setChecked(stored.debug);
    ComboBoxTransferMode->setCurrentIndex(stored.transferMode);
    ComboBoxViewfinderThread->setCurrentIndex(stored.viewfinderThread);
    CheckBoxProbeRemoteParameters->setChecked(stored.probeRemoteParameters);
    // The radio group follows the restored combo index, e.g. a stored 0 selects "Tryb 1".
    // itemIndexChanged is connected only later in bindComponent, so rgViewfinderThreadClick does
    // not run for this.
    rgViewfinderThread->setItemIndex(ComboBoxViewfinderThread->currentIndex());
    // The stored onlySupportedParam is not restored: this box always starts unchecked.
    CheckBoxOnlySupportedParam->setChecked(false);

    Initvar();
    // The camera buttons stay off until remote mode is opened.
    EnableButtons(false);
    PageControl->setCurrentIndex(0);
    LabelVersion->setText(QStringLiteral("Remote version ") + GetVersionText());

    PicturesToReceive = 0;
    ViewfinderBitmap = QImage();
    SDKStarted = false;

    // Callbacks and slots are connected only now, so no handler sees a half-set window; the timer
    // then starts ticking.
    bindComponent();
    TimerReceivePictures->start();
}

TFormRemote::~TFormRemote()
{
    // Stopped first, so no tick runs against a window being taken apart.
    TimerReceivePictures->stop();
    WriteDebugLog(QStringLiteral("Enters TForm_Remote.FormDestroy"));
    ViewfinderBitmap = QImage();
    // Takes the controls' values while the widgets still exist.
    m_services->end(RegistryValues());
    // No camera job may work on the component once it is gone: one held in the camera past
    // the limit keeps it until it ends, and it reaches this window no more.
    endCameraJobs();
    // From here the window holds no pointer to the component; only the deferred deletion below
    // owns it.
    TCamRemote* cam = std::exchange(CamRemote, nullptr);
    if (cameraJobLeftRunning())
        cam->Unhook();
    // Before the window's members its events reach.
    afterLeftCameraJobs([cam] { delete cam; });
}

// ---- the window's make-up ----

void TFormRemote::buildWindow()
{
    setObjectName(QStringLiteral("FormRemote"));
    setWindowTitle(QStringLiteral("Remote control"));
    auto* column = new QVBoxLayout(this);
    PageControl = named(new QTabWidget(this), "PageControl");
    TabSheetRemote = named(new QWidget, "TabSheetRemote");
    TabSheetParameters = named(new QWidget, "TabSheetParameters");
    TabSheetAbout = named(new QWidget, "TabSheetAbout");
    PageControl->addTab(TabSheetRemote, QStringLiteral("&Remote"));
    PageControl->addTab(TabSheetParameters, QStringLiteral("&Parameters"));
    PageControl->addTab(TabSheetAbout, QStringLiteral("&About"));
    column->addWidget(PageControl);
    StatusBar = named(new QStatusBar(this), "StatusBar");
    StatusBar->setSizeGripEnabled(false);
    column->addWidget(StatusBar);

    buildRemotePage();
    buildAboutPage();
    // ParametersPanel must exist before BuildParametersPage fills it; stretch 1 gives it the
    // page's spare height above the options row.
    auto* parameters = new QVBoxLayout(TabSheetParameters);
    ParametersPanel = named(new QWidget(TabSheetParameters), "ParametersPanel");
    parameters->addWidget(ParametersPanel, 1);
    buildCameraOptions(parameters);
    BuildParametersPage();

    // Given its interval here but started only by the constructor, after bindComponent has
    // connected its timeout.
    TimerReceivePictures = named(new QTimer(this), "TimerReceivePictures");
    TimerReceivePictures->setInterval(kReceiveIntervalMs);
}

void TFormRemote::buildRemotePage()
{
    QWidget* page = TabSheetRemote;
    auto* form = new QFormLayout(page);
    LabelPCDirectory = named(new QLabel(QStringLiteral("PC directory:"), page), "LabelPCDirectory");
    EditPCDirectory = named(new QLineEdit(page), "EditPCDirectory");
    form->addRow(LabelPCDirectory, EditPCDirectory);
    LabelTransferMode =
        named(new QLabel(QStringLiteral("Transfer mode:"), page), "LabelTransferMode");
    ComboBoxTransferMode = named(new QComboBox(page), "ComboBoxTransferMode");
    ComboBoxTransferMode->addItems({QStringLiteral("Only to PC"),
                                    QStringLiteral("Both to PC and camera"),
                                    QStringLiteral("Only camera")});
    // With current index -1 the box shows this placeholder until the constructor sets the stored
    // index.
    ComboBoxTransferMode->setPlaceholderText(QStringLiteral("Both PC and camera"));
    ComboBoxTransferMode->setCurrentIndex(-1);
    form->addRow(LabelTransferMode, ComboBoxTransferMode);
    CheckBoxProbeRemoteParameters = named(
        new QCheckBox(QStringLiteral("Probe remote parameters"), page), "CheckBoxProbeRemoteParameters");
    // A start value only; the constructor overwrites it from the stored values.
    CheckBoxProbeRemoteParameters->setChecked(true);
    form->addRow(CheckBoxProbeRemoteParameters);
    CheckBoxOnlySupportedParam = named(
        new QCheckBox(QStringLiteral("Use only supported parameters"), page), "CheckBoxOnlySupportedParam");
    form->addRow(CheckBoxOnlySupportedParam);
    LabelViewfinderThread =
        named(new QLabel(QStringLiteral("Viewfinder:"), page), "LabelViewfinderThread");
    ComboBoxViewfinderThread = named(new QComboBox(page), "ComboBoxViewfinderThread");
    ComboBoxViewfinderThread->addItems(
        {QStringLiteral("Podgląd bezpieczny"), QStringLiteral("Podgląd")});
    // Index 1 is the direct preview; rgViewfinderThread also starts at 1 ("Tryb 2") so the two
    // agree.
    ComboBoxViewfinderThread->setCurrentIndex(1);
    form->addRow(LabelViewfinderThread, ComboBoxViewfinderThread);

    auto* buttons = new QHBoxLayout;
    ButtonStartRemoteProcess = named(new QPushButton(QStringLiteral("&Start remote process"), page), "ButtonStartRemoteProcess");
    ButtonTakePic = named(new QPushButton(QStringLiteral("&Take a picture"), page), "ButtonTakePic");
    buttons->addWidget(ButtonStartRemoteProcess);
    buttons->addWidget(ButtonTakePic);
    form->addRow(buttons);

    LabelBatterySourceCaption =
        named(new QLabel(QStringLiteral("Battery:"), page), "LabelBatterySourceCaption");
    auto* battery = new QHBoxLayout;
    LabelBatterySource = named(new QLabel(QStringLiteral("-"), page), "LabelBatterySource");
    ProgressBarBattery = named(new QProgressBar(page), "ProgressBarBattery");
    // A level from 1 to 5 rather than a percentage, so the bar starts at the bottom and shows no
    // text.
    ProgressBarBattery->setRange(1, 5);
    ProgressBarBattery->setValue(1);
    ProgressBarBattery->setTextVisible(false);
    battery->addWidget(LabelBatterySource);
    battery->addWidget(ProgressBarBattery, 1);
    form->addRow(LabelBatterySourceCaption, battery);
    LabelPicturesLeft = named(new QLabel(QStringLiteral("Pictures left: "), page), "LabelPicturesLeft");
    form->addRow(LabelPicturesLeft);
    ProgressBar = named(new QProgressBar(page), "ProgressBar");
    // Same 0–100 range as the host's progress bar, which setProgress moves together with this one.
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    form->addRow(ProgressBar);
}

void TFormRemote::buildAboutPage()
{
    QWidget* page = TabSheetAbout;
    auto* form = new QFormLayout(page);
    LabelBodyID = named(new QLabel(QStringLiteral("Body ID:"), page), "LabelBodyID");
    LabelBodyIDValue = named(new QLabel(page), "LabelBodyIDValue");
    form->addRow(LabelBodyID, LabelBodyIDValue);
    LabelOwnerName = named(new QLabel(QStringLiteral("Owner name:"), page), "LabelOwnerName");
    EditOwnerName = named(new QLineEdit(page), "EditOwnerName");
    form->addRow(LabelOwnerName, EditOwnerName);
    CheckBoxDebug = named(new QCheckBox(QStringLiteral("Enable debug mode"), page), "CheckBoxDebug");
    form->addRow(CheckBoxDebug);
    LabelVersion = named(new QLabel(page), "LabelVersion");
    form->addRow(LabelVersion);
}

void TFormRemote::buildCameraOptions(QVBoxLayout* page)
{
    auto* row = new QHBoxLayout;
    GroupBoxCameraTime = named(new QGroupBox(QStringLiteral("Camera time"), TabSheetParameters),
                               "GroupBoxCameraTime");
    auto* clock = new QVBoxLayout(GroupBoxCameraTime);
    chkSetCameraTimeOnStart = named(new QCheckBox(QStringLiteral("Ustaw czas przy starcie programu"),
                                                  GroupBoxCameraTime),
                                    "chkSetCameraTimeOnStart");
    ButtonSetTime =
        named(new QPushButton(QStringLiteral("Set &camera time"), GroupBoxCameraTime), "ButtonSetTime");
    clock->addWidget(chkSetCameraTimeOnStart);
    clock->addWidget(ButtonSetTime);
    row->addWidget(GroupBoxCameraTime);

    rgViewfinderThread = named(new RadioGroup(QStringLiteral("Tryb podglądu"),
                                              {QStringLiteral("Tryb 1"), QStringLiteral("Tryb 2")},
                                              TabSheetParameters),
                               "rgViewfinderThread");
    rgViewfinderThread->setItemIndex(1);
    rgViewfinderThread->setToolTip(QStringLiteral("Przełącz na \"Tryb 1\" jeśli pojawiają się problemy \n"
                                                  "z podglądem domyślnym (ryb 2)."));
    row->addWidget(rgViewfinderThread);
    page->addLayout(row);
}

void TFormRemote::bindComponent()
{
    CamRemote->EOSViewfinderRefreshInterval = kViewfinderRefreshMs;
    // Each callback only forwards to a member handler; the lambdas capture this, which is why the
    // destructor cuts the component off before the window's members go.
    CamRemote->OnEvent = [this](EventCallbackType e) { CamRemoteEvent(e); };
    CamRemote->OnRemoteEvent = [this](RemoteEventCallbackType e, AdditionNotifyRemoteEventType& d) {
        CamRemoteRemoteEvent(e, d);
    };
    CamRemote->OnRemoteTakePictureEvent = [this](int32_t p) { CamRemoteRemoteTakePictureEvent(p); };
    CamRemote->OnRemoteProbeParamEvent = [this](int32_t p) { CamRemoteRemoteProbeParamEvent(p); };
    CamRemote->OnViewfinderEvent = [this](QBuffer& jpeg, ViewfinderPositionType& position) {
        CamRemoteViewfinderEvent(jpeg, position);
    };
    // Exceptions the component catches on these two paths come back as exception_ptr and end in
    // the same handler as slot errors.
    CamRemote->OnDispatchException = [this](std::exception_ptr e) { reportError(e); };
    CamRemote->OnViewfinderException = [this](std::exception_ptr e) { reportError(e); };

    // Qt must never see an exception: each click goes to the application's handler instead.
    const auto guarded = [this](auto body) { return guardedSlot(this, body); };
    connect(TimerReceivePictures, &QTimer::timeout, this, guarded([this] { TimerReceivePicturesTimer(); }));
    connect(ButtonStartRemoteProcess, &QPushButton::clicked, this,
            guarded([this] { ButtonStartRemoteProcessClick(); }));
    // The button is passed as sender; a call from the main window passes none.
    connect(ButtonTakePic, &QPushButton::clicked, this, guarded([this] { ButtonTakePicClick(ButtonTakePic); }));
    connect(ButtonSetTime, &QPushButton::clicked, this, guarded([this] { ButtonSetTimeClick(); }));
    connect(chkSetCameraTimeOnStart, &QCheckBox::clicked, this,
            guarded([this] { chkSetCameraTimeOnStartClick(); }));
    // Fires on any index change from now on, including one set by code.
    connect(rgViewfinderThread, &RadioGroup::itemIndexChanged, this,
            guarded([this] { rgViewfinderThreadClick(); }));
    // The busy flag is kept so showPageButtons can turn the page's camera buttons off while any
    // camera job runs, whatever EnableButtons last allowed.
    onCameraJobsBusy(this, [this](bool busy) {
        m_cameraJobsBusy = busy;
        showPageButtons();
    });
}

void TFormRemote::reportError(std::exception_ptr error)
{
    // Rethrowing inside runGuarded lets the application's handler treat a component error exactly
    // as one thrown in a guarded slot; the reference capture is used only during this synchronous
    // call.
    runGuarded(this, [&] { std::rethrow_exception(error); });
}

// ---- small helpers ----

void TFormRemote::WriteDebugLog(const QString& message)
{
    m_services->WriteDebugLog(message);
}

void TFormRemote::AppException(QObject* sender, const QString& message)
{
    m_services->AppException(sender, message);
}

QString TFormRemote::GetVersionText()
{
    // Qualified, because inside the class the unqualified name finds this zero-argument static
    // member, not the namespace function.
    return vimago::GetVersionText(programFileVersion());
}

RemoteRegistryValues TFormRemote::RegistryValues() const
{
    // The same snapshot serves as readValues' input at construction and as the values written by
    // m_services->end at destruction.
    RemoteRegistryValues v;
    v.pcDirectory = EditPCDirectory->text();
    v.debug = CheckBoxDebug->isChecked();
    v.transferMode = ComboBoxTransferMode->currentIndex();
    v.viewfinderThread = ComboBoxViewfinderThread->currentIndex();
    v.onlySupportedParam = CheckBoxOnlySupportedParam->isChecked();
    v.probeRemoteParameters = CheckBoxProbeRemoteParameters->isChecked();
    return v;
}

void TFormRemote::setStatus(const QString& text)
{
    StatusBar->showMessage(text);
}

void TFormRemote::setProgress(int percent)
{
    ProgressBar->setValue(percent);
    // Before SetHost gives a main window, only the window's own bar moves.
    if (m_host)
        m_host->SetProgressPosition(percent);
}

QString TFormRemote::elapsedSeconds() const
{
    // Timed with the services' log clock rather than the system clock, so a clock given in the
    // setup also governs this text.
    return secondsText(TakeRequestTime.msecsTo(m_services->log().now()));
}

void TFormRemote::setOptionControlsEnabled(bool on)
{
    // These four are switched together; EditPCDirectory and rgViewfinderThread stay as they are.
    ComboBoxTransferMode->setEnabled(on);
    CheckBoxOnlySupportedParam->setEnabled(on);
    CheckBoxProbeRemoteParameters->setEnabled(on);
    ComboBoxViewfinderThread->setEnabled(on);
}

}  // namespace vimago
