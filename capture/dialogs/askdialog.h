#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vimago {

// A one-line text question.
class TAskDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAskDlg(QWidget* parent = nullptr);

    QLabel* Prompt;
    QLineEdit* Query;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // A null character shows the text as typed.
    void setPasswordChar(QChar c);

protected:
    void showEvent(QShowEvent* event) override;
};

// Shows a TAskDlg modally. OK: true with the edited text in `text`; cancel: false and `text`
// as it was.
bool AskText(const QString& caption, const QString& prompt, QChar passwordChar, QString& text);
bool AskTextPlain(const QString& caption, const QString& prompt, QString& text);

}  // namespace vimago
