/*
 * Answers each message box a test brings up: a 5 ms timer finds the active modal box, records its
 * text once and presses Return in its window.
 */
#include "tests/capture/mainwindow/photosafetest.h"

#include <QApplication>
#include <QMessageBox>
#include <QWindow>
#include <QtTest/QTest>

namespace vimago::test {

AnsweredBoxes::AnsweredBoxes()
{
    m_answer.setInterval(5);
    QObject::connect(&m_answer, &QTimer::timeout, &m_answer, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
            return;
        // The property marks a box already seen, so a box still open at the next tick is answered
        // again but its text is not recorded twice.
        if (box->property("answered").isNull())
            texts.push_back(box->text());
        box->setProperty("answered", true);
        QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    m_answer.start();
}

}  // namespace vimago::test
