/*
 * Builds the designer's main window from Qt widgets and passes every user action to the
 * TDesignerSession it owns. The window also serves as the session's DesignerView: the session
 * calls back into controlChanged, bandsArranged, the list methods and the others to redraw what
 * changed. Edits flow one way, from control signals into the session's Edit* methods, and each is
 * committed when focus leaves the control or before any action runs. An application-wide event
 * filter watches focus-out and the arrow, Return and Enter keys. RunDesigner drives the start:
 * guard check, window build, FormShow, then the event loop.
 */
#include "designer/drukmain.h"

#include "common/background.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "common/widgetmessages.h"
#include "designer/designerstart.h"
#include "designer/designertexts.h"
#include "designer/scrollband.h"
#include "platform/messages.h"
#include "printout/reportpreview.h"
#include "printout/reportprinter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vimago {

namespace {

constexpr TColor rgb(int r, int g, int b)
{
    // Packs the channels with red in the low byte and blue in the high byte; rgb(0, 0, 128) gives
    // 0x800000.
    return TColor(r) | TColor(g) << 8 | TColor(b) << 16;
}

QString text(Edition edition, int id)
{
    return designerText(edition, id);
}

}  // namespace

// The actions are created before the panels because buildTopPanel and buildBottomPanel look them
// up by object name with findChild.
TfrmMainDruk::TfrmMainDruk(Edition edition, QWidget* parent)
    : QMainWindow(parent), m_edition(edition), m_session(edition, this), m_operations(m_session)
{
    setObjectName(QStringLiteral("frmMainDruk"));
    for (const char* name : {"actnZapiszDoPliku", "actnNowySzablon", "actnImportujSzablon",
                             "actnUsunSzablon", "actnTestujWydruk", "actnPlikGraficzny",
                             "actnZamknij", "actnRefresh", "actnUstawienia"})
        addAction(name);

    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopPanel());
    auto* middle = new QHBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(buildPropertyPanel());
    m_preview = new TReportPreview(central);
    m_preview->setObjectName(QStringLiteral("frPreview1"));
    middle->addWidget(m_preview, 1);
    layout->addLayout(middle, 1);
    layout->addWidget(buildBottomPanel());
    setCentralWidget(central);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("sbStatus"));
    status->setSizeGripEnabled(false);
    m_status0 = new QLabel(status);
    m_status0->setObjectName(QStringLiteral("sbStatusPanel0"));
    m_status0->setFixedWidth(100);
    m_status1 = new QLabel(status);
    m_status1->setObjectName(QStringLiteral("sbStatusPanel1"));
    m_status1->setMinimumWidth(300);
    status->addWidget(m_status0);
    status->addWidget(m_status1, 1);
    setStatusBar(status);

    // The report draws into this preview. The destructor detaches it again, before the widget tree
    // is torn down.
    m_session.report().Preview = m_preview;
    resize(814, 615);
    // The filter is installed on the application, not on the window, so key presses and focus
    // changes of every widget reach eventFilter.
    qApp->installEventFilter(this);
    // Before Start runs, nothing is loaded, so every editing action starts disabled.
    updateActions();
}

TfrmMainDruk::~TfrmMainDruk()
{
    qApp->removeEventFilter(this);
    // The preview is a child widget that lives until QMainWindow's destructor runs, so the
    // session's report is detached from it first.
    m_preview->DetachReport(&m_session.report());
}

