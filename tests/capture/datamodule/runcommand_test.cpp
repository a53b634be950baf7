/*
 * Tests the command-line runner. ParseCommandLine accepts only programs inside the program folder
 * and splits the arguments itself. RunCommandLine hands the parsed program to a replaceable
 * starter and returns its answer, and BrowseForFolder shows a modal folder dialog. The fixture
 * places an executable shell script and a plain text file in the folder, and the script records
 * its arguments in args.txt so a real start can be checked. Tests that install their own starter
 * rely on TearDown to pass nullptr, which brings back the real start.
 */
#include "capture/datamodule/runcommand.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vimago;

namespace {

class RunCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A program that writes its arguments, one a line, beside itself.
        folder.write("VimagoDruk", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
        // Owner execute permission makes the script runnable. notes.txt is given no such
        // permission.
        QFile::setPermissions(folder.file("VimagoDruk"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.write("notes.txt", "not a program");
    }
    void TearDown() override { setProcessStarter(nullptr); }

    test::ProgramFolder folder;
};

TEST_F(RunCommand, ProgramsComeOnlyFromTheProgramFolder)
{
    // Every accepted line must resolve to this absolute path, whichever form named the program.
    const QString program = QDir(folder.path()).absoluteFilePath(QStringLiteral("VimagoDruk"));
    struct Row {
        QString line;
        bool accepted;
        QStringList arguments;
    };
    // Arguments split on spaces, with double quotes grouping words. Shell characters such as $( ;
    // ` ~ * stay literal text. A line is refused when it is empty or blank, when its program is
    // not an executable in the program folder, or when it climbs out with ../. The form sub/../ is
    // accepted because it resolves back into the folder.
    const Row rows[] = {
        {QStringLiteral("VimagoDruk -e"), true, {QStringLiteral("-e")}},
        {QStringLiteral("VimagoDruk.exe -e"), true, {QStringLiteral("-e")}},
        {program + QStringLiteral(" \"a b\" c"), true, {QStringLiteral("a b"), QStringLiteral("c")}},
        {QStringLiteral("VimagoDruk $(touch x);rm -rf ~ `id` *"), true,
         {QStringLiteral("$(touch"), QStringLiteral("x);rm"), QStringLiteral("-rf"),
          QStringLiteral("~"), QStringLiteral("`id`"), QStringLiteral("*")}},
        {QString(), false, {}},
        {QStringLiteral("   "), false, {}},
        {QStringLiteral("notes.txt"), false, {}},
        {QStringLiteral("sh -c id"), false, {}},
        {QStringLiteral("/bin/sh -c id"), false, {}},
        {QStringLiteral("../VimagoDruk"), false, {}},
        {QStringLiteral("sub/../VimagoDruk"), true, {}},
    };
    for (const Row& row : rows) {
        const auto parsed = ParseCommandLine(row.line);
        EXPECT_EQ(parsed.has_value(), row.accepted) << row.line.toStdString();
        // Program and arguments are compared only for lines that both parsed and were meant to
        // parse.
        if (parsed && row.accepted) {
            EXPECT_EQ(parsed->program, program);
            EXPECT_EQ(parsed->arguments, row.arguments) << row.line.toStdString();
        }
    }
}

TEST_F(RunCommand, StartsWithoutWaitingAndReportsWhetherItStarted)
{
    QString startedProgram;
    QString startedIn;
    // The starter receives the program, the arguments and the working folder. Returning false
    // shows that RunCommandLine passes the starter's answer back.
    setProcessStarter([&](const QString& program, const QStringList&, const QString& folder) {
        startedProgram = program;
        startedIn = folder;
        return false;
    });
    EXPECT_FALSE(RunCommandLine(QStringLiteral("VimagoDruk -e")));
    EXPECT_TRUE(startedProgram.endsWith(QLatin1String("/VimagoDruk")));
    EXPECT_EQ(startedIn, QDir::currentPath());
    startedProgram.clear();
    // A program outside the folder is refused before the starter is reached.
    EXPECT_FALSE(RunCommandLine(QStringLiteral("missing -e")));
    EXPECT_TRUE(startedProgram.isEmpty());

    setProcessStarter(nullptr);
    ASSERT_TRUE(RunCommandLine(QStringLiteral("VimagoDruk -e \"two words\"")));
    // The started program runs on its own; wait for what it leaves behind.
    QElapsedTimer clock;
    clock.start();
    // Checks every 20 ms, for up to two minutes, until both argument lines are written, because
    // the start does not wait for the script.
    while (test::readFile(folder.file("args.txt")).count('\n') < 2 && clock.elapsed() < 120000)
        QThread::msleep(20);
    EXPECT_EQ(test::readFile(folder.file("args.txt")), QByteArray("-e\ntwo words\n"));
}

// Answers the folder dialog once it is open.
void whenDialogOpens(const std::function<void(QFileDialog*)>& answer)
{
    // The timer has no parent and deletes itself once it finds the dialog. It must be armed before
    // BrowseForFolder, whose modal loop blocks the test and is what lets the timer fire.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Stopped before answering, so a later tick cannot run the answer a second time.
            poll->stop();
            poll->deleteLater();
            answer(dialog);
        }
    });
    poll->start(10);
}

TEST_F(RunCommand, FolderDialogOpensAtTheStartFolderAndGivesTheChoice)
{
    QDir(folder.path()).mkpath(QStringLiteral("Zdjecia"));
    const QString start = QDir(folder.path()).absoluteFilePath(QStringLiteral("Zdjecia"));
    QString opened;
    bool modal = false;
    whenDialogOpens([&](QFileDialog* dialog) {
        opened = dialog->directory().absolutePath();
        modal = dialog->windowModality() == Qt::ApplicationModal;
        static_cast<QDialog*>(dialog)->accept();
    });
    QString chosen = QStringLiteral("old");
    // The start folder is passed with a trailing slash, yet the dialog shows it, and returns it,
    // without one.
    EXPECT_TRUE(BrowseForFolder(QStringLiteral("Wybierz folder"), start + QLatin1Char('/'),
                                QString(), chosen));
    EXPECT_EQ(opened, start);
    EXPECT_TRUE(modal);
    EXPECT_EQ(chosen, start);

    whenDialogOpens([](QFileDialog* dialog) { dialog->reject(); });
    // Cancelling returns false and clears the earlier choice instead of keeping it.
    EXPECT_FALSE(BrowseForFolder(QStringLiteral("Wybierz folder"), start, QString(), chosen));
    EXPECT_TRUE(chosen.isEmpty());
}

}  // namespace
