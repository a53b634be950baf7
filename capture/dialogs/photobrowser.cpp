/*
 * Builds the window for choosing a photo to print: a folder tree, a list of the current folder, a
 * preview panel with the ready-to-print box, turn buttons, EXIF list and load button, and a
 * three-part status bar. Two QFileSystemModel objects feed the views, one limited to folders for
 * the tree and one rooted at the current folder for the list. Handlers that change the choice call
 * into TReadImageLogic, and render then copies its ReadImageControls and preview onto the widgets,
 * so the state lives in the logic and a render follows each change. ShowFolder is the path that
 * moves to a folder and keeps tree, list, combo box and status count in step.
 */
#include "capture/dialogs/photobrowser.h"

#include "camera/support/appexception.h"
#include "capture/dialogs/burningdialog.h"
#include "capture/widgets/waitcursor.h"
#include "common/background.h"
#include "common/formparts.h"
#include "common/langfile.h"
#include "common/logo.h"
#include "platform/messages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace vimago {
namespace {

// Flat tool button with one of the style's standard icons and the hint as tooltip.
QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon,
                        const QString& hint)
{
    auto* b = named(new QToolButton(parent), name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}

// A label that toggles the ready-to-print box when clicked.
class ClickLabel : public QLabel {
public:
    ClickLabel(const QString& text, QWidget* parent, std::function<void()> clicked)
        : QLabel(text, parent), m_clicked(std::move(clicked))
    {
    }

protected:
    // The base handler runs first; the callback fires only while the label is enabled, so a
    // disabled label ignores clicks.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (isEnabled())
            m_clicked();
    }

private:
    std::function<void()> m_clicked;
};

}  // namespace