QAction* TfrmMainDruk::addAction(const char* name)
{
    auto* action = new QAction(this);
    action->setObjectName(QString::fromLatin1(name));
    const std::string_view n(name);
    // Each handler commits the pending edit before acting. Otherwise a value typed into a control
    // that has not yet lost focus would be skipped. "actnUstawienia" matches no branch and gets no
    // handler.
    if (n == "actnZapiszDoPliku") {
        connect(action, &QAction::triggered, this, [this] { runAction(&TemplateOperations::Save); });
    } else if (n == "actnNowySzablon") {
        connect(action, &QAction::triggered, this, [this] { runAction(&TemplateOperations::NewTemplate); });
    } else if (n == "actnImportujSzablon") {
        connect(action, &QAction::triggered, this, [this] { runAction(&TemplateOperations::Import); });
    } else if (n == "actnUsunSzablon") {
        connect(action, &QAction::triggered, this, [this] { runAction(&TemplateOperations::Delete); });
    } else if (n == "actnTestujWydruk") {
        connect(action, &QAction::triggered, this, [this] { runAction(&TemplateOperations::TestPrint); });
    } else if (n == "actnPlikGraficzny") {
        connect(action, &QAction::triggered, this,
                [this] { runAction(&TemplateOperations::TestGraphicFile); });
    } else if (n == "actnZamknij") {
        connect(action, &QAction::triggered, this, [this] {
            // Closing runs through close(), so closeEvent follows and commits again before the
            // window actually closes.
            m_session.CommitEditedValue();
            if (m_session.EndProgram()) close();
        });
    } else if (n == "actnRefresh") {
        connect(action, &QAction::triggered, this, [this] {
            m_session.CommitEditedValue();
            m_session.Refresh();
        });
    }
    QMainWindow::addAction(action);
    return action;
}

void TfrmMainDruk::runAction(bool (TemplateOperations::*operation)())
{
    // The last edit is stored first: the buttons take no focus, so no control is left.
    m_session.CommitEditedValue();
    // Operations on a file that could not be read are ignored here even if an action is still
    // triggered, for example by a key shortcut.
    if (!m_session.DocumentLoaded()) return;
    (m_operations.*operation)();
    // An operation can add, delete or switch templates, so the enabled state is worked out again.
    updateActions();
}

void TfrmMainDruk::updateActions()
{
    // A file that could not be read offers nothing to edit, save or print.
    const bool loaded = m_session.DocumentLoaded();
    for (const char* name : {"actnZapiszDoPliku", "actnNowySzablon", "actnImportujSzablon",
                             "actnUsunSzablon", "actnTestujWydruk", "actnPlikGraficzny",
                             "actnRefresh"})
        findChild<QAction*>(QString::fromLatin1(name))->setEnabled(loaded);
    findChild<QWidget*>(QStringLiteral("btnSaveChanges"))->setEnabled(loaded);
    // A null pugi node converts to false, so the properties panel is disabled while no printout is
    // current.
    m_scroll->setEnabled(loaded && m_session.CurrentPrintout());
}

