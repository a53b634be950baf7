#pragma once
#include "designer/designersession.h"
#include "tests/support/testsupport.h"

#include <QStringList>

#include <memory>

namespace vimago::test {

// The data files an English designer needs in its program folder.
inline QStringList englishDesignerFiles()
{
    return {"VimagoPrintoutsEN.xml", "English.ini", "P_PaszportIcon.bmp", "Podstawowy.wmf"};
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