TfrmReadImage::TfrmReadImage(QWidget* parent)
    : QDialog(parent, kFixedDialogFlags)
{
    setObjectName(QStringLiteral("frmReadImage"));
    setWindowTitle(QStringLiteral("Wybór zdjęcia do druku"));
    setModal(true);
    // The window has a fixed size; the file list takes the width left by the tree and the preview
    // panel.
    setFixedSize(866, 628);

    // Top bar: folder box, up, properties, view style, logo on its strip.
    const HeaderedColumn layout = MakeHeaderedColumn(this, 44);
    QVBoxLayout* column = layout.column;
    bgTop = layout.strip;
    imgLogo = layout.logo;
    // The strip's row already holds a stretch and the logo; the tools go in front.
    auto* top = qobject_cast<QHBoxLayout*>(bgTop->layout());
    StShellComboBox1 = named(new QComboBox(bgTop), "StShellComboBox1");
    // Editable, so a typed path arrives through textActivated like a chosen one.
    StShellComboBox1->setEditable(true);
    StShellComboBox1->setMinimumWidth(320);
    MoveUpBtn = toolButton(bgTop, "MoveUpBtn", QStyle::SP_FileDialogToParent,
                           QStringLiteral("W górę"));
    ToolButton3 = toolButton(bgTop, "ToolButton3", QStyle::SP_FileDialogInfoView,
                             QStringLiteral("Właściwości"));
    ToolButton1 = toolButton(bgTop, "ToolButton1", QStyle::SP_FileDialogListView,
                             QStringLiteral("Widok"));
    mnuListView = named(new QMenu(this), "mnuListView");
    Ikony1 = mnuListView->addAction(QStringLiteral("Ikony"));
    Ikony1->setObjectName(QStringLiteral("Ikony1"));
    Maleikony1 = mnuListView->addAction(QStringLiteral("Małe ikony"));
    Maleikony1->setObjectName(QStringLiteral("Maleikony1"));
    Szczegoly1 = mnuListView->addAction(QStringLiteral("Szczegóły"));
    Szczegoly1->setObjectName(QStringLiteral("Szczegoly1"));
    ToolButton1->setMenu(mnuListView);
    ToolButton1->setPopupMode(QToolButton::MenuButtonPopup);
    // Inserting at rising indexes puts the tools, in this order, before the stretch and logo the
    // strip already holds.
    int at = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{StShellComboBox1, MoveUpBtn, ToolButton3,
                                                      ToolButton1})
        top->insertWidget(at++, w);

    // Tree, list and preview side by side.
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    m_dirs = new QFileSystemModel(this);
    // The tree shows folders and drives only, without the "." and ".." entries.
    m_dirs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_dirs->setRootPath(QDir::rootPath());
    StShellTreeView = named(new QTreeView(this), "StShellTreeView");
    StShellTreeView->setModel(m_dirs);
    // Every column but the name is hidden, since the tree is only 180 wide.
    for (int c = 1; c < m_dirs->columnCount(); ++c)
        StShellTreeView->hideColumn(c);
    StShellTreeView->setHeaderHidden(true);
    StShellTreeView->setFixedWidth(180);
    // Items are edited only by key; keyReleased opens the editor on F2, and because the model is
    // not read-only an accepted edit renames the folder on disk.
    StShellTreeView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    StShellTreeView->setDragEnabled(true);
    m_dirs->setReadOnly(false);
    // Expanding the root makes the top level visible at once.
    StShellTreeView->expand(m_dirs->index(QDir::rootPath()));
    middle->addWidget(StShellTreeView);

    m_files = new QFileSystemModel(this);
    // Files and subfolders of the current folder, again without "." and "..".
    m_files->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_files->setReadOnly(false);
    StShellListView = named(new QListView(this), "StShellListView");
    StShellListView->setModel(m_files);
    // Several items can be selected, which deleteSelected acts on together.
    StShellListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    StShellListView->setEditTriggers(QAbstractItemView::EditKeyPressed);
    StShellListView->setDragEnabled(true);
    StShellListView->setAcceptDrops(true);
    StShellListView->setContextMenuPolicy(Qt::CustomContextMenu);
    middle->addWidget(StShellListView, 1);

    pnlPreview = named(new QWidget(this), "pnlPreview");
    // The preview square is as wide as the panel, and the picture label is placed inside it by
    // render.
    pnlPreview->setFixedWidth(TReadImageLogic::kPreviewPanelWidth);
    auto* side = new QVBoxLayout(pnlPreview);
    side->setContentsMargins(0, 0, 6, 6);
    auto* square = new QWidget(pnlPreview);
    square->setFixedSize(TReadImageLogic::kPreviewPanelWidth, TReadImageLogic::kPreviewPanelWidth);
    imgPreview = named(new QLabel(square), "imgPreview");
    imgPreview->setScaledContents(true);
    side->addWidget(square);
    lblImageName = named(new QLabel(pnlPreview), "lblImageName");
    lblImageSize = named(new QLabel(pnlPreview), "lblImageSize");
    side->addWidget(lblImageName);
    side->addWidget(lblImageSize);
    auto* ready = new QHBoxLayout;
    chkDoDruku = named(new QCheckBox(pnlPreview), "chkDoDruku");
    // A click on the caption toggles the box through the logic, like a click on the box itself.
    lblDoDruku = named(new ClickLabel(QStringLiteral("Zdjęcie gotowe do druku"), pnlPreview,
                                      [this] {
                                          m_logic.ToggleReadyToPrint();
                                          render();
                                      }),
                       "lblDoDruku");
    ready->addWidget(chkDoDruku);
    ready->addWidget(lblDoDruku, 1);
    side->addLayout(ready);
    // Kept so FormShow can switch the turn buttons between a row and a column.
    auto* turns = m_turns = new QHBoxLayout;
    btnRotateLeft = named(new QPushButton(QStringLiteral(" Obróć w lewo  "), pnlPreview),
                          "btnRotateLeft");
    btnRotateRight = named(new QPushButton(QStringLiteral(" Obróć w prawo"), pnlPreview),
                           "btnRotateRight");
    turns->addWidget(btnRotateLeft);
    turns->addWidget(btnRotateRight);
    side->addLayout(turns);
    lblExifDate = named(new ClickLabel(QStringLiteral("Dane EXIF"), pnlPreview,
                                       [this] {
                                           m_logic.ToggleReadyToPrint();
                                           render();
                                       }),
                        "lblExifDate");
    tbExifInfo = named(new QListWidget(pnlPreview), "tbExifInfo");
    side->addWidget(lblExifDate);
    side->addWidget(tbExifInfo, 1);
    auto* closing = new QHBoxLayout;
    btnCancel = named(new QPushButton(QStringLiteral("  Anuluj"), pnlPreview), "btnCancel");
    // A tool button so that render can attach the output menu to it.
    btnReadFile = named(new QToolButton(pnlPreview), "btnReadFile");
    btnReadFile->setText(QStringLiteral("  Wczytaj"));
    btnReadFile->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnReadFile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnCancel->setAutoDefault(false);
    closing->addWidget(btnCancel);
    closing->addWidget(btnReadFile);
    side->addLayout(closing);
    middle->addWidget(pnlPreview);
    column->addLayout(middle, 1);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // The third panel also gets the stretch, so it takes the remaining width.
    const int widths[] = {130, 350, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(StatusPanel[i], i == 2 ? 1 : 0);
    }
    column->addWidget(StatusBar1);

    // The filter sees key releases in both views; see eventFilter.
    StShellTreeView->installEventFilter(this);
    StShellListView->installEventFilter(this);

    // The folder is shown only when the tree's current item differs from the list's folder;
    // ShowFolder also sets the tree's current item under a signal blocker, so the two do not call
    // each other.
    connect(StShellTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guardedHandler(this, [this](const QModelIndex& index) {
                if (index.isValid() && m_dirs->filePath(index) != CurrentFolder())
                    ShowFolder(m_dirs->filePath(index));
            }));
    // The model reports every folder it finishes reading; listFilled ignores all but the current
    // one.
    connect(m_files, &QFileSystemModel::directoryLoaded, this, guardedHandler(this, [this](auto&&... a) { listFilled(a...); }));
    connect(StShellListView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guardedHandler(this, [this](const QModelIndex& index) { itemSelected(index); }));
    // A double click opens folders only; files are chosen through the selection.
    connect(StShellListView, &QListView::doubleClicked, this, guardedHandler(this, [this](const QModelIndex& index) {
        if (m_files->isDir(index))
            ShowFolder(m_files->filePath(index));
    }));
    connect(StShellListView, &QWidget::customContextMenuRequested, this,
            guardedHandler(this, [this](const QPoint& at) { mnuListView->popup(StShellListView->mapToGlobal(at)); }));
    // Text that is not an existing folder is ignored.
    connect(StShellComboBox1, &QComboBox::textActivated, this, guardedHandler(this, [this](const QString& text) {
        if (QFileInfo(text).isDir())
            ShowFolder(text);
    }));
    // cdUp fails at the top of the file system, and then nothing happens.
    connect(MoveUpBtn, &QToolButton::clicked, this, guardedHandler(this, [this] {
        QDir dir(CurrentFolder());
        if (dir.cdUp())
            ShowFolder(dir.absolutePath());
    }));
    connect(ToolButton3, &QToolButton::clicked, this, guardedSlot(this, [this] { showProperties(); }));
    // Each click moves to the next style: 0 to 1, 1 to 2, 2 back to 0.
    connect(ToolButton1, &QToolButton::clicked, this,
            guardedHandler(this, [this] { SetViewStyle(m_viewStyle == 0 ? 1 : m_viewStyle == 1 ? 2 : 0); }));
    connect(Ikony1, &QAction::triggered, this, guardedHandler(this, [this] { SetViewStyle(0); }));
    connect(Maleikony1, &QAction::triggered, this, guardedHandler(this, [this] { SetViewStyle(1); }));
    connect(Szczegoly1, &QAction::triggered, this, guardedHandler(this, [this] { SetViewStyle(2); }));
    // clicked fires only for the operator's clicks, not for the state render sets.
    connect(chkDoDruku, &QCheckBox::clicked, this, guardedHandler(this, [this](bool on) {
        m_logic.SetReadyToPrint(on);
        render();
    }));
    // 90 turns left and 270 turns right; the logic applies the angle.
    connect(btnRotateLeft, &QPushButton::clicked, this, guardedHandler(this, [this] { RotatePreview(90); }));
    connect(btnRotateRight, &QPushButton::clicked, this, guardedHandler(this, [this] { RotatePreview(270); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnReadFile, &QToolButton::clicked, this, guardedSlot(this, [this] { btnReadFileClick(); }));

    // The list starts with large icons and the controls as the logic first reports them.
    SetViewStyle(0);
    render();
}

TfrmReadImage::~TfrmReadImage() = default;

void TfrmReadImage::render()
{
    const ReadImageControls& c = m_logic.Controls();
    StatusPanel[0]->setText(c.statusCount);
    StatusPanel[1]->setText(QDir::toNativeSeparators(c.statusPath));
    StatusPanel[2]->setText(c.statusWarning);
    lblImageName->setText(c.lblImageName);
    lblImageSize->setText(c.lblImageSize);
    // Without a picture the label is cleared and hidden; otherwise it takes the geometry the logic
    // computed inside the preview square.
    if (m_logic.Picture().isNull()) {
        imgPreview->clear();
        imgPreview->hide();
    } else {
        imgPreview->setGeometry(c.imgPreview);
        imgPreview->setPixmap(QPixmap::fromImage(m_logic.Preview()));
        imgPreview->show();
    }
    tbExifInfo->clear();
    tbExifInfo->addItems(c.tbExifInfo);
    {
        // The box's signals are held while it is set to mirror the logic.
        const QSignalBlocker quiet(chkDoDruku);
        chkDoDruku->setChecked(c.chkDoDruku);
    }
    chkDoDruku->setEnabled(c.doDrukuEnabled);
    lblDoDruku->setEnabled(c.doDrukuEnabled);
    btnRotateLeft->setEnabled(c.rotateEnabled);
    btnRotateRight->setEnabled(c.rotateEnabled);
    btnReadFile->setEnabled(c.btnReadFileEnabled);
    btnReadFile->setText(c.btnReadFileCaption);
    // The output menu is attached only when the logic asks for it; with a menu the button shows
    // its separate arrow, without one it acts as a plain button.
    QMenu* menu = c.outputMenu ? m_outputMenu : nullptr;
    btnReadFile->setMenu(menu);
    btnReadFile->setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TfrmReadImage::SetWarningText(const QString& text)
{
    // Written into the controls too, so the next render keeps the warning instead of an older
    // text.
    m_logic.Controls().statusWarning = text;
    StatusPanel[2]->setText(text);
}

QString TfrmReadImage::CurrentFolder() const
{
    // The current folder is the list model's root path.
    return m_files->rootPath();
}

void TfrmReadImage::ShowFolder(const QString& path)
{
    const QString folder = QDir(path).absolutePath();
    // The path is made absolute first; anything that is not an existing folder is ignored.
    if (!QFileInfo(folder).isDir())
        return;
    const QModelIndex root = m_files->setRootPath(folder);
    StShellListView->setRootIndex(root);
    // Column 2 of QFileSystemModel is the type, so entries are grouped by type.
    m_files->sort(2);
    const QModelIndex node = m_dirs->index(folder);
    StShellTreeView->expand(node);
    {
        // Blocked so the tree's currentChanged handler does not start ShowFolder again.
        const QSignalBlocker quiet(StShellTreeView->selectionModel());
        StShellTreeView->setCurrentIndex(node);
    }
    StShellTreeView->scrollTo(node);
    // Each folder enters the combo box's history once, at the top.
    if (StShellComboBox1->findText(folder) < 0)
        StShellComboBox1->insertItem(0, folder);
    StShellComboBox1->setCurrentText(folder);
    // A folder the model has read before reports no new filling; count it now.
    listFilled(folder);
}

bool TfrmReadImage::SelectFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString folder = QFileInfo(absolute).absolutePath();
    // The list is moved to the file's folder first, so the index below is taken in the shown
    // folder.
    if (folder != CurrentFolder())
        ShowFolder(folder);
    const QModelIndex index = m_files->index(absolute);
    // A file the model does not hold gives false and changes no selection.
    if (!index.isValid())
        return false;
    // Setting the current index runs itemSelected through the connected signal.
    StShellListView->selectionModel()->setCurrentIndex(index,
                                                       QItemSelectionModel::ClearAndSelect);
    return true;
}

void TfrmReadImage::listFilled(const QString& path)
{
    // Readings of other folders, such as those the tree expands, do not touch the count.
    if (path != CurrentFolder())
        return;
    const QModelIndex root = m_files->index(path);
    const int items = m_files->rowCount(root);
    const QDir dir(path);
    // Counted on disk including hidden and system entries, which the model does not list.
    const int all = int(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                      QDir::System)
                            .size());
    // The difference goes to the logic as the entries not shown, never below zero: 12 listed of 15
    // on disk gives 12 and 3.
    m_logic.ListFilled(items, std::max(0, all - items), false, true);
    render();
}