QWidget* TfrmMainDruk::buildTopPanel()
{
    const DesignerLayout sizes = DesignerLayoutOf(m_edition);
    auto* top = new TBackground(this);
    top->setObjectName(QStringLiteral("bgTop"));
    top->setFixedHeight(81);
    top->setLineGradient(rgb(224, 121, 86), rgb(0, 0, 128), rgb(225, 225, 225),
                         rgb(148, 198, 252), rgb(148, 198, 252), 4, diVertical, 3);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(4, 3, 6, 3);
    row->setSpacing(8);

    auto* column = new QWidget(top);
    column->setObjectName(QStringLiteral("CategoryButtons1"));
    column->setFixedWidth(sizes.actionColumnWidth);
    auto* grid = new QGridLayout(column);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    const char* const first[] = {"actnZapiszDoPliku", "actnNowySzablon", "actnImportujSzablon",
                                 "actnUsunSzablon"};
    const char* const second[] = {"actnTestujWydruk", "actnPlikGraficzny"};
    int index = 0;
    auto place = [&](const char* name, int gridRow, int gridColumn) {
        auto* b = new QToolButton(column);
        // Strips the four-letter "actn" prefix: "actnZapiszDoPliku" becomes "btnZapiszDoPliku",
        // the name LocalizeCaptions and fitCaptions look for.
        b->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name + 4));
        b->setDefaultAction(findChild<QAction*>(QString::fromLatin1(name)));
        b->setFixedSize(sizes.actionButtonWidth, 22);
        // No focus is taken, so the control being edited keeps focus until runAction commits it.
        b->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(b, gridRow, gridColumn);
        ++index;
    };
    // The first four fill a 2x2 grid: i = 3 gives row 1, column 1. The separator takes row 2, and
    // the test pair takes row 3.
    for (int i = 0; i < 4; ++i) place(first[i], i / 2, i % 2);
    auto* gap = new QFrame(column);
    gap->setFrameShape(QFrame::HLine);
    grid->addWidget(gap, 2, 0, 1, 2);
    for (int i = 0; i < 2; ++i) place(second[i], 3, i);
    row->addWidget(column);

    auto* save = new QPushButton(QStringLiteral("Zapisz zmiany"), top);
    save->setObjectName(QStringLiteral("btnSaveChanges"));
    save->setFixedSize(sizes.saveButtonWidth, 40);
    QFont font = save->font();
    font.setBold(sizes.saveButtonBold);
    save->setFont(font);
    connect(save, &QPushButton::clicked, this,
            [this] { findChild<QAction*>(QStringLiteral("actnZapiszDoPliku"))->trigger(); });
    row->addWidget(save);

    auto* lists = new QVBoxLayout;
    lists->setSpacing(2);
    m_fileLabel = new QLabel(top);
    m_fileLabel->setObjectName(QStringLiteral("lblTemplateXMLFile"));
    m_fileLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont boldFont = m_fileLabel->font();
    boldFont.setBold(true);
    m_fileLabel->setFont(boldFont);
    lists->addWidget(m_fileLabel);
    auto* available = new QLabel(top);
    available->setObjectName(QStringLiteral("lblAvailTemplates"));
    lists->addWidget(available);
    m_list = new QComboBox(top);
    m_list->setObjectName(QStringLiteral("cbPrintouts"));
    m_list->setMaxVisibleItems(16);
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_list->setMinimumContentsLength(20);
    // The edit is committed first, so it lands in the template being left rather than the one
    // being chosen.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_session.CommitEditedValue();
        m_session.SelectTemplate(i);
        updateActions();
    });
    lists->addWidget(m_list);
    row->addLayout(lists, 1);

    auto* end = new QToolButton(top);
    end->setObjectName(QStringLiteral("btnZamknij"));
    end->setDefaultAction(findChild<QAction*>(QStringLiteral("actnZamknij")));
    end->setToolButtonStyle(Qt::ToolButtonTextOnly);
    end->setFocusPolicy(Qt::NoFocus);
    end->setMinimumHeight(40);
    row->addWidget(end);

    // The settings action stands in a hidden group and does nothing.
    auto* hidden = new QToolButton(top);
    hidden->setObjectName(QStringLiteral("btnUstawienia"));
    hidden->setDefaultAction(findChild<QAction*>(QStringLiteral("actnUstawienia")));
    hidden->hide();
    return top;
}

QWidget* TfrmMainDruk::propertyControl(const QString& property, QWidget* band)
{
    // Control names are "e" plus the property, for example "ePrintDPI". The panel must know each
    // of them, because `model` is dereferenced without a check.
    const QString name = QStringLiteral("e") + property;
    const PanelControl* model = m_session.panel().control(name);
    QWidget* w = nullptr;
    switch (model->kind) {
    case PanelControlKind::Text:
    case PanelControlKind::ReadOnlyText: {
        auto* edit = new QLineEdit(band);
        edit->setReadOnly(model->kind == PanelControlKind::ReadOnlyText);
        // The template name is free text. Every other editable text field is a length in
        // millimetres.
        if (property != QLatin1String("PrintName") && model->kind == PanelControlKind::Text) {
            // Millimetres with either decimal separator.
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[0-9]{0,6}([.,][0-9]{0,4})?")), edit));
        }
        w = edit;
        break;
    }
    case PanelControlKind::List:
        w = new QComboBox(band);
        break;
    case PanelControlKind::Spin: {
        auto* spin = new QSpinBox(band);
        // The spin range comes from the panel's model, so the model sets the upper bound.
        spin->setRange(0, model->maximum);
        w = spin;
        break;
    }
    }
    w->setObjectName(name);
    w->setMinimumWidth(90);
    bindControl(w);
    return w;
}

