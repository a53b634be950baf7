/*
 * Builds the settings dialog's widgets in code and keeps them in step with a TUstawieniaLogic
 * object that holds every value the controls show. Operator edits either write straight into the
 * logic's SettingsControls or go through act, which calls a logic setter and then render; render
 * pushes every value back into the widgets with all their signals blocked, so the refill does not
 * re-enter the handlers. One dialog lives in a function-local QPointer. It is made on the first
 * ShowSettingsDialog through the installed factory, reused on later showings, and deleted by
 * FreeSettingsDialog or when the application is about to quit. FormClose runs the logic's store
 * step once per showing, from done, whichever way the dialog closes.
 */
#include "capture/dialogs/settingsdialog.h"

#include "camera/support/appexception.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "common/logo.h"
#include "common/radiogroup.h"
#include "platform/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QValidator>
#include <QVBoxLayout>
#include <stdexcept>
#include <vector>

namespace vimago {
namespace {

// The static is created on first use. Because it is a QPointer, it turns null by itself if the
// dialog is deleted anywhere, and ShowSettingsDialog then makes a new dialog.
QPointer<TfrmUstawienia>& dialog()
{
    static QPointer<TfrmUstawienia> d;
    return d;
}

// Used by FreeSettingsDialog and by the aboutToQuit connection. Deleting a null pointer does
// nothing, so calling this when no dialog exists is harmless.
void destroyDialog()
{
    delete dialog().data();
    dialog().clear();
}

// Empty until setSettingsDialogFactory installs a maker; while it is empty, ShowSettingsDialog
// fails with "ErrorFormOpen".
SettingsDialogFactory& factory()
{
    static SettingsDialogFactory f;
    return f;
}

// The symbol font's hands ("G" up, "E" left, "F" right) as the screen shows them here.
QString handFor(const QString& glyph)
{
    if (glyph == QLatin1String("E"))
        return QString(QChar(0x261C));
    if (glyph == QLatin1String("F"))
        return QString(QChar(0x261E));
    // Any other glyph, an empty one included, shows the upward hand.
    return QString(QChar(0x261D));
}

// Limits what the operator types without cutting a longer text the dialog shows: an edit
// that leaves the text longer than the limit and longer than before is refused, so a stored
// text survives an opening untouched and can still be shortened.
class TypedLengthLimit : public QValidator {
public:
    TypedLengthLimit(int limit, QObject* parent) : QValidator(parent), m_limit(limit) {}

    // The baseline moves only on an accepted edit. Example with a limit of 119: a stored text of
    // 150 characters is passed to shown(); deleting one character gives 149, which is not longer
    // than 150, so it is accepted and 149 becomes the baseline; typing one character back gives
    // 150, which is longer than 149, so it is refused. A 119-character text plus one character
    // gives 120, which is over 119 and over 119, so it is also refused.
    State validate(QString& input, int&) const override
    {
        if (input.size() > m_limit && input.size() > m_last.size())
            return Invalid;
        m_last = input;
        return Acceptable;
    }
    // The text the dialog itself puts in, whatever its length.
    void shown(const QString& text) const { m_last = text; }

private:
    int m_limit;
    // The last accepted or shown text, used as the "before" length. It is mutable because
    // QValidator::validate is const.
    mutable QString m_last;
};

// The validator is parented to the edit, so it is deleted together with the edit.
void limitTyping(QLineEdit* edit, int limit)
{
    edit->setValidator(new TypedLengthLimit(limit, edit));
}

void setCheck(QCheckBox* box, const CheckControl& c)
{
    box->setChecked(c.checked);
    box->setEnabled(c.enabled);
}

// Skipping an unchanged text keeps the operator's caret and undo history, which QLineEdit::setText
// would reset; render runs after every act, so this matters while typing. The validator learns the
// shown text first because setText does not validate: otherwise the next keystroke would be
// compared with a stale length, and a longer stored text could not be shortened.
void setText(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text)
        return;
    if (const auto* limit = dynamic_cast<const TypedLengthLimit*>(edit->validator()))
        limit->shown(text);
    edit->setText(text);
}

}  // namespace