void TfrmReadImage::itemSelected(const QModelIndex& index)
{
    // An invalid index, such as after the list is emptied, changes nothing.
    if (!index.isValid())
        return;
    // The pointer waits while the file is read and its preview made, and until the window
    // shows it.
    WaitCursor busy;
    const QFileInfo info = m_files->fileInfo(index);
    // The logic gets the full path, the name as listed and whether it is a file, so a folder can
    // be told apart.
    m_logic.ItemSelected(info.absoluteFilePath(), m_files->fileName(index), info.isFile());
    render();
}

void TfrmReadImage::ReselectPicture(const QString& file)
{
    WaitCursor busy;
    m_logic.Reselect(file);
    render();
}

void TfrmReadImage::RotatePreview(int angle, bool refresh)
{
    WaitCursor busy;  // also when the turn throws
    m_logic.RotatePreview(angle, refresh);
    render();
}

void TfrmReadImage::btnReadFileClick()
{
    // The logic decides what the load button does at this moment.
    switch (m_logic.btnReadFileClick()) {
    case TReadImageLogic::LoadAction::None:
        break;
    case TReadImageLogic::LoadAction::Burn:
        // The burning dialog gets the picture file and the picture as the logic holds them.
        m_burning.Show(m_logic.PictureFile(), &m_logic.Picture(), this);
        break;
    case TReadImageLogic::LoadAction::Accept:
        // Accepting goes through done, which tells the logic first.
        accept();
        break;
    }
}

