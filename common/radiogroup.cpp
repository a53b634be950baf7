/*
 * Keeps a list of item texts, a selected index and a column count, with a QButtonGroup holding one
 * radio button per item under its index as id. setItems and addItem rebuild every button, while
 * setColumns only re-places them in the grid. Both the group's idToggled signal and setItemIndex
 * keep m_index in step and raise itemIndexChanged.
 */
#include "common/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace vimago {

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent)
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    m_layout = new QGridLayout(this);
    // Only the checked half of a toggle pair counts. Because setItemIndex sets m_index before
    // checking the button, the id != m_index test stops a second signal.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && id != m_index) {
            m_index = id;
            emit itemIndexChanged(m_index);
        }
    });
}

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : RadioGroup(parent)
{
    setTitle(caption);
    setItems(items);
}

QString RadioGroup::item(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : QString();
}

void RadioGroup::setItems(const QStringList& items)
{
    m_items = items;
    rebuild();
}

void RadioGroup::setItem(int index, const QString& text)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index] = text;
    // Safe to index m_buttons here because rebuild always creates one button per item.
    m_buttons[index]->setText(text);
}

void RadioGroup::addItem(const QString& text)
{
    m_items << text;
    rebuild();
}

void RadioGroup::setItemIndex(int index)
{
    // For example, index 7 with 3 items becomes -1 and clears the selection.
    if (index < -1 || index >= m_items.size())
        index = -1;
    if (index == m_index)
        return;
    m_index = index;
    if (index < 0) {
        // An exclusive group cannot uncheck its last button.
        m_group->setExclusive(false);
        for (QRadioButton* b : m_buttons)
            b->setChecked(false);
        m_group->setExclusive(true);
    } else {
        m_buttons[index]->setChecked(true);
    }
    emit itemIndexChanged(m_index);
}

void RadioGroup::setColumns(int columns)
{
    columns = qMax(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    arrange();
}

QRadioButton* RadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

void RadioGroup::rebuild()
{
    for (QRadioButton* b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto* b = new QRadioButton(m_items[i], this);
        m_group->addButton(b, i);
        m_buttons << b;
    }
    // A selection still in range is kept. The signal blocker stops restoring its check from
    // reporting a change.
    if (m_index >= m_items.size()) {
        m_index = -1;
        emit itemIndexChanged(m_index);
    } else if (m_index >= 0) {
        QSignalBlocker block(m_group);
        m_buttons[m_index]->setChecked(true);
    }
    arrange();
}

void RadioGroup::arrange()
{
    // The buttons are taken out first so that none is placed in the grid twice.
    for (QRadioButton* b : m_buttons)
        m_layout->removeWidget(b);
    const int n = int(m_buttons.size());
    // Rows are rounded up and items run down each column; for example, 5 buttons in 2 columns give
    // 3 rows, with items 0 to 2 in column 0 and items 3 and 4 in column 1.
    const int rows = n == 0 ? 0 : (n + m_columns - 1) / m_columns;
    for (int i = 0; i < n; ++i)
        m_layout->addWidget(m_buttons[i], i % rows, i / rows);
}

}  // namespace vimago
