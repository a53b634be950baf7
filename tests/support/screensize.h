#pragma once
// A test that needs a screen of a given size: Qt's offscreen platform takes its screens from a
// JSON file (its "configfile" option), so the test runs again in a child of its own program on
// such a screen.
#include <QRect>
#include <QSize>
#include <QStringList>

class QWidget;

namespace vimago::test {

// True in the child, on one screen of `size`; in the test itself the child runs the current
// test, its failures are reported, and false is returned.
bool runsOnScreen(QSize size);

// Top-level windows of `windows` whose frame stands out of the screen's free area: "name x,y wxh".
QStringList windowsOffScreen(const QList<QWidget*>& windows);

}  // namespace vimago::test