// The widgets are built and named first, then the signals are wired, and render fills everything
// from the logic last; the logic is built in the initializer list, before any widget.
TfrmUstawienia::TfrmUstawienia(SettingsFieldRefs fields, SettingsHost& host,
                               RemoteSettingsAccess& remote, SettingsServices services,
                               QWidget* parent)
    : QDialog(parent, kFixedDialogFlags),
      m_logic(fields, host, remote, std::move(services))
{
    setObjectName(QStringLiteral("frmUstawienia"));
    setWindowTitle(QStringLiteral("Ustawienia do programu"));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    PageControl1 = named(new QTabWidget(this), "PageControl1");
    column->addWidget(PageControl1);
    tsUser = named(new QWidget(PageControl1), "tsUser");
    PageControl1->addTab(tsUser, QStringLiteral("Ustawienia użytkownika"));
    auto* grid = new QGridLayout(tsUser);
    grid->setSpacing(6);

    // Left column: studio data, password, devices and camera.
    auto* left = new QVBoxLayout;
    lblDaneTeleadresowe = named(
        new QLabel(QStringLiteral("Dane teleadresowe do EXIF w zdjęciu JPEG (do prawa jazdy) - "
                                  "maks. 119 znaków"),
                   tsUser),
        "lblDaneTeleadresowe");
    eDaneTeleadresowe = named(new QLineEdit(tsUser), "eDaneTeleadresowe");
    limitTyping(eDaneTeleadresowe, TUstawieniaLogic::kMaxTextLength);
    lblDaneTeleadresowe->setBuddy(eDaneTeleadresowe);
    left->addWidget(lblDaneTeleadresowe);
    left->addWidget(eDaneTeleadresowe);

    gbPassword = named(new QGroupBox(QStringLiteral("Hasło do ustawień"), tsUser), "gbPassword");
    auto* pass = new QGridLayout(gbPassword);
    lblOldPass = named(new QLabel(QStringLiteral("Stare hasło"), gbPassword), "lblOldPass");
    eOldPass = PasswordEdit(gbPassword, "eOldPass");
    lblUPass1 = named(new QLabel(QStringLiteral("Hasło"), gbPassword), "lblUPass1");
    eUPass1 = PasswordEdit(gbPassword, "eUPass1");
    lblUPass2 = named(new QLabel(QStringLiteral("Powtórz hasło"), gbPassword), "lblUPass2");
    eUPass2 = PasswordEdit(gbPassword, "eUPass2");
    btnUEdit = named(new QPushButton(QStringLiteral("Zmień hasło"), gbPassword), "btnUEdit");
    pass->addWidget(lblOldPass, 0, 0);
    pass->addWidget(eOldPass, 0, 1);
    pass->addWidget(lblUPass1, 1, 0);
    pass->addWidget(eUPass1, 1, 1);
    pass->addWidget(lblUPass2, 2, 0);
    pass->addWidget(eUPass2, 2, 1);
    pass->addWidget(btnUEdit, 3, 1);
    left->addWidget(gbPassword);

    chkZarvDevice = named(
        new QCheckBox(QStringLiteral("Program współpracuje z urządzeniem Zarv"), tsUser),
        "chkZarvDevice");
    chkLEDlight = named(new QCheckBox(QStringLiteral("LED"), tsUser), "chkLEDlight");
    chkViewControl = named(
        new QCheckBox(QStringLiteral("Włącz sterowanie jasnością podglądu"), tsUser),
        "chkViewControl");
    auto* zarv = new QHBoxLayout;
    zarv->addWidget(chkZarvDevice);
    zarv->addWidget(chkLEDlight);
    zarv->addStretch();
    left->addLayout(zarv);
    left->addWidget(chkViewControl);

    chkCanon = named(
        new QCheckBox(QStringLiteral("Włącz obsługę aparatu fotograficznego Canon"), tsUser),
        "chkCanon");
    btnCanonSetup = named(new QPushButton(QStringLiteral("Ustawienia aparatu Canon"), tsUser),
                          "btnCanonSetup");
    left->addWidget(chkCanon);
    left->addWidget(btnCanonSetup);

    gbOnline = named(new QGroupBox(QStringLiteral("Podgląd online"), tsUser), "gbOnline");
    auto* online = new QHBoxLayout(gbOnline);
    rbOnlineNone = named(new QRadioButton(QStringLiteral("Brak podglądu"), gbOnline),
                         "rbOnlineNone");
    rbOnlineCanon = named(new QRadioButton(QStringLiteral("Podgląd Canon"), gbOnline),
                          "rbOnlineCanon");
    online->addWidget(rbOnlineNone);
    online->addWidget(rbOnlineCanon);
    left->addWidget(gbOnline);

    auto* camera = new QHBoxLayout;
    gbCameraAngle = named(new QGroupBox(QStringLiteral("Ustawienie aparatu"), tsUser),
                          "gbCameraAngle");
    auto* angle = new QHBoxLayout(gbCameraAngle);
    rbUp = named(new QRadioButton(gbCameraAngle), "rbUp");
    rbLeft = named(new QRadioButton(gbCameraAngle), "rbLeft");
    rbRight = named(new QRadioButton(gbCameraAngle), "rbRight");
    lblCameraOrientation = named(new QLabel(gbCameraAngle), "lblCameraOrientation");
    // The orientation label's font is doubled so that the hand symbol reads at a glance.
    QFont symbol = lblCameraOrientation->font();
    symbol.setPointSize(symbol.pointSize() * 2);
    lblCameraOrientation->setFont(symbol);
    for (QRadioButton* b : {rbUp, rbLeft, rbRight})
        angle->addWidget(b);
    angle->addWidget(lblCameraOrientation);
    // rbRight stays in the angle arrays of the handlers and of render, so index 2 keeps its place
    // even though the operator cannot pick it.
    rbRight->hide();
    rbRight->setEnabled(false);
    camera->addWidget(gbCameraAngle);
    gbFocusMode = named(new QGroupBox(QStringLiteral("Ustawienie ostrości"), tsUser),
                        "gbFocusMode");
    auto* focus = new QVBoxLayout(gbFocusMode);
    rbFaceDetection = named(new QRadioButton(QStringLiteral("Ostrzenie automatyczne"),
                                             gbFocusMode),
                            "rbFaceDetection");
    rbManualFocus = named(new QRadioButton(QStringLiteral("Ustawienie ręczne"), gbFocusMode),
                          "rbManualFocus");
    focus->addWidget(rbFaceDetection);
    focus->addWidget(rbManualFocus);
    camera->addWidget(gbFocusMode);
    left->addLayout(camera);
    left->addStretch();
    grid->addLayout(left, 0, 0);

    // Right column: file names, folder, footer, printouts.
    auto* right = new QVBoxLayout;
    rgFileNameFormat = named(new RadioGroup(QStringLiteral("Format nazwy plików wynikowych"),
                                            TUstawieniaLogic::FileNameFormats(), tsUser),
                             "rgFileNameFormat");
    rgFileStructure = named(
        new RadioGroup(QStringLiteral("Struktura folderu z wykonanymi zdjęciami"),
                       TUstawieniaLogic::FileStructures(), tsUser),
        "rgFileStructure");
    right->addWidget(rgFileNameFormat);
    right->addWidget(rgFileStructure);

    lblFotoPath = named(new QLabel(QStringLiteral("Folder z wykonanymi zdjęciami:"), tsUser),
                        "lblFotoPath");
    eFotoPath = named(new QLineEdit(tsUser), "eFotoPath");
    eFotoPath->setReadOnly(true);
    btnFotoPath = named(new QPushButton(QStringLiteral("Wskaż folder"), tsUser), "btnFotoPath");
    btnFotoPath->setToolTip(QStringLiteral(
        "Wskaż folder, do którego będzie następował\nzapis wykonanych zdjęć. Folder musi istnieć."));
    right->addWidget(lblFotoPath);
    auto* path = new QHBoxLayout;
    path->addWidget(eFotoPath, 1);
    path->addWidget(btnFotoPath);
    right->addLayout(path);

    gbPrintoutInfo = named(new QGroupBox(QStringLiteral("Informacja na wydruku"), tsUser),
                           "gbPrintoutInfo");
    auto* footer = new QVBoxLayout(gbPrintoutInfo);
    ePrintoutInfo = named(new QLineEdit(gbPrintoutInfo), "ePrintoutInfo");
    limitTyping(ePrintoutInfo, TUstawieniaLogic::kMaxTextLength);
    chkNoPrintoutInfo = named(new QCheckBox(QStringLiteral("Bez informacji"), gbPrintoutInfo),
                              "chkNoPrintoutInfo");
    footer->addWidget(ePrintoutInfo);
    footer->addWidget(chkNoPrintoutInfo);
    right->addWidget(gbPrintoutInfo);

    rgPrintTemplateFile = named(new RadioGroup(QStringLiteral("Plik wzorca wydruków"),
                                               TUstawieniaLogic::PrintTemplateFiles(), tsUser),
                                "rgPrintTemplateFile");
    right->addWidget(rgPrintTemplateFile);
    auto* printing = new QHBoxLayout;
    btnPrinterDefault = named(new QPushButton(QStringLiteral("Ustawienia drukarki"), tsUser),
                              "btnPrinterDefault");
    btnPrintTemplates = named(new QPushButton(QStringLiteral("Edycja wzorców\nwydruków"), tsUser),
                              "btnPrintTemplates");
    btnPrintTemplates->setToolTip(QStringLiteral("Uruchom program edycji wzorców wydruków"));
    printing->addWidget(btnPrinterDefault);
    printing->addWidget(btnPrintTemplates);
    right->addLayout(printing);
    right->addStretch();
    grid->addLayout(right, 0, 1);

    // The page that is never shown: the JPEG quality.
    tsHidden = named(new QWidget(PageControl1), "tsHidden");
    PageControl1->addTab(tsHidden, QStringLiteral("Kompresja"));
    // Index 1 is tsHidden, the second tab added. It is hidden rather than left out, so jtKompresja
    // still carries the quality between render and the logic.
    PageControl1->setTabVisible(1, false);
    auto* hidden = new QVBoxLayout(tsHidden);
    lblKompresja = named(new QLabel(QStringLiteral("Wskaźnik kompresji zdjęcia"), tsHidden),
                         "lblKompresja");
    jtKompresja = named(new QSlider(Qt::Horizontal, tsHidden), "jtKompresja");
    jtKompresja->setRange(0, 100);
    jtKompresja->setValue(TUstawieniaLogic::kDesignQuality);
    hidden->addWidget(lblKompresja);
    hidden->addWidget(jtKompresja);

    // Below the pages.
    auto* bottom = new QHBoxLayout;
    imgLogo = named(new QLabel(this), "imgLogo");
    imgLogo->setPixmap(ProgramLogo());
    lblVersion = named(new QLabel(QStringLiteral("Wersja: "), this), "lblVersion");
    btnOK = named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnOK->setDefault(true);
    btnCancel = named(new QPushButton(QStringLiteral("Anuluj"), this), "btnCancel");
    // With Cancel hidden, the close box is the remaining way to reject; it also ends in done, so
    // the values are still stored.
    btnCancel->hide();
    bottom->addWidget(imgLogo);
    bottom->addWidget(lblVersion);
    bottom->addStretch();
    bottom->addWidget(btnCancel);
    bottom->addWidget(btnOK);
    column->addLayout(bottom);
    // Only btnOK stays a default button, so Enter in an edit presses OK and no other button.
    for (QPushButton* b : {btnUEdit, btnCanonSetup, btnFotoPath, btnPrinterDefault,
                           btnPrintTemplates, btnCancel})
        b->setAutoDefault(false);

    TUstawieniaLogic& l = m_logic;
    // The lambdas capture c by reference. This holds because m_logic is a member living as long as
    // the dialog and its connections. textEdited fires only for the operator's typing, not for
    // setText, so these writes skip render and leave the caret alone.
    SettingsControls& c = l.Controls();
    connect(eDaneTeleadresowe, &QLineEdit::textEdited, this,
            guardedHandler(this, [&c](const QString& t) { c.eDaneTeleadresowe = t; }));
    connect(eOldPass, &QLineEdit::textEdited, this, guardedHandler(this, [&c](const QString& t) { c.eOldPass = t; }));
    connect(eUPass1, &QLineEdit::textEdited, this, guardedHandler(this, [&c](const QString& t) { c.eUPass1 = t; }));
    connect(eUPass2, &QLineEdit::textEdited, this, guardedHandler(this, [&c](const QString& t) { c.eUPass2 = t; }));
    connect(ePrintoutInfo, &QLineEdit::textEdited, this,
            guardedHandler(this, [&c](const QString& t) { c.ePrintoutInfo = t; }));
    // Buttons and check boxes go through act because their setters may change other controls
    // (enabled state, visibility, checks), which render then shows at once. clicked, unlike
    // toggled, fires only for the operator.
    connect(btnUEdit, &QPushButton::clicked, this, guardedHandler(this, [this] { act([this] { m_logic.btnUEditClick(); }); }));
    connect(chkZarvDevice, &QCheckBox::clicked, this,
            guardedHandler(this, [this](bool on) { act([=, this] { m_logic.SetZarvDevice(on); }); }));
    connect(chkLEDlight, &QCheckBox::clicked, this,
            guardedHandler(this, [this](bool on) { act([=, this] { m_logic.SetLEDlight(on); }); }));
    connect(chkViewControl, &QCheckBox::clicked, this,
            guardedHandler(this, [this](bool on) { act([=, this] { m_logic.SetViewControl(on); }); }));
    connect(chkCanon, &QCheckBox::clicked, this,
            guardedHandler(this, [this](bool on) { act([=, this] { m_logic.SetCanon(on); }); }));
    connect(chkNoPrintoutInfo, &QCheckBox::clicked, this,
            guardedHandler(this, [this](bool on) { act([=, this] { m_logic.SetNoPrintoutInfo(on); }); }));
    connect(rbOnlineNone, &QRadioButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.SetOnlineCanon(false); }); }));
    connect(rbOnlineCanon, &QRadioButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.SetOnlineCanon(true); }); }));
    // The array index is the angle given to SetCameraAngle: 0 up, 1 left, 2 right, the same order
    // render uses.
    const QRadioButton* angles[] = {rbUp, rbLeft, rbRight};
    for (int i = 0; i < 3; ++i) {
        connect(angles[i], &QRadioButton::clicked, this,
                guardedHandler(this, [this, i] { act([=, this] { m_logic.SetCameraAngle(i); }); }));
    }
    connect(rbFaceDetection, &QRadioButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.SetFaceDetection(true); }); }));
    connect(rbManualFocus, &QRadioButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.SetFaceDetection(false); }); }));
    // A radio group's choice goes straight into c without render, so it changes no other control.
    connect(rgFileNameFormat, &RadioGroup::itemIndexChanged, this,
            guardedHandler(this, [&c](int i) { c.rgFileNameFormat = i; }));
    connect(rgFileStructure, &RadioGroup::itemIndexChanged, this,
            guardedHandler(this, [&c](int i) { c.rgFileStructure = i; }));
    connect(rgPrintTemplateFile, &RadioGroup::itemIndexChanged, this,
            guardedHandler(this, [this](int i) { act([=, this] { m_logic.SetPrintTemplateFile(i); }); }));
    // valueChanged also fires for setValue, but render blocks the slider's signals, so only the
    // operator's moves reach c.
    connect(jtKompresja, &QSlider::valueChanged, this, guardedHandler(this, [&c](int v) { c.jtKompresja = v; }));
    connect(btnFotoPath, &QPushButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.btnFotoPathClick(); }); }));
    connect(btnPrinterDefault, &QPushButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.btnPrinterDefaultClick(); }); }));
    connect(btnCanonSetup, &QPushButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.btnCanonSetupClick(); }); }));
    connect(btnPrintTemplates, &QPushButton::clicked, this,
            guardedHandler(this, [this] { act([this] { m_logic.btnPrintTemplatesClick(); }); }));
    // accept and reject both end in the overridden done, so FormClose runs whether OK or the close
    // box ends the dialog.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    render();
}