void TfrmMainDruk::bindControl(QWidget* control)
{
    const QString name = control->objectName();
    // Registering the control by name lets controlChanged find it and lets eventFilter tell it
    // apart from other widgets.
    m_controls[name] = control;
    control->installEventFilter(this);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // textEdited fires only for typing by the operator, never for setText, so values written
        // back by controlChanged do not come back as edits.
        connect(edit, &QLineEdit::textEdited, this,
                [this, name](const QString& t) { m_session.EditText(name, t); });
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        if (name == QLatin1String("elPrintDPI")) {
            // Each choice counts, the entry already shown too: the number typed since then
            // gives way to it.
            connect(list, &QComboBox::activated, this, [this, name](int i) {
                m_session.EditSelection(name, i);
                m_controls["ePrintDPI"]->setFocus();
            });
        } else {
            connect(list, &QComboBox::currentIndexChanged, this,
                    [this, name](int i) { m_session.EditSelection(name, i); });
        }
    } else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        // Spin values reach the session only when they change, so moving through the range sends
        // each step.
        connect(spin, &QSpinBox::valueChanged, this,
                [this, name](int v) { m_session.EditSpin(name, v); });
    }
}

QWidget* TfrmMainDruk::buildPropertyPanel()
{
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("scrlProperties"));
    m_scroll->setFixedWidth(329);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget(m_scroll);
    inner->setObjectName(QStringLiteral("pnlProperties"));
    m_bandLayout = new QVBoxLayout(inner);
    m_bandLayout->setContentsMargins(2, 2, 2, 2);
    m_bandLayout->setSpacing(2);

    // The band order here is only the initial one; bandsArranged reorders and hides bands for the
    // chosen destination.
    const std::pair<const char*, QStringList> bands[] = {
        {"smbHeader", {"PrintName", "PrintDest"}},
        {"smbPrintDPI", {"PrintDPI"}},
        {"smbJpegPhoto", {"PhotoHeightPix", "PhotoWidthPix", "PhotoBackgrFrom", "PhotoBackgrTo"}},
        {"smbPrintout", {"PhotoHeight", "PhotoWidth", "Height", "Width", "Margin", "PhotoCols",
                         "PhotoRows", "PhotoXGap", "PhotoYGap", "PhotoFrames", "PhotoMarkers"}},
        {"smbCommon", {"PhotoRotation", "PhotoPattern"}},
    };
    for (const auto& [bandName, properties] : bands) {
        const QString band = QString::fromLatin1(bandName);
        auto* b = new TScrollBand(band, BandCaption(m_edition, band), inner);
        m_bands[band] = b;
        for (const QString& p : properties) {
            auto* label = new QLabel(b->body());
            label->setObjectName(QStringLiteral("lbl") + p);
            // Labels are registered too, so controlChanged can set their text from the panel.
            m_controls[label->objectName()] = label;
            QList<QWidget*> controls;
            if (p == QLatin1String("PhotoBackgrFrom") || p == QLatin1String("PhotoBackgrTo")) {
                auto* fromTo = new QLabel(b->body());
                // These small labels get their From/To texts from DesignerCaptions and not from
                // the panel.
                fromTo->setObjectName(p == QLatin1String("PhotoBackgrFrom") ? QStringLiteral("lblBackFrom")
                                                                           : QStringLiteral("lblBackTo"));
                controls << fromTo;
            }
            controls << propertyControl(p, b->body());
            if (p == QLatin1String("PrintDPI")) {
                // Only the preset list's button shows beside the spin edit; Tab passes it by.
                auto* presets = new QComboBox(b->body());
                presets->setObjectName(QStringLiteral("elPrintDPI"));
                presets->setFixedWidth(20);
                presets->setFocusPolicy(Qt::ClickFocus);
                bindControl(presets);
                controls << presets;
            } else if (p == QLatin1String("PhotoPattern")) {
                auto* browse = new QToolButton(b->body());
                browse->setObjectName(QStringLiteral("btnPhotoPattern"));
                browse->setText(QStringLiteral("..."));
                connect(browse, &QToolButton::clicked, this, [this] {
                    // The pending edit is committed before the dialog opens. The pattern field
                    // then gets focus back, so its next focus-out commits again.
                    m_session.CommitEditedValue();
                    m_session.BrowseContour();
                    m_controls["ePhotoPattern"]->setFocus();
                });
                controls << browse;
            }
            b->addRow(label, controls);
        }
        m_bandLayout->addWidget(b);
    }

    // The contour band has no property controls, only the preview image that contourChanged fills.
    const QString contourBand = QStringLiteral("JvScrollMaxBand1");
    auto* contour = new TScrollBand(contourBand, BandCaption(m_edition, contourBand), inner);
    m_bands[contourBand] = contour;
    auto* caption = new QLabel(contour->body());
    caption->setObjectName(QStringLiteral("lblCounturPreview"));
    m_contourImage = new QLabel(contour->body());
    m_contourImage->setObjectName(QStringLiteral("imgSzablon"));
    m_contourImage->setFixedSize(185, 185);
    m_contourImage->setAlignment(Qt::AlignCenter);
    contour->addRow(caption, {m_contourImage});
    m_bandLayout->addWidget(contour);
    // The stretch stays last: bandsArranged inserts bands from position 0 and never moves it.
    m_bandLayout->addStretch(1);
    m_scroll->setWidget(inner);
    return m_scroll;
}

