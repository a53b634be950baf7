/*
 * Builds a throwaway CMake project in a temporary directory, using the source tree's Vimago.cmake
 * and a copy of its data folder, whose only target is vimago_data. configure must run first: it
 * copies the shipped data files, writes src/CMakeLists.txt pointing at data(), folder() and the
 * merge tool, and configures build/. build then runs that target and hands back what the build
 * printed.
 */
#include "tests/support/programfolderbuild.h"

#include "tests/support/testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

#ifndef VIMAGO_SHIPPEDMERGE_SUPPORT
// Without a definition the merge tool is empty, and the generated call passes an empty MERGE_TOOL.
#define VIMAGO_SHIPPEDMERGE_SUPPORT ""
#endif

namespace vimago::test {

QString shippedMergeTool()
{
    return QStringLiteral(VIMAGO_SHIPPEDMERGE_SUPPORT);
}

void ProgramFolderBuild::configure()
{
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(data()));
    const QDir shipped(QStringLiteral(VIMAGO_SOURCE_DIR_SUPPORT "/data"));
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), data() + u'/' + name)) << name.toStdString();
    // The paths go into quoted CMake strings exactly as they stand.
    writeFile(m_dir.filePath(QStringLiteral("src/CMakeLists.txt")),
              QStringLiteral("cmake_minimum_required(VERSION 3.25)\n"
                             "project(folder NONE)\n"
                             "include(\"" VIMAGO_SOURCE_DIR_SUPPORT "/cmake/Vimago.cmake\")\n"
                             "vimago_program_folder_data(vimago_data \"%1\" DATA \"%2\" MERGE_TOOL \"%3\")\n")
                  .arg(folder(), data(), shippedMergeTool())
                  .toUtf8());
    QStringList configure{QStringLiteral("-S"), m_dir.filePath(QStringLiteral("src")),
                          QStringLiteral("-B"), m_dir.filePath(QStringLiteral("build"))};
    // Ninja is used when it is installed; otherwise cmake picks its default generator.
    if (haveTool(QStringLiteral("ninja")))
        configure << QStringLiteral("-G") << QStringLiteral("Ninja");
    QByteArray out, err;
    ASSERT_EQ(runTool(QStringLiteral("cmake"), configure, &out, &err), 0) << err.constData();
}

void ProgramFolderBuild::build(QByteArray* output)
{
    QByteArray out, err;
    ASSERT_EQ(runTool(QStringLiteral("cmake"),
                      {QStringLiteral("--build"), m_dir.filePath(QStringLiteral("build")),
                       QStringLiteral("--target"), QStringLiteral("vimago_data")},
                      &out, &err),
              0)
        << out.constData() << err.constData();
    // The output is only filled in after a successful build, because a failed ASSERT returns
    // first; it holds standard output followed by standard error.
    if (output)
        *output = out + err;
}

}  // namespace vimago::test
