#pragma once
#include "capture/dialogs/burning.h"
#include "platform/burner.h"

#include <QDialog>
#include <QImage>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vimago {

class TBackground;
class TExifPhoto;
class TPanelBurnerX;

// Shows one picture file with its EXIF data and writes it to a disc through the burner
// control it hosts, on a burn job it shares with whoever shows it (its own one when none is
// given).
class TFrmBurning : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBurning(QWidget* parent = nullptr, std::shared_ptr<TBurnJob> job = {});
    ~TFrmBurning() override;

    TBackground* bgTop;
    QLabel* imgLogo;
    TBackground* bgMain;
    QLabel* lblFolderName;
    QLineEdit* eFolderName;
    QLabel* lblExifInfo;
    QListWidget* tbExifInfo;
    QLabel* BurnPhoto;
    QLabel* lblBurner;
    TPanelBurnerX* PanelBurner1;
    QLabel* lblBurnMsg;
    QPlainTextEdit* mBurnMsg;
    QPushButton* btnClose;

    // The file and its preview; the burn messages start over with the file's two lines.
    void SetFile(const QString& path, const QImage* picture);
    const QString& FileName() const { return m_session.path(); }
    // The program's language file name ("Polish.ini"); the current file's by default.
    void setLanguageFileName(std::function<QString()> source) { m_language = std::move(source); }

    const std::shared_ptr<TBurnJob>& BurnJob() const { return m_job; }

    void FormShow();
    void PanelBurner1DebugMsg(const QString& message, quint8 mType);

    // Every way of closing (the close button, Esc, the window's own close) comes here: while
    // a burn runs the operator is asked first, and a Yes cancels the burn in order and closes
    // once it has ended.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void burnFinished(TBurner::Result result);

    std::shared_ptr<TBurnJob> m_job;
    TBurningSession m_session{QString()};
    std::unique_ptr<TExifPhoto> m_exif;
    std::function<QString()> m_language;
    bool m_closeAfterBurn = false;
    int m_closeResult = QDialog::Rejected;
};

// The burn dialog of the window that offers the burn: opened modally on a file (with its
// preview, or none) and freed afterwards. The burn job is held here, beyond the dialog.
class TBurnShowing {
public:
    TBurnShowing() = default;
    TBurnShowing(const TBurnShowing&) = delete;
    TBurnShowing& operator=(const TBurnShowing&) = delete;
    ~TBurnShowing();

    // The dialog's modal result. While the dialog is shown, a further call returns Rejected.
    int Show(const QString& path, const QImage* picture = nullptr, QWidget* owner = nullptr);
    // The dialog while it is shown, else none.
    TFrmBurning* Dialog() const { return m_dialog.get(); }
    // The job of the last showing (none before the first).
    const std::shared_ptr<TBurnJob>& Job() const { return m_job; }

private:
    std::unique_ptr<TFrmBurning> m_dialog;
    std::shared_ptr<TBurnJob> m_job;
};

}  // namespace vimago
