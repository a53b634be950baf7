/*
 * A modal one-line question built in code: a prompt label, an edit, and OK and Cancel buttons,
 * with the edit masked by a chosen character. AskText fills the dialog in, shows it and copies the
 * edited text back only on OK.
 */
#include "capture/dialogs/askdialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vimago {

TAskDlg::TAskDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AskDlg"));
    setWindowTitle(QStringLiteral("Hasło"));
    auto* column = new QVBoxLayout(this);
    Prompt = new QLabel(QStringLiteral("Podaj hasło"), this);
    Prompt->setObjectName(QStringLiteral("Prompt"));
    Query = new QLineEdit(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setMinimumWidth(260);
    Prompt->setBuddy(Query);
    column->addWidget(Prompt);
    column->addWidget(Query);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    // OK is the default, so Enter in the edit accepts. Cancel never becomes the default, even when
    // it has focus.
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Anuluj"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setAutoDefault(false);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    column->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The edit is masked with '+' unless a caller sets another character.
    setPasswordChar(QLatin1Char('+'));
}

void TAskDlg::setPasswordChar(QChar c)
{
    // A null character gives plain echo and removes the mask rule from the style sheet.
    if (c.isNull()) {
        Query->setEchoMode(QLineEdit::Normal);
        Query->setStyleSheet(QString());
        return;
    }
    Query->setEchoMode(QLineEdit::Password);
    // The mask character comes from the style-sheet property, which takes its code number: '+'
    // gives 43.
    Query->setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(c.unicode()));
}

void TAskDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus is set after the base show, so the edit has it each time the dialog opens.
    Query->setFocus();
}

bool AskText(const QString& caption, const QString& prompt, QChar passwordChar, QString& text)
{
    // The dialog is parented to the active window and lives on the stack, so it is gone when
    // AskText returns.
    TAskDlg dlg(QApplication::activeWindow());
    dlg.setWindowTitle(caption);
    dlg.Prompt->setText(prompt);
    dlg.setPasswordChar(passwordChar);
    // The caller's text pre-fills the edit.
    dlg.Query->setText(text);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    text = dlg.Query->text();
    return true;
}

bool AskTextPlain(const QString& caption, const QString& prompt, QString& text)
{
    return AskText(caption, prompt, QChar(), text);
}

}  // namespace vimago
