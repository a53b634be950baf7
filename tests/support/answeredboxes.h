#pragma once
// The real message boxes while the object lives, each answered with Enter through its own window
// once that is shown, as the operator answers them; their texts kept. Header only: the programs
// that use it have the widgets' message service (common) already.
#include "common/widgetmessages.h"
#include "platform/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <QtTest/QTest>

namespace vimago::test {

class AnsweredBoxes {
public:
    AnsweredBoxes()
    {
        m_answer.setInterval(5);
        QObject::connect(&m_answer, &QTimer::timeout, &m_answer, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            if (box->property("answered").isNull())
                texts.push_back(box->text());
            box->setProperty("answered", true);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        m_answer.start();
    }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    QStringList texts;

private:
    WidgetMessages m_boxes;
    ScopedMessageService m_service{&m_boxes};
    QTimer m_answer;
};

}  // namespace vimago::test
