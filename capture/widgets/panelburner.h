#pragma once
#include "capture/dialogs/burning.h"
#include "platform/burner.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace vimago {

// The burner control of the burning dialog: a drive choice (a listed drive, or
// "stdio:" + an image file typed in), the burn and cancel buttons and the progress, over
// the burn job it is given (its own one when none is).
class TPanelBurnerX : public QWidget, public IPanelBurnerX {
    Q_OBJECT
public:
    explicit TPanelBurnerX(QWidget* parent = nullptr, std::shared_ptr<TBurnJob> job = {});
    ~TPanelBurnerX() override;

    int SetTimeouts(int stallMs, int scanMs) override;
    int AddItem(const QString& name, const QString& value, quint16 flags) override;
    void SelectDrive(int index) override;
    void Initialize() override;
    void Reset() override;
    void setDebugMessages(bool on) override { m_debug = on; }

    TBurner& burner() { return m_job->burner(); }
    const std::shared_ptr<TBurnJob>& job() const { return m_job; }
    QString languageFile() const { return m_languageFile; }
    QString target() const;  // the drive chosen, or the image file typed in
    void setTarget(const QString& target);
    void Burn();
    void Cancel();

    QWidget* pnlBody;
    QComboBox* cbDrive;
    QPushButton* btnRefresh;
    QLabel* lblFiles;
    QProgressBar* pbProgress;
    QPushButton* btnBurn;
    QPushButton* btnCancel;

signals:
    void OnDebugMsg(const QString& message, quint8 mType);
    void OnBurnFinished(TBurner::Result result);

private:
    void refreshState();
    void say(const QString& text, quint8 type);

    std::shared_ptr<TBurnJob> m_job;
    TBurner& m_burner;  // the job's
    QString m_languageFile;
    QString m_filesCaption;
    bool m_debug = false;
};

}  // namespace vimago
