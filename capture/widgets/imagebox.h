#pragma once
#include <QImage>
#include <QWidget>
#include <functional>

namespace vimago {

// A picture on a window: drawn stretched to the control's bounds or at its own size from the
// top-left corner. Holds the picture itself, so hidden images keep photos as well.
class TImage : public QWidget {
    Q_OBJECT
public:
    using TMouseEvent = std::function<void(TImage* sender, Qt::MouseButton button,
                                           Qt::KeyboardModifiers shift, int x, int y)>;
    using TMouseMoveEvent =
        std::function<void(TImage* sender, Qt::KeyboardModifiers shift, int x, int y)>;
    using TNotifyEvent = std::function<void(TImage* sender)>;

    explicit TImage(QWidget* parent = nullptr);

    const QImage& Picture() const { return m_picture; }
    // Changes to the picture show at once.
    void setPicture(const QImage& picture);
    QImage& PictureForEdit() { return m_picture; }
    // Call after changing the picture through PictureForEdit().
    void PictureChanged() { update(); }

    bool Stretch() const { return m_stretch; }
    void setStretch(bool v);

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QImage m_picture;
    bool m_stretch = true;
};

}  // namespace vimago
