#pragma once
#include <QWidget>

class QToolButton;
class QGridLayout;

namespace vimago {

// A collapsible band of the property panel: a header that folds the band, and a body of
// rows (a label and a control each).
class TScrollBand : public QWidget {
    Q_OBJECT
public:
    TScrollBand(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setTitle(const QString& title);
    QString title() const;

    // Adds a row: the label, then one or more widgets side by side.
    void addRow(QWidget* label, QList<QWidget*> controls);
    QWidget* body() const { return m_body; }

private:
    QToolButton* m_header = nullptr;
    QWidget* m_body = nullptr;
    QGridLayout* m_rows = nullptr;
    bool m_expanded = true;
};

}  // namespace vimago
