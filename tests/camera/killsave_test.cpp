// A kill in the middle of a save leaves the camera's parameter file and the probe cache whole,
// and the debug log, cut back when it has grown too big, made of whole lines.
#include "camera/debuglog.h"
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
// lines come.
QString wholeLog(const QByteArray& bytes)
{
    if (bytes.size() > vimago::kDebugLogRestartSize + 200)
        return QStringLiteral("the log was not cut back: %1 bytes").arg(bytes.size());
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.takeLast().isEmpty())
        return QStringLiteral("the last line is cut");
    const QString start[] = {QString(), QString(),
                             QStringLiteral("Vuvuvi zedavado version 1.0.0 Build:1 started"),
                             QStringLiteral("Date and time=2026-01-02 03:04:05")};
    static const QRegularExpression shot(QStringLiteral("^Shot (\\d+) taken, picture received$"));
    int started = 0;  // start lines of the current start seen, 4 when it is complete
    int next = 0;     // the number of the next shot line
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (!line.endsWith('\r') || !line.startsWith("2026-01-02 03:04:05:"))
            return QStringLiteral("line %1 is not whole: %2").arg(i).arg(QString::fromUtf8(line));
        const QString message = QString::fromUtf8(line.mid(20).chopped(1));
        if (message.isEmpty()) {
            // A start, or one cut short by a kill and begun again.
            started = started == 1 ? 2 : 1;
            next = 0;
        } else if (started == 2 || started == 3) {
            if (message != start[started])
                return QStringLiteral("line %1 is out of place: %2").arg(i).arg(message);
            ++started;
        } else if (started != 4 || shot.match(message).captured(1) != QString::number(next++)) {
            return QStringLiteral("line %1 is out of place: %2").arg(i).arg(message);
        }
    }
    return QString();
}

TEST(KillDuringCameraSave, DebugLogCutBackLeavesWholeLines)
{
    vimago::test::expectSavesSurviveKills(QStringLiteral("debug-log"), 50, wholeLog);
}
