#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace vimago {

// A framed group of radio buttons run as one control: a list of items, the index of the
// checked one (-1 for none) and the number of columns. Items fill the columns from top to
// bottom, then the next column, as the studio's windows were laid out.
class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ items WRITE setItems)
    Q_PROPERTY(int ItemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
    Q_PROPERTY(int Columns READ columns WRITE setColumns)

public:
    explicit RadioGroup(QWidget* parent = nullptr);
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items);
    int count() const { return int(m_items.size()); }
    QString item(int index) const;
    // Out-of-range indexes are ignored.
    void setItem(int index, const QString& text);
    void addItem(const QString& text);

    int itemIndex() const { return m_index; }
    // -1 or an index beyond the list clears the selection.
    void setItemIndex(int index);

    int columns() const { return m_columns; }
    void setColumns(int columns);  // below 1 counts as 1

    QRadioButton* button(int index) const;

signals:
    // Raised for changes made by the user and by code alike.
    void itemIndexChanged(int index);

private:
    void rebuild();
    void arrange();

    QStringList m_items;
    int m_index = -1;
    int m_columns = 1;
    QButtonGroup* m_group = nullptr;
    QGridLayout* m_layout = nullptr;
    QList<QRadioButton*> m_buttons;
};

}  // namespace vimago