QWidget* TfrmMainDruk::buildBottomPanel()
{
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(4, 2, 4, 2);
    auto* refresh = new QToolButton(bottom);
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    refresh->setDefaultAction(findChild<QAction*>(QStringLiteral("actnRefresh")));
    refresh->setFocusPolicy(Qt::NoFocus);
    refresh->setMinimumWidth(100);
    row->addWidget(refresh);
    m_autoRefresh = new QCheckBox(bottom);
    m_autoRefresh->setObjectName(QStringLiteral("chkRefresAuto"));
    // Checked to match the session's auto-refresh default, which is on.
    m_autoRefresh->setChecked(true);
    connect(m_autoRefresh, &QCheckBox::toggled, this,
            [this](bool on) { m_session.SetAutoRefresh(on); });
    row->addWidget(m_autoRefresh);
    m_noWarnings = new QCheckBox(bottom);
    m_noWarnings->setObjectName(QStringLiteral("chkNoErrosWarn"));
    connect(m_noWarnings, &QCheckBox::toggled, this,
            [this](bool on) { m_session.SetShowWarnings(!on); });
    row->addWidget(m_noWarnings);
    row->addStretch(1);
    return bottom;
}

void TfrmMainDruk::LocalizeCaptions()
{
    for (const CaptionText& c : DesignerCaptions(m_edition)) {
        // The window matches its own object name; every other entry is looked up among its
        // children and skipped when absent.
        QObject* o = c.object == objectName() ? this : findChild<QObject*>(c.object);
        if (o) SetTextProperty(o, QStringLiteral("Caption"), c.text);
    }
    // The sizes are fitted after the texts are set, because the new captions change the size
    // hints.
    fitCaptions();
}

// The edition's design sizes, or what its captions need in the desktop's font.
void TfrmMainDruk::fitCaptions()
{
    const DesignerLayout sizes = DesignerLayoutOf(m_edition);
    auto* column = findChild<QWidget*>(QStringLiteral("CategoryButtons1"));
    const QList<QToolButton*> actions = column->findChildren<QToolButton*>();
    int width = sizes.actionButtonWidth;
    // The widest caption sets a common width, never less than the edition's design width.
    for (const QToolButton* b : actions) width = std::max(width, b->sizeHint().width());
    for (QToolButton* b : actions) b->setFixedWidth(width);
    const auto* grid = static_cast<const QGridLayout*>(column->layout());
    const QMargins margins = grid->contentsMargins();
    // For two buttons at 120 pixels: 2 + 2×120 + 4 + 2 = 248, which exceeds 234, so the column
    // becomes 248 wide.
    column->setFixedWidth(std::max(sizes.actionColumnWidth, margins.left() + 2 * width +
                                                                grid->horizontalSpacing() +
                                                                margins.right()));
    auto* save = findChild<QPushButton*>(QStringLiteral("btnSaveChanges"));
    save->setFixedWidth(std::max(sizes.saveButtonWidth, save->sizeHint().width()));
}