void TfrmReadImage::SetViewStyle(int style)
{
    m_viewStyle = style;
    // 0 is large icons in a grid, 1 small icons in a tighter grid, anything else a plain list.
    switch (style) {
    case 0:
        StShellListView->setViewMode(QListView::IconMode);
        StShellListView->setIconSize(QSize(48, 48));
        StShellListView->setGridSize(QSize(96, 80));
        break;
    case 1:
        StShellListView->setViewMode(QListView::IconMode);
        StShellListView->setIconSize(QSize(16, 16));
        StShellListView->setGridSize(QSize(150, 22));
        break;
    default:
        StShellListView->setViewMode(QListView::ListMode);
        StShellListView->setIconSize(QSize(16, 16));
        StShellListView->setGridSize(QSize());
        break;
    }
    // Names wrap only under large icons, where the grid leaves room for a second line.
    StShellListView->setWordWrap(style == 0);
}

void TfrmReadImage::FormShow()
{
    // Without a language source the name is empty and OpenLanguageFile decides what that gives.
    const QString language = m_language ? m_language() : QString();
    if (const LanguageFilePtr file = OpenLanguageFile(language))
        TranslateForms({this}, file);
    // A language file may make the load button the burn button; the logic compares it.
    m_logic.Controls().btnReadFileCaption = btnReadFile->text();
    // The turn buttons side by side where both captions fit the preview's width.
    const QMargins margins = pnlPreview->layout()->contentsMargins();
    // Example: a 200 wide panel with margins 0 and 6 leaves 194; buttons of 95 and 90 with spacing
    // 6 need 191, so they stay side by side; a wider caption stacks them.
    const int room = pnlPreview->width() - margins.left() - margins.right();
    // A negative spacing stands for the style's default and is counted as zero.
    const int needed = btnRotateLeft->sizeHint().width() + std::max(0, m_turns->spacing()) +
                       btnRotateRight->sizeHint().width();
    m_turns->setDirection(needed <= room ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The photo folder is shown only when such a source exists, names an existing folder and
    // differs from the current one.
    if (m_photoFolder) {
        const QString folder = m_photoFolder();
        if (QFileInfo(folder).isDir() && QDir(folder).absolutePath() != CurrentFolder())
            ShowFolder(folder);
    }
    {
        WaitCursor busy;  // the picture shown last is read again
        m_logic.FormShow();
        render();
    }
    CentreOnScreen(this);
}

void TfrmReadImage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as a restore from minimised, do not redo translation, folder and
    // picture.
    if (!event->spontaneous())
        FormShow();
}

