#pragma once
#include <QCursor>
#include <QGuiApplication>

namespace vimago {

// The hourglass for one stretch of work, back to normal however it ends. Without a GUI
// application (the data module also runs in programs without windows) it does nothing.
class WaitCursor {
public:
    WaitCursor() : m_set(qGuiApp != nullptr)
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_set;
};

}  // namespace vimago