TfrmUstawienia::~TfrmUstawienia() = default;

// The change runs before render, so the controls show its result. If the change throws, render is
// not reached.
template <class F>
void TfrmUstawienia::act(F&& change)
{
    change();
    render();
}

// Every child widget's signals are blocked for the whole refill. Each QSignalBlocker restores its
// widget's previous state when the vector is destroyed at the end of the function.
void TfrmUstawienia::render()
{
    const SettingsControls& c = m_logic.Controls();
    const QList<QWidget*> widgets = findChildren<QWidget*>();
    std::vector<QSignalBlocker> blockers;
    blockers.reserve(size_t(widgets.size()));
    for (QWidget* w : widgets)
        blockers.emplace_back(w);

    setText(eDaneTeleadresowe, c.eDaneTeleadresowe);
    lblVersion->setText(c.lblVersion);
    setText(eFotoPath, c.eFotoPath);
    setText(eOldPass, c.eOldPass);
    setText(eUPass1, c.eUPass1);
    setText(eUPass2, c.eUPass2);
    eOldPass->setEnabled(c.eOldPassEnabled);
    setCheck(chkZarvDevice, c.chkZarvDevice);
    setCheck(chkLEDlight, c.chkLEDlight);
    setCheck(chkViewControl, c.chkViewControl);
    setCheck(chkCanon, c.chkCanon);
    setCheck(chkNoPrintoutInfo, c.chkNoPrintoutInfo);
    btnCanonSetup->setVisible(c.btnCanonSetupVisible);
    (c.rbOnlineCanon ? rbOnlineCanon : rbOnlineNone)->setChecked(true);
    rbOnlineCanon->setEnabled(c.rbOnlineCanonEnabled);
    QRadioButton* const angles[] = {rbUp, rbLeft, rbRight};
    // cameraAngle must be 0, 1 or 2; any other value indexes outside the three-button array.
    angles[c.cameraAngle]->setChecked(true);
    lblCameraOrientation->setText(handFor(c.lblCameraOrientation));
    // The label shows the Unicode hand, while the symbol-font letter itself is kept as the "glyph"
    // property.
    lblCameraOrientation->setProperty("glyph", c.lblCameraOrientation);
    (c.rbFaceDetection ? rbFaceDetection : rbManualFocus)->setChecked(true);
    gbFocusMode->setVisible(c.gbFocusModeVisible);
    rgFileNameFormat->setItemIndex(c.rgFileNameFormat);
    rgFileStructure->setItemIndex(c.rgFileStructure);
    setText(ePrintoutInfo, c.ePrintoutInfo);
    ePrintoutInfo->setEnabled(c.ePrintoutInfoEnabled);
    rgPrintTemplateFile->setVisible(c.rgPrintTemplateFileVisible);
    rgPrintTemplateFile->setItemIndex(c.rgPrintTemplateFile);
    jtKompresja->setValue(c.jtKompresja);
}

