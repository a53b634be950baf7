#pragma once
#include "capture/dialogs/burningdialog.h"
#include "capture/dialogs/photobrowserlogic.h"

#include <QDialog>
#include <functional>

class QAction;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class QModelIndex;
class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeView;

namespace vimago {

class TBackground;

// "Wybór zdjęcia do druku": a photo taken from a picture file instead of the camera. The
// program makes it once and shows it modally each time; after OK the main window takes
// Picture() and TotalRotation() over.
class TfrmReadImage : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReadImage(QWidget* parent = nullptr);
    ~TfrmReadImage() override;

    TBackground* bgTop;
    QLabel* imgLogo;
    QComboBox* StShellComboBox1;
    QToolButton* MoveUpBtn;
    QToolButton* ToolButton3;
    QToolButton* ToolButton1;
    QMenu* mnuListView;
    QAction* Ikony1;
    QAction* Maleikony1;
    QAction* Szczegoly1;
    QTreeView* StShellTreeView;
    QListView* StShellListView;
    QWidget* pnlPreview;
    QLabel* imgPreview;
    QLabel* lblImageName;
    QLabel* lblImageSize;
    QCheckBox* chkDoDruku;
    QLabel* lblDoDruku;
    QPushButton* btnRotateLeft;
    QPushButton* btnRotateRight;
    QLabel* lblExifDate;
    QListWidget* tbExifInfo;
    QPushButton* btnCancel;
    QToolButton* btnReadFile;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel[3];

    TReadImageLogic& Logic() { return m_logic; }
    const QImage& Picture() const { return m_logic.Picture(); }
    int TotalRotation() const { return m_logic.TotalRotation(); }

    // What the window needs of the main window: its printout engine (photo size and EXIF
    // source), the photo folder, the language file in use and the output menu.
    void SetCanvas(TPhotoCanvas* canvas) { m_logic.SetCanvas(canvas); }
    void SetPhotoFolderSource(std::function<QString()> source) { m_photoFolder = std::move(source); }
    void SetLanguageSource(std::function<QString()> source) { m_language = std::move(source); }
    void SetOutputMenu(QMenu* menu) { m_outputMenu = menu; }
    // Status panel 2, which the main window's output routines also write.
    void SetWarningText(const QString& text);

    // The folder the tree and the list show.
    void ShowFolder(const QString& path);
    QString CurrentFolder() const;
    // Selects the list's item of that file (as a click would).
    bool SelectFile(const QString& path);

    void FormShow();
    // The restore command of the main window: the picture of that file (by default the one
    // selected) loaded anew.
    void ReselectPicture(const QString& file = QString());
    void RotatePreview(int angle, bool refresh = true);
    void btnReadFileClick();
    // The list's view: 0 icons, 1 small icons, 2 details.
    void SetViewStyle(int style);
    int ViewStyle() const { return m_viewStyle; }
    // The burn dialog the load button opens for a picture without a printout.
    TBurnShowing& Burning() { return m_burning; }
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void listFilled(const QString& path);
    void itemSelected(const QModelIndex& index);
    void keyReleased(bool inTree, int key, Qt::KeyboardModifiers modifiers);
    QStringList selectedPaths(bool inTree) const;
    void deleteSelected(bool inTree, bool permanently);
    void showProperties();

    TReadImageLogic m_logic;
    QFileSystemModel* m_dirs;
    QFileSystemModel* m_files;
    std::function<QString()> m_photoFolder;
    std::function<QString()> m_language;
    QMenu* m_outputMenu = nullptr;
    QBoxLayout* m_turns = nullptr;
    int m_viewStyle = 0;
    TBurnShowing m_burning;
};

}  // namespace vimago