bool TfrmMainDruk::FormShow(const QString& executable)
{
    // The captions are set first, so any message or view callback during Start already shows the
    // edition's texts.
    LocalizeCaptions();
    const TDesignerSession::StartResult result = m_session.Start(executable);
    m_fileLabel->setText(m_session.PrintoutsFileName());
    updateActions();
    // Only a file newer than the program closes the window. An unreadable file leaves it open with
    // the actions disabled by updateActions.
    return result != TDesignerSession::StartResult::NewerFile;
}

void TfrmMainDruk::closeEvent(QCloseEvent* event)
{
    m_session.CommitEditedValue();
    if (m_session.ConfirmClose())
        event->accept();
    else
        event->ignore();
}

bool TfrmMainDruk::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        // A popup of a list takes the focus for a moment; that is no leaving of the control.
        auto* focus = static_cast<QFocusEvent*>(event);
        // Both the name and the identity must match: another widget with the same object name does
        // not trigger a commit.
        if (focus->reason() != Qt::PopupFocusReason && m_controls.count(watched->objectName()) &&
            m_controls[watched->objectName()] == watched)
            m_session.CommitEditedValue();
    } else if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Only focused widgets inside this window are steered, and only while no operation is
        // running. Other windows and dialogs keep their own keys.
        if (widget && widget->hasFocus() && isAncestorOf(widget) && !m_busy) {
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            // Left and Right move between controls and are consumed, so they do not move the caret
            // within a text field.
            case Qt::Key_Right:
                focusNextPrevChild(true);
                return true;
            case Qt::Key_Left:
                focusNextPrevChild(false);
                return true;
            default:
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMainDruk::controlChanged(const QString& name)
{
    const auto it = m_controls.find(name);
    if (it == m_controls.end()) return;
    QWidget* w = it->second;
    // Blocking the widget's signals stops setText, setCurrentIndex and setValue from reporting the
    // refreshed value back to the session as an edit.
    const QSignalBlocker block(w);
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(m_session.panel().label(name));
        return;
    }
    const PanelControl* c = m_session.panel().control(name);
    if (!c) return;
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(c->text);
        edit->setCursorPosition(0);
    } else if (auto* list = qobject_cast<QComboBox*>(w)) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) shown << list->itemText(i);
        // The entries are rebuilt only when they differ. Clearing the list unnecessarily would
        // reset its index and reload the popup each time.
        if (shown != c->entries) {
            list->clear();
            list->addItems(c->entries);
        }
        // A selection of -1 leaves no item current, and the free value then shows as the tooltip.
        list->setCurrentIndex(c->selected);
        // A value outside the choices is shown as the tooltip: it is kept, not lost.
        list->setToolTip(c->selected < 0 ? c->text : QString());
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        spin->setValue(c->value);
    }
}

