#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace vimago::test {

// A small configured tree whose only target is the program folder's data target, made by the
// same function as the real build's, from a copy of data/ that a test may change as a new
// version of the suite would. The kept files are merged by the tree's own merge tool.
class ProgramFolderBuild {
public:
    // Fails the test (fatally) when the tree cannot be configured.
    void configure();
    // What the developer's `cmake --build` (and scripts/run) does to the program folder; the
    // build's output in *output.
    void build(QByteArray* output = nullptr);

    QString data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString folder() const { return m_dir.filePath(QStringLiteral("bin")); }
    QString record() const { return folder() + QStringLiteral(".shipped"); }
    QString inFolder(const char* name) const { return folder() + u'/' + QString::fromUtf8(name); }
    QString inData(const char* name) const { return data() + u'/' + QString::fromUtf8(name); }

private:
    QTemporaryDir m_dir;
};

// The build tree's program that gives a kept file what its shipped one has and it lacks.
QString shippedMergeTool();

}  // namespace vimago::test
