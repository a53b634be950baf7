#pragma once
#include "designer/designersession.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace vimago::test {

// The data files an English designer needs in its program folder.
inline QStringList englishDesignerFiles()
{
    return {"VimagoPrintoutsEN.xml", "English.ini", "P_PaszportIcon.bmp", "Podstawowy.wmf"};
}

// The focus leaves `control`, which commits what was typed.
inline void leave(QWidget* control)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(control, &out);
}

// A view that records what the session asks it to show.
struct RecordingView : DesignerView {
    QStringList changed;
    QList<int> renamed;
    QList<int> selected;
    int bandsArrangedCount = 0;
    QString contourAnswer;
    void controlChanged(const QString& name) override { changed << name; }
    void bandsArranged() override { ++bandsArrangedCount; }
    void listEntryRenamed(int index) override { renamed << index; }
    void listSelected(int index) override { selected << index; }
    QString chooseContourFile(const QString&) override { return contourAnswer; }
};

}  // namespace vimago::test