void TfrmMainDruk::bandsArranged()
{
    const QStringList shown = m_session.ShownBands();
    for (auto& [name, band] : m_bands) {
        // Every band leaves the layout first. The shown ones are then inserted at 0, 1, ... in the
        // session's order; the others stay out, collapsed and hidden.
        m_bandLayout->removeWidget(band);
        if (!shown.contains(name)) {
            band->setExpanded(false);
            band->hide();
        }
    }
    int position = 0;
    for (const QString& name : shown) {
        // at() requires that every band name the session reports was created in
        // buildPropertyPanel.
        TScrollBand* band = m_bands.at(name);
        m_bandLayout->insertWidget(position++, band);
        band->setExpanded(true);
        band->show();
    }
    // After the bands are rearranged, the panel scrolls back to the top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void TfrmMainDruk::listReset()
{
    // Blocked so that filling the list does not reach SelectTemplate through currentIndexChanged.
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_list->addItems(m_session.templates().EntryNames());
}

void TfrmMainDruk::listEntryAppended(int index)
{
    const QSignalBlocker block(m_list);
    m_list->insertItem(index, m_session.templates().EntryName(index));
}

void TfrmMainDruk::listEntryRemoved(int index)
{
    const QSignalBlocker block(m_list);
    m_list->removeItem(index);
    // Removing an item can move Qt's current index, so it is set again to the entry the session
    // has selected.
    m_list->setCurrentIndex(m_session.selectedEntry());
}

void TfrmMainDruk::listEntryRenamed(int index)
{
    // No blocker is needed: renaming an item leaves the current index unchanged.
    m_list->setItemText(index, m_session.templates().EntryName(index));
}

void TfrmMainDruk::listSelected(int index)
{
    const QSignalBlocker block(m_list);
    m_list->setCurrentIndex(index);
}

void TfrmMainDruk::statusChanged()
{
    m_status0->setText(m_session.StatusVersion());
    m_status1->setText(m_session.StatusMargins());
}

void TfrmMainDruk::contourChanged()
{
    const MetafilePicture& picture = m_session.contour();
    // With no picture, the label is cleared and its tooltip holds the reason the contour could not
    // be loaded.
    if (picture.isNull()) {
        m_contourImage->setPixmap(QPixmap());
        m_contourImage->setToolTip(m_session.ContourError());
        return;
    }
    m_contourImage->setToolTip(m_session.ContourPath());
    // The picture is rendered at the label's fixed 185×185 size on a white background; the true
    // argument is passed through to render.
    m_contourImage->setPixmap(
        QPixmap::fromImage(picture.render(m_contourImage->size(), true, Qt::white)));
}

QString TfrmMainDruk::chooseContourFile(const QString& path)
{
    // The dialog opens on `path` and only offers to open files. Cancelling returns an empty
    // string, which the session treats as no choice.
    return QFileDialog::getOpenFileName(this, text(m_edition, designer_text::ContourDialogTitle), path,
                                        QtFileFilter(text(m_edition, designer_text::ContourFilter)),
                                        nullptr, QFileDialog::ReadOnly);
}

QString TfrmMainDruk::chooseTemplateFile()
{
    // Templates are looked for in the program folder first.
    return QFileDialog::getOpenFileName(this, text(m_edition, designer_text::TemplateDialogTitle),
                                        m_session.programFolder(),
                                        QtFileFilter(text(m_edition, designer_text::TemplateFilter)));
}

bool TfrmMainDruk::printPreviewPage(QString* /*error*/)
{
    // The dialog shows a failure itself.
    return PrintReportWithDialog(m_session.report(), this);
}

void TfrmMainDruk::setBusy(bool busy)
{
    m_busy = busy;
    // Each busy call pushes a wait cursor and each idle call pops one, so calls must come in
    // pairs. m_busy also stops eventFilter's key steering.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

int RunDesigner(Edition edition, int argc, char** argv)
{
    QApplication app(argc, argv);
    WidgetMessages widgetMessages;
    // The message service is installed before the guard check, so the refusal appears as a widget
    // message box.
    ScopedMessageService service(&widgetMessages);
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // mid(1) drops the program path, so only real arguments are scanned for the switch.
    if (const auto refusal = StartGuardError(executable, app.arguments().mid(1))) {
        showMessage(*refusal, MsgKind::Error);
        return 1;
    }
    TfrmMainDruk window(edition);
    // A printouts file newer than the program ends the run with exit code 1 before the window is
    // shown.
    if (!window.FormShow(executable)) return 1;
    CentreOnScreen(&window);
    window.show();
    return app.exec();
}

}  // namespace vimago
