// A day in the studio, shortened: the capture program itself (its windows in their order and
// its message loop) on the simulated camera, with the live view running, a shot every few
// seconds, its reception and a sheet file after each shot. Measures the resident memory, the
// open file descriptors and the threads as the shots go by.
//
//   VIMAGO_SOAK_SHOTS        shots in the run (default 110, at least 20)
//   VIMAGO_SOAK_INTERVAL_MS  from one shot to the next (default 2000)
#include "camera/binding/cameralibrary.h"
#include "capture/mainwindow/camerasession.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/vimagoprogram.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

using namespace vimago;

namespace {

// The printout chosen before each accept, found by its text in the printouts list; when it is
// absent, the run ends with a failure that names it.
constexpr const char* kSheet = "Plik JPEG 35x45 (2x2) 300 dpi";
// Shots before the steady state: the warm sample is taken at this shot, the memory slope starts at
// its entry, and a run is raised to at least twice this many shots.
constexpr int kWarmShots = 10;

struct Sample {
    long rssKb = 0;
    int fds = 0;
    int threads = 0;
};

// Reads VmRSS and Threads from /proc/self/status; a line "VmRSS:   51200 kB" yields 51200, the
// first field after the label. The fields stay 0 when the file cannot be opened. The descriptors
// are counted as the entries of /proc/self/fd.
Sample sample()
{
    Sample s;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                s.rssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
            else if (line.startsWith("Threads:"))
                s.threads = line.mid(8).trimmed().toInt();
        }
    s.fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                 QDir::System).size());
    return s;
}

// An unset or non-numeric variable gives the fallback unchanged; a number below least is raised to
// it, so VIMAGO_SOAK_SHOTS=5 runs 20 shots.
int setting(const char* name, int fallback, int least)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? std::max(v, least) : fallback;
}

// Questions get their default answer; what was shown is counted, and the first few kept.
class StudioMessages : public MessageService {
public:
    // Every message is counted, but only the first five texts are kept for printing. Yes/No
    // questions get Yes, and every other kind gets Ok.
    MsgResult show(MsgKind, const QString&, const QString& text, MsgButtons buttons) override
    {
        if (++count <= 5)
            first.push_back(text);
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgResult::Yes
                                                                                 : MsgResult::Ok;
    }
    // Any request for text gets "Studio", whatever its prompt or default.
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override
    {
        return QStringLiteral("Studio");
    }
    int count = 0;
    QStringList first;
};

// The program folder as installed, with the simulated camera, and the user's own folders.
class Studio {
public:
    // Must be built after the QApplication, since it asks the primary screen for its depth. The
    // environment variables point the program, started later by RunFirstCopy, at these temporary
    // folders.
    Studio()
    {
        const QDir data(QStringLiteral(VIMAGO_SOURCE_DIR "/data"));
        for (const QString& name : data.entryList(QDir::Files))
            QFile::copy(data.filePath(name), home(name));
        QFile::link(QStringLiteral(VIMAGO_SIM_EDSDK), home(QString::fromLatin1(kEdsdkFileName)));
        QFile::link(QStringLiteral(VIMAGO_SIM_EDSIMAGE), home(QString::fromLatin1(kEdsImageFileName)));
        QDir().mkpath(photos());
        const QByteArray depth = QByteArray::number(QGuiApplication::primaryScreen()->depth());
        write(home(QStringLiteral("vimago.ini")),
              "[Ustawienia]\nIsCamera=2\nOnlineView=2\nLanguage=Polish.ini\nDaneTeleAdresowe=Studio\n"
              "ColorDepth=" + depth + "\nPathFoto=" + QFile::encodeName(photos()) + "/\n");
        const QString config = m_user.filePath(QStringLiteral("config"));
        QDir().mkpath(config + QStringLiteral("/VuvuviZedavado"));
        write(config + QStringLiteral("/VuvuviZedavado/registry.ini"),
              "[Software\\VuvuviZedavado]\nCheckBoxDebug=1\nCheckBoxProbeRemoteParameters=0\n");
        qputenv("VIMAGO_HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_user.filePath(QStringLiteral("cache"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_user.path()));
    }
    QString home(const QString& name) const { return m_home.filePath(name); }
    QString photos() const { return home(QStringLiteral("Zdjecia")); }
    int files(const QString& pattern) const
    {
        return int(QDir(photos()).entryList({pattern}, QDir::Files).size());
    }

private:
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    // Both folders and their contents are removed when the Studio is destroyed, at the end of its
    // benchmark iteration, after the program has closed.
    QTemporaryDir m_home;
    QTemporaryDir m_user;
};

// Looked up on every tick rather than kept, since the window can appear or go between ticks;
// nullptr while no TfrmMain is a top-level widget.
TfrmMain* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<TfrmMain*>(w))
            return main;
    return nullptr;
}

