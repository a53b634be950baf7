#pragma once
#include <QComboBox>

namespace vimago {

// A list whose width does not follow its entries: the chosen entry is elided where it is
// longer than the field, and shown whole in the tooltip and the drop-down.
class TElidedComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)
public:
    explicit TElidedComboBox(QWidget* parent = nullptr);

    // The text the field shows: the chosen entry, elided to the field's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vimago