void TfrmReadImage::done(int result)
{
    // The logic learns before the window closes whether the choice was accepted.
    m_logic.FormClosed(result == QDialog::Accepted);
    QDialog::done(result);
}

bool TfrmReadImage::eventFilter(QObject* watched, QEvent* event)
{
    // Only key releases in the two views are handled; the event still goes on to the base filter.
    if (event->type() == QEvent::KeyRelease &&
        (watched == StShellTreeView || watched == StShellListView)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        keyReleased(watched == StShellTreeView, key->key(), key->modifiers());
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmReadImage::keyReleased(bool inTree, int key, Qt::KeyboardModifiers modifiers)
{
    QAbstractItemView* view = inTree ? static_cast<QAbstractItemView*>(StShellTreeView)
                                     : static_cast<QAbstractItemView*>(StShellListView);
    switch (key) {
    case Qt::Key_Delete:
        // Shift with Delete deletes permanently instead of moving to the trash.
        deleteSelected(inTree, modifiers.testFlag(Qt::ShiftModifier));
        break;
    case Qt::Key_F2:
        if (view->currentIndex().isValid())
            view->edit(view->currentIndex());
        break;
    case Qt::Key_F4:
        StShellComboBox1->setFocus();
        StShellComboBox1->showPopup();
        break;
    case Qt::Key_F5: {
        const QString folder = CurrentFolder();
        // The root path is cleared before the same folder is set again, so ShowFolder starts the
        // folder anew.
        m_files->setRootPath(QString());
        ShowFolder(folder);
        break;
    }
    default:
        break;
    }
}

QStringList TfrmReadImage::selectedPaths(bool inTree) const
{
    QStringList paths;
    // The tree gives its current folder only; the list gives every selected entry.
    if (inTree) {
        if (StShellTreeView->currentIndex().isValid())
            paths << m_dirs->filePath(StShellTreeView->currentIndex());
    } else {
        for (const QModelIndex& index : StShellListView->selectionModel()->selectedIndexes())
            paths << m_files->filePath(index);
    }
    return paths;
}

void TfrmReadImage::deleteSelected(bool inTree, bool permanently)
{
    const QStringList paths = selectedPaths(inTree);
    if (paths.isEmpty())
        return;
    // The question names every path, one per line, under the first line.
    const QString question =
        permanently ? LangText(QStringLiteral("Czy trwale usunąć zaznaczone elementy?"),
                               QStringLiteral("sConfirmDeleteForever"))
                    : LangText(QStringLiteral("Czy przenieść zaznaczone elementy do kosza?"),
                               QStringLiteral("sConfirmDelete"));
    // Nothing is deleted unless the answer is yes.
    if (!askYesNo(question + QStringLiteral("\n") + paths.join(QLatin1Char('\n'))))
        return;
    const QString folder = CurrentFolder();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        bool removed = false;
        // Without Shift the trash is used; permanently, a real folder is removed with its
        // contents, while a link or a file is removed alone.
        if (!permanently)
            removed = QFile::moveToTrash(path);
        else if (info.isDir() && !info.isSymLink())
            removed = QDir(path).removeRecursively();
        else
            removed = QFile::remove(path);
        // Each failure gets its own message, and the remaining paths are still tried.
        if (!removed)
            showMessage(LangText(QStringLiteral("Nie można usunąć: "),
                                 QStringLiteral("sCannotDelete")) +
                            QDir::toNativeSeparators(path),
                        MsgKind::Error);
    }
    // After a deletion in the tree, or when the current folder is gone, the list moves to the
    // nearest folder that still exists, climbing one level at a time.
    if (inTree || !QFileInfo(folder).isDir()) {
        QDir up(folder);
        while (!up.exists() && up.cdUp()) {
        }
        ShowFolder(up.absolutePath());
    }
}

void TfrmReadImage::showProperties()
{
    // The tree's selection counts when the tree has focus, the list's otherwise; with neither, the
    // current folder is described.
    QStringList paths = selectedPaths(StShellTreeView->hasFocus());
    if (paths.isEmpty())
        paths << CurrentFolder();
    QStringList lines;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        lines << QDir::toNativeSeparators(info.absoluteFilePath());
        // The size is given for files only; every entry gets its modification time in the locale's
        // short format.
        if (info.isFile())
            lines << QStringLiteral("  %1 B").arg(info.size());
        lines << QStringLiteral("  ") + QLocale().toString(info.lastModified(), QLocale::ShortFormat);
    }
    showMessage(lines.join(QLatin1Char('\n')), MsgKind::Information, windowTitle());
}

}  // namespace vimago