// The language file is applied before the logic fills the values. m_closed is cleared so that this
// showing stores again when it closes. The size is recomputed after render because render shows or
// hides parts such as btnCanonSetup and gbFocusMode, and the layout keeps the dialog at a fixed
// size.
void TfrmUstawienia::FormShow()
{
    if (const LanguageFilePtr file = OpenLanguageFile(m_logic.LanguageFile()))
        TranslateForms({this}, file);
    m_closed = false;
    m_logic.FormShow();
    render();
    adjustSize();
    CentreOnScreen(this);
}

// m_closed keeps the logic's store step from running twice if done is reached more than once in
// one showing.
void TfrmUstawienia::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_logic.FormClose();
}

void TfrmUstawienia::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// Null before the first ShowSettingsDialog and after FreeSettingsDialog.
TfrmUstawienia* frmUstawienia()
{
    return dialog().data();
}

// The wait cursor is pushed once. changeOverrideCursor swaps it for the arrow during the modal
// loop, and each exit pops it exactly once, whether the exec completes normally or a
// std::exception is caught.
bool ShowSettingsDialog(bool passwordFree)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool result = false;
    try {
        if (!dialog()) {
            // A missing factory and a factory returning null both become the same error, reported
            // as "ErrorFormOpen".
            std::unique_ptr<TfrmUstawienia> made = factory() ? factory()() : nullptr;
            if (!made)
                throw std::runtime_error("no settings dialog");
            // With the dialog as context, the connection goes away if the dialog is deleted
            // earlier, so destroyDialog does not run for a dialog that is gone.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, made.get(), destroyDialog);
            dialog() = made.release();
        }
        TfrmUstawienia* d = dialog().data();
        // Set before FormShow, so the fill sees this showing's value.
        d->Logic().SetPasswordFree(passwordFree);
        d->FormShow();
        QApplication::changeOverrideCursor(Qt::ArrowCursor);
        // True for any result other than Rejected, so an ending through the close box gives false.
        result = d->exec() != QDialog::Rejected;
    } catch (const std::exception&) {
        QApplication::restoreOverrideCursor();
        LangErrorBox(QStringLiteral("Niepowodzenie przy otwarciu formularza z ustawieniami "
                                    "użytkownika!"),
                     QStringLiteral("ErrorFormOpen"));
        return false;
    }
    QApplication::restoreOverrideCursor();
    return result;
}

// The dialog's destructor runs inside the try, so a std::exception thrown from it is reported as
// "ErrorFormFree" instead of escaping.
bool FreeSettingsDialog()
{
    try {
        destroyDialog();
        return true;
    } catch (const std::exception&) {
        LangErrorBox(QStringLiteral("Niepowodzenie przy zwalnianiu zasobów formularza z "
                                    "ustawieniami użytkownika"),
                     QStringLiteral("ErrorFormFree"));
        return false;
    }
}

// Only dialogs made afterwards use the new maker; a dialog that already exists is kept until it is
// freed.
void setSettingsDialogFactory(SettingsDialogFactory factory_)
{
    factory() = std::move(factory_);
}

}  // namespace vimago
