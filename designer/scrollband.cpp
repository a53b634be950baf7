/*
 * Builds a collapsible band widget: a bold, flat tool button as the header, with a body widget
 * below it that holds a two-column grid of rows. Clicking the header goes through setExpanded,
 * which shows or hides the body and swaps the arrow. addRow stacks each new row under the earlier
 * ones, with the label in the first column and the controls side by side in the second.
 */
#include "designer/scrollband.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vimago {

TScrollBand::TScrollBand(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(1);
    m_header = new QToolButton(this);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setAutoRaise(true);
    m_header->setFocusPolicy(Qt::NoFocus);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont bold = m_header->font();
    bold.setBold(true);
    m_header->setFont(bold);
    m_header->setText(title);
    m_header->setArrowType(Qt::DownArrow);
    // m_expanded starts true, so the first click folds the band.
    connect(m_header, &QToolButton::clicked, this, [this] { setExpanded(!m_expanded); });
    layout->addWidget(m_header);
    m_body = new QWidget(this);
    m_rows = new QGridLayout(m_body);
    m_rows->setContentsMargins(6, 0, 4, 0);
    m_rows->setHorizontalSpacing(4);
    m_rows->setVerticalSpacing(2);
    // The label column takes all the spare width, and the controls in the second column keep their
    // own size hints.
    m_rows->setColumnStretch(0, 1);
    layout->addWidget(m_body);
}

void TScrollBand::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_body->setVisible(expanded);
    m_header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
}

void TScrollBand::setTitle(const QString& title)
{
    m_header->setText(title);
}

QString TScrollBand::title() const
{
    return m_header->text();
}

void TScrollBand::addRow(QWidget* label, QList<QWidget*> controls)
{
    // The grid's current row count becomes the new row's index, so rows stack in the order addRow
    // is called.
    const int row = m_rows->rowCount();
    // A null label leaves the first column empty on that row, and the controls still go in the
    // second column.
    if (label) m_rows->addWidget(label, row, 0);
    auto* box = new QHBoxLayout;
    box->setSpacing(2);
    for (QWidget* w : controls) box->addWidget(w);
    m_rows->addLayout(box, row, 1);
}

}  // namespace vimago