struct SoakResult {
    int shots = 0;
    int sheets = 0;
    Sample start, warm, last, closed;
    std::vector<long> rssKb;  // after each shot's sheet
    QString failure;

    // KB per 100 shots after the first ten: the least-squares slope over every shot, which
    // one shot's passing peak does not move as it moves the difference of two.
    double growthPer100() const
    {
        // The least-squares slope (n Σxy − Σx Σy) / (n Σxx − (Σx)²) in KB per shot, times 100,
        // from index kWarmShots − 1 = 9, the entry after the tenth shot. Memory rising 10 KB a
        // shot gives 1000. With fewer than two entries, d is 0 and so is the result.
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (size_t i = kWarmShots - 1; i < rssKb.size(); ++i) {
            const double x = double(i), y = double(rssKb[i]);
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double d = n * sxx - sx * sx;
        return d > 0 ? 100.0 * (n * sxy - sx * sy) / d : 0;
    }
};

// The operator: waits for the live view, then shoots, waits for the photo and saves the sheet,
// again and again; at the end closes the main window, which ends the program.
SoakResult soak(const Studio& studio, int shots, int intervalMs)
{
    // Sampled before the program starts, so this is the bench process alone.
    SoakResult r;
    r.start = sample();
    QElapsedTimer sinceShot;
    QElapsedTimer waiting;
    waiting.start();
    QString lastPhoto;
    bool shooting = false;
    // The operator's hand: a 20 ms timer served by the message loop that RunFirstCopy runs, so it
    // is started before that call; each tick takes at most one step.
    QTimer hand;
    hand.setInterval(20);
    // Records the failure (empty for a finished run), stops the hand so no later tick acts, and
    // closes the main window, which ends RunFirstCopy.
    auto end = [&](const QString& failure) {
        r.failure = failure;
        hand.stop();
        if (TfrmMain* w = mainWindow())
            w->close();
    };
    QObject::connect(&hand, &QTimer::timeout, [&] {
        TfrmMain* w = mainWindow();
        // A 120 s watchdog, restarted at each shot and after each sheet; the message says which
        // wait ran out and, when the window exists, gives its status text.
        if (waiting.elapsed() > 120000)
            return end((shooting ? QStringLiteral("no photo arrived after shot %1").arg(r.shots)
                                 : QStringLiteral("the live view did not run after shot %1").arg(r.shots)) +
                       (w ? QStringLiteral(", status \"%1\"").arg(w->Form().StatusText(1)) : QString()));
        if (!w || !w->isVisible())
            return;
        if (shooting) {
            // A photo counts only when its file name differs from the last one, so the previous
            // shot's photo does not end the wait.
            if (w->Photo().File().isEmpty() || w->Photo().File() == lastPhoto)
                return;
            // The photo is in: the sheet of it, as the operator's accept makes it.
            lastPhoto = w->Photo().File();
            shooting = false;
            const int index = w->Form().cbPrintouts->findText(QString::fromUtf8(kSheet));
            if (index < 0)
                return end(QStringLiteral("no printout \"%1\"").arg(QString::fromUtf8(kSheet)));
            if (w->Form().cbPrintouts->currentIndex() != index)
                w->Form().cbPrintouts->setCurrentIndex(index);
            w->Form().btnZatwierdz->click();
            // Counted after the accept returns, with the memory sample right after each sheet, so
            // rssKb gets one entry per shot.
            r.sheets = studio.files(QStringLiteral("FSET_*.jpg"));
            r.rssKb.push_back(sample().rssKb);
            if (r.shots == kWarmShots)
                r.warm = sample();
            if (r.shots >= shots) {
                r.last = sample();
                return end(QString());
            }
            // Restarting the wait here puts the restart of the live view for the next shot under
            // the 120 s limit.
            waiting.start();
            return;
        }
        // A shot stops the live view; the operator starts it again for the next one.
        if (!w->CameraSide().Camera().LiveViewRunning()) {
            if (!w->Form().BtnVideo->isChecked() && w->Form().BtnVideo->isEnabled())
                w->Form().BtnVideo->click();
            return;
        }
        // The interval holds only between shots, so the first goes as soon as the shoot button is
        // enabled. sinceShot starts at the click, so the interval includes the photo's reception
        // and the sheet.
        if (!w->Form().btnShoot->isEnabled() ||
            (r.shots > 0 && sinceShot.elapsed() < intervalMs))
            return;
        sinceShot.start();
        waiting.start();
        shooting = true;
        ++r.shots;
        w->Form().btnShoot->click();
    });
    hand.start();
    // Returns when the main window has closed; the closed sample is taken after that.
    RunFirstCopy(QStringLiteral("vimago-soak"));
    r.closed = sample();
    return r;
}

// Kept outside the benchmark so that printFigures can read it after the run has been reported.
SoakResult g_result;

void studioDay(benchmark::State& state)
{
    const int shots = setting("VIMAGO_SOAK_SHOTS", 110, 2 * kWarmShots);
    const int interval = setting("VIMAGO_SOAK_INTERVAL_MS", 2000, 0);
    StudioMessages messages;
    ScopedMessageService service(&messages);
    for (auto _ : state) {
        Studio studio;
        g_result = soak(studio, shots, interval);
    }
    const SoakResult& r = g_result;
    for (const QString& text : messages.first)
        std::printf("message: %s\n", text.toLocal8Bit().constData());
    if (!r.failure.isEmpty()) {
        // A failed run reports an error instead of counters, and printFigures then prints nothing.
        state.SkipWithError(r.failure.toStdString().c_str());
        return;
    }
    state.counters["shots"] = r.shots;
    state.counters["sheets"] = r.sheets;
    state.counters["rss_kb_per_100_shots"] = r.growthPer100();
    // Descriptor and thread growth run from shot 10 to the last shot, leaving out what the program
    // opens while starting.
    state.counters["fds_growth"] = r.last.fds - r.warm.fds;
    state.counters["threads_growth"] = r.last.threads - r.warm.threads;
    state.counters["messages"] = messages.count;
}
BENCHMARK(studioDay)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void printFigures()
{
    const SoakResult& r = g_result;
    // With no more than kWarmShots shots, there is no span after the warm-up to judge.
    if (!r.failure.isEmpty() || r.shots <= kWarmShots)
        return;
    std::printf("\n%d shots, %d sheets\n", r.shots, r.sheets);
    std::printf("%-30s %10s %10s %10s %10s\n", "", "start", "shot 10", "last shot", "closed");
    std::printf("%-30s %10ld %10ld %10ld %10ld\n", "resident memory [KB]", r.start.rssKb,
                r.warm.rssKb, r.last.rssKb, r.closed.rssKb);
    std::printf("%-30s %10d %10d %10d %10d\n", "open file descriptors", r.start.fds, r.warm.fds,
                r.last.fds, r.closed.fds);
    std::printf("%-30s %10d %10d %10d %10d\n", "threads", r.start.threads, r.warm.threads,
                r.last.threads, r.closed.threads);
    auto line = [](const char* what, double value, double goal, const char* unit) {
        std::printf("%-34s %9.2f %s  (goal <= %.0f)%s\n", what, value, unit, goal,
                    value <= goal ? "" : "  MISSED");
    };
    std::printf("\nafter the first %d shots:\n", kWarmShots);
    // growthPer100 is in KB, divided by 1024 for MB, against a goal of 1 MB per 100 shots.
    line("memory growth per 100 shots", r.growthPer100() / 1024.0, 1, "MB");
    // The plain difference of two samples is shown with no goal, since one passing peak moves it.
    std::printf("%-34s %9.2f MB\n", "  (last shot less shot 10)", (r.last.rssKb - r.warm.rssKb) / 1024.0);
    // Goal 0: a descriptor or thread left open on every shot shows here as growth.
    line("file descriptor growth", r.last.fds - r.warm.fds, 0, "");
    line("thread growth", r.last.threads - r.warm.threads, 0, "");
}

}  // namespace

int main(int argc, char** argv)
{
    // Uses the offscreen platform unless one is set, so the run needs no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printFigures();
    return 0;
}
