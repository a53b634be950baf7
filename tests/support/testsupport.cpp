/*
 * Test helpers: objects that point VIMAGO_HOME or XDG_CONFIG_HOME at a fresh temporary folder
 * while they live, paths into the source's data folder and the build's bin folder, a runner for
 * outside programs, and plain file reading and writing. Each folder object records whether its
 * variable was set and to what, and on destruction puts that back or unsets it. Nested objects
 * must therefore end in the reverse order of their making.
 */
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>

#ifndef VIMAGO_SOURCE_DIR_SUPPORT
#define VIMAGO_SOURCE_DIR_SUPPORT ""
#endif

namespace vimago::test {

ProgramFolder::ProgramFolder(const QStringList& copyFromData)
{
    m_hadHome = qEnvironmentVariableIsSet("VIMAGO_HOME");
    m_oldHome = qgetenv("VIMAGO_HOME");
    qputenv("VIMAGO_HOME", m_dir.path().toLocal8Bit());
    for (const QString& name : copyFromData)
        QFile::copy(sourceDataFile(name), file(name));
    // Permissions become owner read-write and read for others, whatever the source file's were, so
    // a test can rewrite the copies.
    for (const QString& name : copyFromData)
        QFile(file(name)).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

ProgramFolder::~ProgramFolder()
{
    if (m_hadHome)
        qputenv("VIMAGO_HOME", m_oldHome);
    else
        qunsetenv("VIMAGO_HOME");
}

void ProgramFolder::write(const QString& name, const QByteArray& bytes) const
{
    writeFile(file(name), bytes);
}

QByteArray ProgramFolder::read(const QString& name) const
{
    return readFile(file(name));
}

ConfigHome::ConfigHome()
{
    m_hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
}

ConfigHome::~ConfigHome()
{
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

QString sourceDataFile(const QString& name)
{
    return QStringLiteral(VIMAGO_SOURCE_DIR_SUPPORT "/data/") + name;
}

QString binFile(const QString& name)
{
    return QStringLiteral(VIMAGO_BIN_DIR_SUPPORT "/") + name;
}

int runTool(const QString& program, const QStringList& args, QByteArray* out, QByteArray* err,
            int timeoutMs)
{
    // Returns -1 when the program has not started within a minute, -2 when it was killed at the
    // timeout and -3 when it crashed; otherwise it returns the exit code.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(60000))
        return -1;
    // With stdin closed, a program that reads it sees end of input instead of waiting.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -2;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

bool haveTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // An ASSERT here returns from writeFile only; the calling test goes on after the recorded
    // failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace vimago::test
