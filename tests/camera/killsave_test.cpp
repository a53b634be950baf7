// A kill in the middle of a save leaves the camera's parameter file and the probe cache whole,
// and the debug log, cut back when it has grown too big, made of whole lines.
#include "camera/support/debuglog.h"
#include "tests/support/killsave.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(KillDuringCameraSave, CameraParameterFileIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("camera-parameters"));
}

TEST(KillDuringCameraSave, ProbeCacheIsOldOrNew)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("probe-cache"));
}

// The driver's log: starts (two empty lines, the start line, the date), each followed by
// numbered lines, until it is past the size at which the next start begins it anew. A start
// after a kill appends to a log still below that size; a cut-back log is empty until its start
// lines come. A kill can cut the line being written: it is the last one, or the next start
// ended it and follows it.
QString wholeLog(const QByteArray& bytes)
{
    if (bytes.size() > vimago::kDebugLogRestartSize + 200)
        return QStringLiteral("the log was not cut back: %1 bytes").arg(bytes.size());
    QList<QByteArray> lines = bytes.split('\n');
    const QByteArray tail = lines.takeLast();
    const QByteArray stamp = "2026-01-02 03:04:05:";
    const QString start[] = {QString(), QString(),
                             QStringLiteral("Vuvuvi zedavado version 1.0.0 Build:1 started"),
                             QStringLiteral("Date and time=2026-01-02 03:04:05")};
    static const QRegularExpression shot(QStringLiteral("^Shot (\\d+) taken, picture received$"));
    int started = 0;  // start lines of the current start seen, 4 when it is complete
    int next = 0;     // the number of the next shot line
    // Whether `cut` is the beginning of a line that may come here: the next one, or a start.
    const auto beginsALine = [&](const QByteArray& cut) {
        const QString expected = started == 4 ? QStringLiteral("Shot %1 taken, picture received").arg(next)
                                              : start[std::min(started, 3)];
        for (const QByteArray& whole : {stamp + expected.toUtf8() + '\r', stamp + '\r'})
            if (whole.startsWith(cut))
                return true;
        return false;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const QString message = QString::fromUtf8(line.mid(stamp.size()).chopped(1));
        const bool whole = line.startsWith(stamp) && line.endsWith('\r');
        if (whole && message.isEmpty()) {
            // A start, or one cut short by a kill and begun again.
            started = started == 1 ? 2 : 1;
            next = 0;
            continue;
        }
        if (whole && (started == 2 || started == 3) && message == start[started]) {
            ++started;
            continue;
        }
        if (whole && started == 4 && shot.match(message).captured(1) == QString::number(next)) {
            ++next;
            continue;
        }
        const bool startFollows = i + 1 < lines.size() && lines[i + 1] == stamp + '\r';
        if (!line.endsWith('\r') || !startFollows || !beginsALine(line.chopped(1)))
            return QStringLiteral("line %1 is out of place or not whole: %2")
                .arg(i)
                .arg(QString::fromUtf8(line));
    }
    if (!tail.isEmpty() && !beginsALine(tail))
        return QStringLiteral("the last line is neither whole nor begun: %1").arg(QString::fromUtf8(tail));
    return QString();
}

TEST(KillDuringCameraSave, DebugLogCutBackLeavesWholeLines)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("debug-log"), 50, wholeLog);
}
