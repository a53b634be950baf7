#pragma once
#include <QByteArray>

#include <functional>

namespace vimago::test {

// `work` run in a forked child: how far its resident memory rose above what it held when the
// work began (kilobytes, from the kernel's high-water mark), and the text `work` returned.
// peakKb is -1 when the child did not report.
struct ChildPeak {
    long peakKb = -1;
    QByteArray answer;
};
ChildPeak peakInChild(const std::function<QByteArray()>& work);

}  // namespace vimago::test
