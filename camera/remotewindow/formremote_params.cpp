// The "&Parameters" page's shooting-parameter controls. What they decide lives in
// TShootingParams; every operation here copies the widgets into a ShootingParamControls, runs,
// and copies the result back, also when the operation fails half-way.
#include "camera/remotewindow/formremote.h"

#include "camera/support/camerajobs.h"

#include "camera/support/appexception.h"
#include "camera/remotewindow/styleshiftforms.h"
#include "common/formparts.h"
#include "platform/programfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace vimago {

namespace {

// Keeps Enter from an editable list's text: the list's own handling would pick the item that
// matches the typed text.
class EnterSelectsNothing : public QObject {
public:
    using QObject::QObject;

protected:
    // Return and Enter are eaten on KeyPress, so neither the edit nor the list sees them. On
    // ShortcutOverride the filter returns false, so the event goes on to the edit. Other events go
    // to the base filter.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                return event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The widget's own enabled flag: a control on the hidden page counts as it is set.
bool ownEnabled(const QWidget* w)
{
    // isEnabled() is also false when a parent is disabled; the WA_Disabled attribute records only
    // this widget's own setEnabled.
    return !w->testAttribute(Qt::WA_Disabled);
}

ParamControlState checkState(const QCheckBox* box)
{
    ParamControlState s;
    s.checked = box->isChecked();
    s.enabled = ownEnabled(box);
    return s;
}

// Signals are blocked so that setting the box does not emit toggled; for chkInnaLampa that would
// start a camera read or write.
void showCheck(QCheckBox* box, const ParamControlState& s)
{
    const QSignalBlocker block(box);
    box->setChecked(s.checked);
    box->setEnabled(s.enabled);
}

// The order of the page's shown lists, two to a row.
constexpr int kShownLists[] = {
    kParamImageMode, kParamTv,          kParamAv,         kParamExpComp, kParamFlash,
    kParamFlashComp, kParamSize,        kParamQuality,    kParamWhiteBalance, kParamISO,
    kParamMetering,  kParamDriveMode,   kParamAFMode,     kParamColorSpace};

}  // namespace

// What the operations need of this window and of the main window.
class TFormRemote::ParamsPort : public ShootingParamsPort {
public:
    // Holds a reference to the window. m_paramsPort owns it and TShootingParams is built on it.
    explicit ParamsPort(TFormRemote& w) : w(w) {}
    TCamRemote& Camera() override { return *w.CamRemote; }
    bool RemoteProcessStarted() const override { return w.RemoteProcessStarted; }
    bool NewerEOS() const override { return w.NewerEOS; }
    bool ViewfinderActive() const override { return w.ViewfinderActive; }
    void SetViewfinderActive(bool on) override { w.ViewfinderActive = on; }
    FlashLighting Lighting() const override
    {
        // Without a host the lighting is a default FlashLighting.
        return w.m_host ? FlashLighting{w.m_host->UseZarvDevice(), w.m_host->UseZarvLEDDevice()}
                        : FlashLighting{};
    }
    // Without a host nothing is set.
    void SetUseOtherFlash(bool on) override
    {
        if (w.m_host)
            w.m_host->SetUseOtherFlash(on);
    }
    QString ParameterFilePath() const override { return w.ParameterFileName(); }
    void WriteDebugLog(const QString& message) override { w.WriteDebugLog(message); }
    // Through the message thread: a refusal heard before a shot must not hold up the release.
    void Tell(const QString& text) override
    {
        // Without a message thread the base class's Tell answers.
        TMessageThread* thread = w.MessageThread();
        if (!thread) {
            ShootingParamsPort::Tell(text);
            return;
        }
        MessageQueueElementType box;
        box.text = text;
        box.flags = kCameraEventBoxFlags;
        // Queued for the message thread with the flags of a camera event box.
        thread->AddMessage(box);
    }

private:
    TFormRemote& w;
};

// Builds every parameter control, lays out the shown ones, adds the buttons and option boxes, then
// connects the signals. The port is made before TShootingParams because that object takes it in
// its constructor. This must run before any operation uses ParamCombos, ParamChecks or
// ShootingParams.
void TFormRemote::BuildParametersPage()
{
    m_paramsPort = std::make_unique<ParamsPort>(*this);
    ShootingParams = std::make_unique<TShootingParams>(*m_paramsPort);

    QWidget* page = ParametersPanel;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    // The controls of every parameter; those of the hidden page go onto it.
    auto* about = qobject_cast<QFormLayout*>(TabSheetAbout->layout());
    // Each parameter gets either one check box, leaving its ParamCombos and ParamLabels entries
    // empty, or a label and a list. ParamControls and ShowParamControls tell the two kinds apart
    // by the empty list entry.
    for (int p = 0; p < kShootingParamCount; ++p) {
        const ShootingParamInfo& info = shootingParamInfo(p);
        // A hidden-page control is parented to that page; without its form layout it is not laid
        // out.
        QWidget* parent = info.onAboutPage ? TabSheetAbout : page;
        if (info.kind == ParamControlKind::CheckBox) {
            auto* box = named(new QCheckBox(QString::fromUtf8(info.caption), parent), info.control);
            ParamChecks[size_t(p)] = box;
            if (info.onAboutPage && about)
                about->addRow(box);
            continue;
        }
        auto* label = named(new QLabel(QString::fromUtf8(info.caption), parent), info.labelName);
        auto* box = named(new QComboBox(parent), info.control);
        box->setMinimumWidth(150);
        // NoInsert keeps typed text out of the items, and with no completer no item text is filled
        // in while typing.
        if (info.kind == ParamControlKind::EditableList) {
            box->setEditable(true);
            box->setInsertPolicy(QComboBox::NoInsert);
            box->setCompleter(nullptr);
        }
        label->setBuddy(box);
        ParamLabels[size_t(p)] = label;
        ParamCombos[size_t(p)] = box;
        if (info.onAboutPage && about)
            about->addRow(label, box);
    }
    // Named pointers into the arrays, for code that uses the controls by name.
    ComboBoxQuality = ParamCombos[kParamQuality];
    ComboBoxQualityPic2 = ParamCombos[kParamQualityPic2];
    ComboBoxSize = ParamCombos[kParamSize];
    ComboBoxSizePic2 = ParamCombos[kParamSizePic2];
    ComboBoxFlash = ParamCombos[kParamFlash];
    ComboBoxFlashComp = ParamCombos[kParamFlashComp];
    ComboBoxImageMode = ParamCombos[kParamImageMode];
    ComboBoxDriveMode = ParamCombos[kParamDriveMode];
    ComboBoxMeteringMode = ParamCombos[kParamMetering];
    ComboBoxAFMode = ParamCombos[kParamAFMode];
    ComboBoxAFDistance = ParamCombos[kParamAFDistance];
    ComboBoxAFFocusingPoint = ParamCombos[kParamAFFocusingPoint];
    CheckBoxAFLight = ParamChecks[kParamAFLight];
    ComboBoxWhiteBalance = ParamCombos[kParamWhiteBalance];
    ComboBoxContrast = ParamCombos[kParamContrast];
    ComboBoxColorGain = ParamCombos[kParamColorGain];
    ComboBoxSharpness = ParamCombos[kParamSharpness];
    ComboBoxColorSpace = ParamCombos[kParamColorSpace];
    ComboBoxISO = ParamCombos[kParamISO];
    ComboBoxExpComp = ParamCombos[kParamExpComp];
    ComboBoxAv = ParamCombos[kParamAv];
    ComboBoxTv = ParamCombos[kParamTv];
    ComboBoxPhotoEffect = ParamCombos[kParamPhotoEffect];
    CheckBoxBeep = ParamChecks[kParamBeep];

    GroupBoxParameters = named(new QGroupBox(QStringLiteral("Parameters"), page), "GroupBoxParameters");
    auto* grid = new QGridLayout(GroupBoxParameters);
    int cell = 0;
    // Fourteen lists, two to a row: cell/2 gives the row and (cell%2)*2 the label column.
    // kParamFlashComp is cell 5, so it lands on row 2 with its label in column 2 and its list in
    // column 3. setParent moves each pair from the page into the group box.
    for (int p : kShownLists) {
        ParamLabels[size_t(p)]->setParent(GroupBoxParameters);
        ParamCombos[size_t(p)]->setParent(GroupBoxParameters);
        grid->addWidget(ParamLabels[size_t(p)], cell / 2, (cell % 2) * 2);
        grid->addWidget(ParamCombos[size_t(p)], cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    }
    // The row after the lists: (14+1)/2 = 7. An odd count would round up and leave the half-filled
    // row alone.
    const int row = (cell + 1) / 2;
    LabelWhiteBalanceKelvin = named(new QLabel(QStringLiteral("White balance kelvin:"), GroupBoxParameters),
                                    "LabelWhiteBalanceKelvin");
    EditWhiteBalanceKelvin = named(new QLineEdit(GroupBoxParameters), "EditWhiteBalanceKelvin");
    // Starts off; ShowParamControls later sets these three controls from the state each operation
    // returns.
    EditWhiteBalanceKelvin->setEnabled(false);
    LabelWhiteBalanceKelvin->setBuddy(EditWhiteBalanceKelvin);
    grid->addWidget(LabelWhiteBalanceKelvin, row, 0);
    grid->addWidget(EditWhiteBalanceKelvin, row, 1);
    ButtonWhiteBalanceShift = named(new QPushButton(QStringLiteral("Set whitebalance shift"), GroupBoxParameters),
                                    "ButtonWhiteBalanceShift");
    ButtonPictureStyle = named(new QPushButton(QStringLiteral("S&et picture style..."), GroupBoxParameters),
                               "ButtonPictureStyle");
    ButtonWhiteBalanceShift->setEnabled(false);
    ButtonPictureStyle->setEnabled(false);
    grid->addWidget(ButtonWhiteBalanceShift, row, 2);
    grid->addWidget(ButtonPictureStyle, row, 3);
    column->addWidget(GroupBoxParameters);

    auto* buttons = new QGridLayout;
    ButtonGetCamSet = named(new QPushButton(QStringLiteral("&Get camera settings"), page), "ButtonGetCamSet");
    ButtonSetCameraSettings =
        named(new QPushButton(QStringLiteral("&Set camera settings"), page), "ButtonSetCameraSettings");
    ButtonSaveParameters =
        named(new QPushButton(QStringLiteral("Save &parameters to file"), page), "ButtonSaveParameters");
    ButtonLoadParameters =
        named(new QPushButton(QStringLiteral("&Load parameters from file"), page), "ButtonLoadParameters");
    buttons->addWidget(ButtonGetCamSet, 0, 0);
    buttons->addWidget(ButtonSetCameraSettings, 0, 1);
    buttons->addWidget(ButtonSaveParameters, 1, 0);
    buttons->addWidget(ButtonLoadParameters, 1, 1);
    column->addLayout(buttons);

    // chkInnaLampa's toggle drives a camera read or write through chkInnaLampaClick.
    // chkViewControl's state travels in ParamControls.
    chkInnaLampa = named(new QCheckBox(QStringLiteral("Canon współpracuje z inną lampą"), page), "chkInnaLampa");
    chkViewControl =
        named(new QCheckBox(QStringLiteral("Włącz sterowanie jasnością podglądu"), page), "chkViewControl");
    chkInitFromFile = named(
        new QCheckBox(QStringLiteral("Przy starcie programu inicjuj aparat ustawieniami z pliku"), page),
        "chkInitFromFile");
    for (QCheckBox* box : {chkInnaLampa, chkViewControl, chkInitFromFile})
        column->addWidget(box);

    LabelWarning = named(new QLabel(QStringLiteral("UWAGA! Nie wszystkie warianty ustawień mogą być\n"
                                                   "dostępne dla twojego aparatu. Przycisk <Pokaż ustawienia>\n"
                                                   "wyświetli rzeczywiste ustawienia Canona."),
                                    page),
                         "LabelWarning");
    QFont bold = LabelWarning->font();
    bold.setBold(true);
    LabelWarning->setFont(bold);
    column->addWidget(LabelWarning);
    ButtonClose = named(new QPushButton(QStringLiteral("&Close"), page), "ButtonClose");
    column->addWidget(ButtonClose, 0, Qt::AlignRight);

    // Qt must never see an exception: what the operator's clicks raise goes to the handler.
    const auto guarded = [this](auto body) { return guardedSlot(this, body); };
    // Each slot is wrapped by guardedSlot and passes its own button as the sender.
    connect(ButtonGetCamSet, &QPushButton::clicked, this, guarded([this] { ButtonGetCamSetClick(ButtonGetCamSet); }));
    connect(ButtonSetCameraSettings, &QPushButton::clicked, this,
            guarded([this] { ButtonSetCameraSettingsClick(ButtonSetCameraSettings); }));
    connect(ButtonSaveParameters, &QPushButton::clicked, this,
            guarded([this] { ButtonSaveParametersClick(ButtonSaveParameters); }));
    connect(ButtonLoadParameters, &QPushButton::clicked, this,
            guarded([this] { ButtonLoadParametersClick(ButtonLoadParameters); }));
    connect(ButtonPictureStyle, &QPushButton::clicked, this, guarded([this] { ButtonPictureStyleClick(); }));
    connect(ButtonWhiteBalanceShift, &QPushButton::clicked, this,
            guarded([this] { ButtonWhiteBalanceShiftClick(); }));
    // No guard here: the click goes straight to QWidget::close.
    connect(ButtonClose, &QPushButton::clicked, this, &QWidget::close);
    // A change of the box by code counts as the operator's: the settings dialog relies on it.
    connect(chkInnaLampa, &QCheckBox::toggled, this, guarded([this] { chkInnaLampaClick(); }));
    // textEdited fires only for typing, not for setText, so ShowParamControls writing the kelvin
    // text does not call the handler back.
    connect(EditWhiteBalanceKelvin, &QLineEdit::textEdited, this,
            guarded([this] { EditWhiteBalanceKelvinChange(); }));
    // Only editable lists get the two handlers below.
    for (int p = 0; p < kShootingParamCount; ++p) {
        QComboBox* box = ParamCombos[size_t(p)];
        if (!box || !box->isEditable())
            continue;
        // Typed text selects no item, whatever it reads.
        connect(box->lineEdit(), &QLineEdit::textEdited, box, [box](const QString& text) {
            // The blocker keeps the index change and setEditText from emitting further signals.
            // The cursor is saved because setEditText places it at the end, which would move it
            // while the operator types in the middle of the text.
            const QSignalBlocker block(box);
            QLineEdit* edit = box->lineEdit();
            const int cursor = edit->cursorPosition();
            // Index -1 makes ParamControls report itemIndex -1, and ShowParamControls then writes
            // the typed text back instead of an item.
            box->setCurrentIndex(-1);
            box->setEditText(text);
            edit->setCursorPosition(cursor);
        });
        // Nor does Enter.
        box->lineEdit()->installEventFilter(new EnterSelectsNothing(box));
    }
    // Quality and white balance react both to an item chosen from the list and to typed text.
    const auto quality = guarded([this] { ComboBoxQualityChange(); });
    connect(ComboBoxQuality, &QComboBox::textActivated, this, quality);
    connect(ComboBoxQuality->lineEdit(), &QLineEdit::textEdited, this, quality);
    const auto whiteBalance = guarded([this] { ComboBoxWhiteBalanceChange(); });
    connect(ComboBoxWhiteBalance, &QComboBox::textActivated, this, whiteBalance);
    connect(ComboBoxWhiteBalance->lineEdit(), &QLineEdit::textEdited, this, whiteBalance);
}

// Built from the program folder and the connected model's name, so each model has its own file.
QString TFormRemote::ParameterFileName() const
{
    return RemoteParametersFilePath(programFolder(), CameraInfo.CameraModelName);
}

// A reference into ShootingParams, valid while that object lives.
CameraRemoteParamType& TFormRemote::CameraRemoteParam()
{
    return ShootingParams->values;
}

// Snapshot of the page. The item lists are copied so that ShowParamControls can tell whether they
// changed, and a parameter with no list is read from its check box. Sub-dialog values are taken
// only when those dialogs exist.
ShootingParamControls TFormRemote::ParamControls() const
{
    ShootingParamControls c;
    for (int p = 0; p < kShootingParamCount; ++p) {
        ParamControlState& s = c[p];
        if (const QComboBox* box = ParamCombos[size_t(p)]) {
            for (int i = 0; i < box->count(); ++i)
                s.items << box->itemText(i);
            s.itemIndex = box->currentIndex();
            s.text = box->currentText();
            s.enabled = ownEnabled(box);
        } else {
            s = checkState(ParamChecks[size_t(p)]);
        }
    }
    c.kelvinText = EditWhiteBalanceKelvin->text();
    c.kelvinEnabled = ownEnabled(EditWhiteBalanceKelvin);
    c.pictureStyleButtonEnabled = ownEnabled(ButtonPictureStyle);
    c.whiteBalanceShiftButtonEnabled = ownEnabled(ButtonWhiteBalanceShift);
    c.otherFlash = checkState(chkInnaLampa);
    c.viewControl = checkState(chkViewControl);
    if (FormPictureStyle)
        c.pictureStyle = FormPictureStyle->values();
    if (FormWhitebalanceShift)
        c.whiteBalanceShift = FormWhitebalanceShift->values();
    return c;
}

// Writes a snapshot back with each control's signals blocked, so no change handler runs from here.
// Item lists are rebuilt only when they differ, leaving an unchanged list untouched.
void TFormRemote::ShowParamControls(const ShootingParamControls& c)
{
    for (int p = 0; p < kShootingParamCount; ++p) {
        const ParamControlState& s = c[p];
        QComboBox* box = ParamCombos[size_t(p)];
        if (!box) {
            showCheck(ParamChecks[size_t(p)], s);
            continue;
        }
        const QSignalBlocker block(box);
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        if (items != s.items) {
            box->clear();
            box->addItems(s.items);
        }
        // setCurrentIndex(-1) empties an editable list's text, so the typed text is set after it.
        box->setCurrentIndex(s.itemIndex);
        if (box->isEditable() && s.itemIndex < 0)
            box->setEditText(s.text);
        box->setEnabled(s.enabled);
    }
    {
        const QSignalBlocker block(EditWhiteBalanceKelvin);
        // setText runs only on a change, so an unchanged value does not move the cursor of the
        // edit being typed in.
        if (EditWhiteBalanceKelvin->text() != c.kelvinText)
            EditWhiteBalanceKelvin->setText(c.kelvinText);
        EditWhiteBalanceKelvin->setEnabled(c.kelvinEnabled);
    }
    ButtonPictureStyle->setEnabled(c.pictureStyleButtonEnabled);
    ButtonWhiteBalanceShift->setEnabled(c.whiteBalanceShiftButtonEnabled);
    showCheck(chkInnaLampa, c.otherFlash);
    showCheck(chkViewControl, c.viewControl);
    // The sub-dialogs get new values only when those values differ and only if the dialogs exist.
    if (FormPictureStyle && FormPictureStyle->values() != c.pictureStyle)
        FormPictureStyle->setValues(c.pictureStyle);
    if (FormWhitebalanceShift && FormWhitebalanceShift->values() != c.whiteBalanceShift)
        FormWhitebalanceShift->setValues(c.whiteBalanceShift);
}

// Takes a snapshot, runs the operation, then writes the snapshot back. ShowAfter's destructor runs
// both on return and while an exception leaves, so the page receives c either way and the
// exception still reaches the caller.
void TFormRemote::RunOnParamControls(const std::function<void(ShootingParamControls&)>& operation)
{
    ShootingParamControls c = ParamControls();
    // What the operation did before it failed stays on the page.
    struct ShowAfter {
        TFormRemote& w;
        const ShootingParamControls& c;
        ~ShowAfter() { w.ShowParamControls(c); }
    } showAfter{*this, c};
    operation(c);
}

void TFormRemote::FillParameterCombos()
{
    // The body key is the model name and the body ID that openSession shows, joined as "model/ID".
    const QString body = CameraInfo.CameraModelName + QLatin1Char('/') + LabelBodyIDValue->text();
    RunOnParamControls([&](ShootingParamControls& c) { ShootingParams->FillParameterCombos(c, Capabilities, body); });
}

void TFormRemote::ParametersToDialog(const RemoteParametersType& params)
{
    RunOnParamControls([&](ShootingParamControls& c) { shootingparams::ParametersToDialog(c, params); });
}

// Read-only: the snapshot is not written back.
RemoteParametersType TFormRemote::DialogToParameters() const
{
    return shootingparams::DialogToParameters(ShootingParams->values, ParamControls());
}

RemoteParametersType TFormRemote::DialogToTvParameters() const
{
    return shootingparams::DialogToTvParameters(ShootingParams->values, ParamControls());
}

void TFormRemote::LogRemoteParameters(const RemoteParametersType& params)
{
    ShootingParams->LogRemoteParameters(params);
}

// The returned callback reports a failure only if the window still exists when the job ends;
// success says nothing.
TFormRemote::StartDone TFormRemote::toldToTheOperator()
{
    QPointer<TFormRemote> self(this);
    return [self](std::exception_ptr failure) {
        if (self && failure)
            self->reportError(failure);
    };
}

// end is always called, with the job's failure or nullptr.
void TFormRemote::runPageJob(std::function<void()> work, StartDone end)
{
    // The frames are fetched on the window's thread: they wait for the job, as a slow body
    // would keep them waiting in the camera library meanwhile.
    const bool framesHeld = ViewfinderActive;
    if (framesHeld)
        CamRemote->ViewfinderStopping();
    runCameraJob(this, std::move(work), [this, framesHeld, end](std::exception_ptr failure) {
        // Unless the live view was stopped meanwhile.
        if (framesHeld && ViewfinderActive)
            CamRemote->ViewfinderStarted();
        end(failure);
    });
}

void TFormRemote::ButtonGetCamSetClick(QObject*)
{
    ReadCameraSettings(toldToTheOperator());
}

// An optional clock is set in the camera in the same job, before the read.
void TFormRemote::ReadSettingsAtConnect(std::optional<QDateTime> clock, StartDone done)
{
    readIntoPage(
        [clock](TCamRemote& cam) {
            if (clock)
                cam.SetTimeInCamera(*clock);
        },
        std::move(done));
}

// before runs first in the job, then the camera's parameters are read. The page shows them only
// when both the job and before succeeded.
void TFormRemote::readIntoPage(std::function<void(TCamRemote&)> before, StartDone done)
{
    TCamRemote* cam = CamRemote;
    auto read = std::make_shared<RemoteParametersType>();
    runPageJob(
        [cam, before, read] {
            before(*cam);
            cam->GetRemoteParameters(*read);
        },
        [this, read, done](std::exception_ptr failure) {
            if (!failure) {
                try {
                    RunOnParamControls([&](ShootingParamControls& c) { ShootingParams->ShowCameraSettings(c, *read); });
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            done(failure);
        });
}

void TFormRemote::ButtonSetCameraSettingsClick(QObject*)
{
    WriteCameraSettings(toldToTheOperator());
}

// Only one write runs at a time, and the page is read into wanted only when this write starts.
void TFormRemote::WriteCameraSettings(StartDone done)
{
    // The page's values as they are then, after the write on its way: it would otherwise write
    // the values of before over them.
    if (m_settingsWriting) {
        // Tried again after the running camera jobs end; this repeats until m_settingsWriting is
        // false. guardedSlot keeps an exception from leaving the deferred call.
        afterCameraJobs(this, guardedSlot(this, [this, done] { WriteCameraSettings(done); }));
        return;
    }
    // Without a remote process nothing is written and done gets nullptr.
    if (!RemoteProcessStarted) {
        done(nullptr);
        return;
    }
    // The writes (a busy body asked again for seconds), and with the live view on its stop and
    // new start around them (the camera takes no settings while it streams; the body turns its
    // mirror), then the read of what the body accepted: a camera job. A failed write leaves
    // the live view stopped.
    RemoteParametersType wanted{};
    // Read now on this thread; the job only gets the copy.
    RunOnParamControls([&](ShootingParamControls& c) { wanted = ShootingParams->ParametersToWrite(c, false); });
    const bool liveView = ViewfinderActive;
    // Marked inactive before runPageJob reads the flag, so runPageJob neither stops nor restarts
    // the frames; the job itself ends and begins the viewfinder.
    if (liveView) {
        CamRemote->ViewfinderStopping();
        ViewfinderActive = false;
    }
    TCamRemote* cam = CamRemote;
    // Set before the job and cleared first in its end step, whatever the outcome.
    m_settingsWriting = true;
    // Filled step by step in the job. If the job fails before kept is set, kept has no value and
    // the refusals are not shown.
    auto refused = std::make_shared<std::optional<RemoteParametersType>>();
    auto kept = std::make_shared<std::optional<RemoteParametersType>>();
    auto accepted = std::make_shared<RemoteParametersType>();
    runPageJob(
        [cam, wanted, liveView, refused, kept, accepted] {
            if (liveView)
                cam->EndViewfinder();
            *refused = cam->SetRemoteParameters(wanted);
            // What the body kept of a value it refused, for the list that asked for it.
            RemoteParametersType body{};
            // The body is read only if a refused value concerns a list; otherwise kept holds a
            // value-initialized set.
            if (TShootingParams::RefusedInLists(**refused))
                cam->GetRemoteParameters(body);
            *kept = body;
            if (liveView)
                cam->BeginViewfinder();
            cam->GetRemoteParameters(*accepted);
        },
        [this, liveView, refused, kept, accepted, done](std::exception_ptr failure) {
            m_settingsWriting = false;
            try {
                // Runs before the failure is rethrown, so the refusals the body answered are shown
                // even when a later step failed.
                if (kept->has_value())
                    RunOnParamControls([&](ShootingParamControls& c) {
                        ShootingParams->WriteAnswered(c, **refused, **kept);
                    });
                if (failure)
                    std::rethrow_exception(failure);
                // The frames are marked running again only on success.
                if (liveView) {
                    CamRemote->ViewfinderStarted();
                    ViewfinderActive = true;
                }
                // Show what the camera accepted.
                RunOnParamControls([&](ShootingParamControls& c) { ShootingParams->ShowCameraSettings(c, *accepted); });
            } catch (...) {
                done(std::current_exception());
                return;
            }
            done(nullptr);
        });
}

// The page is written to the camera first. Only then does the camera save its parameters to the
// file, in a page job whose end is done.
void TFormRemote::SaveParameterFile(StartDone done)
{
    WriteCameraSettings([this, done](std::exception_ptr failure) {
        if (failure) {
            done(failure);
            return;
        }
        TCamRemote* cam = CamRemote;
        const QString path = ParameterFileName();
        runPageJob([cam, path] { cam->SaveParametersToFile(path); }, done);
    });
}

// With a file, the camera loads it, the page shows the camera's values and they are written back.
// Without one, the camera is read, then saved (which writes and saves), then the new file is
// loaded. Any failure goes to done and stops the chain.
void TFormRemote::LoadParameterFile(StartDone done)
{
    const QString path = ParameterFileName();
    // The file's values go to the camera, which keeps its shooting mode; the page shows what
    // it took and is written again.
    const auto load = [this, path, done] {
        readIntoPage([path](TCamRemote& cam) { cam.LoadParametersFromFile(path); },
                     [this, done](std::exception_ptr failure) {
                         if (failure) {
                             done(failure);
                             return;
                         }
                         WriteCameraSettings(done);
                     });
    };
    // Checked once, when the call is made.
    if (QFileInfo::exists(path)) {
        load();
        return;
    }
    // Made first from what the camera has.
    ReadCameraSettings([this, done, load](std::exception_ptr failure) {
        if (failure) {
            done(failure);
            return;
        }
        SaveParameterFile([done, load](std::exception_ptr failure) {
            if (failure) {
                done(failure);
                return;
            }
            load();
        });
    });
}

void TFormRemote::ButtonLoadParametersClick(QObject*)
{
    LoadParameterFile(toldToTheOperator());
}

void TFormRemote::ButtonSaveParametersClick(QObject*)
{
    SaveParameterFile(toldToTheOperator());
}

// Synchronous: no camera job is run here.
void TFormRemote::SetRemoteParameters(bool TvOnly)
{
    RunOnParamControls([&](ShootingParamControls& c) { ShootingParams->SetRemoteParameters(c, TvOnly); });
}

// OtherFlashSet decides from the page whether the camera is written or read, and on success
// OtherFlashAnswered finishes on the page. If OtherFlashSet throws, the exception leaves here
// after the page is shown again, and no camera job starts.
void TFormRemote::chkInnaLampaClick()
{
    // The page's part now; the camera's after what runs, in its camera job.
    auto step = TShootingParams::OtherFlashStep::ReadPage;
    RunOnParamControls([&](ShootingParamControls& c) { step = ShootingParams->OtherFlashSet(c); });
    // Failures go to the operator report; OtherFlashAnswered runs only after a successful job.
    const StartDone answered = [this, step, told = toldToTheOperator()](std::exception_ptr failure) {
        if (failure) {
            told(failure);
            return;
        }
        RunOnParamControls([&](ShootingParamControls& c) { ShootingParams->OtherFlashAnswered(c, step); });
    };
    if (step == TShootingParams::OtherFlashStep::WritePage)
        WriteCameraSettings(answered);
    else
        ReadCameraSettings(answered);
}

void TFormRemote::ComboBoxQualityChange()
{
    RunOnParamControls([](ShootingParamControls& c) { shootingparams::ComboBoxQualityChange(c); });
}

void TFormRemote::ComboBoxWhiteBalanceChange()
{
    RunOnParamControls([](ShootingParamControls& c) { shootingparams::ComboBoxWhiteBalanceChange(c); });
}

// Gets a snapshot only and is not run through RunOnParamControls, so nothing it changes is shown
// on the page.
void TFormRemote::EditWhiteBalanceKelvinChange()
{
    shootingparams::EditWhiteBalanceKelvinChange(ParamControls());
}

void TFormRemote::ButtonPictureStyleClick()
{
    // Shown without waiting; nothing happens when the dialog was not made.
    if (FormPictureStyle)
        FormPictureStyle->show();
}

void TFormRemote::ButtonWhiteBalanceShiftClick()
{
    // exec returns only when the dialog closes; nothing happens when the dialog was not made.
    if (FormWhitebalanceShift)
        FormWhitebalanceShift->exec();
}

}  // namespace vimago
