// The capture program's start (its windows up, the photo area ready) on the installation's
// vimago.ini and on the same file with a 5 MB line in it: the start reads the file once and
// writes it once per batch of changes, so the large file costs its reading and one writing, not
// one of each per setting. Goal: the large file's start within 1.2 x the shipped one's.
#include "bench/ratioreporter.h"
#include "capture/mainwindow/frmmain.h"
#include "capture/mainwindow/vimagoprogram.h"
#include "platform/messages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace vimago;

namespace {

QByteArray shippedSettings()
{
    QFile file(QStringLiteral(VIMAGO_SOURCE_DIR "/cmake/firstinstall/vimago.ini"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A program folder of the build's files, with the given settings file.
void fillFolder(const QString& folder, const QByteArray& settings)
{
    const QDir bin(QStringLiteral(VIMAGO_BIN_DIR));
    for (const QFileInfo& f : bin.entryInfoList(QDir::Files)) {
        const QString name = f.fileName();
        const QString to = QDir(folder).filePath(name);
        if (name.startsWith(QLatin1String("lib")))
            QFile::link(f.absoluteFilePath(), to);
        else if (!f.isExecutable() && name != QLatin1String("vimago.ini"))
            QFile::copy(f.absoluteFilePath(), to);
    }
    QFile out(QDir(folder).filePath(QStringLiteral("vimago.ini")));
    out.open(QIODevice::WriteOnly);
    out.write(settings);
}

// One start, until the window is up with its photo area ready, then its close.
void startProgram(benchmark::State& state, const QByteArray& settings)
{
    RecordingMessages quiet;
    ScopedMessageService service(&quiet);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder, runtime;
        fillFolder(folder.path(), settings);
        qputenv("VIMAGO_HOME", QFile::encodeName(folder.path()));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(runtime.filePath(QStringLiteral("config"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(runtime.filePath(QStringLiteral("cache"))));
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TfrmMain* window = frmMain();
            if (window && window->isVisible() && window->PhotoArea().PhotoAreaReady &&
                !QApplication::activeModalWidget())
                window->RequestClose();
        });
        watch.start(1);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunFirstCopy(QStringLiteral("PREVINST:VimagoBenchStart")));
        state.PauseTiming();
        watch.stop();
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        state.ResumeTiming();
    }
}

void shippedFile(benchmark::State& state)
{
    startProgram(state, shippedSettings());
}

void fiveMegabyteLine(benchmark::State& state)
{
    QByteArray settings = shippedSettings();
    settings += "Notatka=" + QByteArray(5 << 20, 'x') + "\n";
    startProgram(state, settings);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter reporter;
    Repeated(benchmark::RegisterBenchmark("start/shipped", shippedFile))->Iterations(3);
    Repeated(benchmark::RegisterBenchmark("start/5MB line", fiveMegabyteLine))->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.printRatio("start on a 5 MB vimago.ini", "start/5MB line", "start/shipped", 1.2);
    return 0;
}
