// The text files a program reads at its start or on a click, small and large: a language file
// section by section, and the help text's paragraphs. The time of an element should not grow
// with the file: the ratio of the large file's time per element to the small one's is near 1.
#include "bench/ratioreporter.h"
#include "common/langfile.h"
#include "platform/inifile.h"
#include "platform/rtfreader.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <string>

using namespace vimago;

namespace {

constexpr int kFewSections = 2000;
constexpr int kManySections = 40000;
constexpr int kFewParagraphs = 20000;
constexpr int kManyParagraphs = 400000;

// As a studio's edited language file: a section a window, a few texts each.
QByteArray languageFile(int sections)
{
    QByteArray text = "[Misc]\r\nsDoPrint=Drukuj\r\n";
    for (int i = 0; i < sections; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "[Form" + n + "]\r\nForm" + n + ".Caption=Okno " + n + "\r\nForm" + n +
                ".Button.Caption=Przycisk\r\n";
    }
    return text;
}

void readLanguageFile(benchmark::State& state)
{
    const QByteArray bytes = languageFile(int(state.range(0)));
    for (auto _ : state) {
        LanguageFile file(QStringLiteral("Polish.ini"), IniDocument::fromText(bytes));
        benchmark::DoNotOptimize(file.value(QStringLiteral("Misc"), QStringLiteral("sDoPrint")));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Empty paragraphs, and a few words in each second one.
QByteArray helpText(int paragraphs)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 ";
    for (int i = 0; i < paragraphs; ++i)
        rtf += (i % 2) ? "\\par\n" : "Zdj\\'eacie \\b do\\b0  dokumentu\\par\n";
    return rtf + "}";
}

void readHelpText(benchmark::State& state)
{
    const QByteArray rtf = helpText(int(state.range(0)));
    for (auto _ : state) {
        QTextDocument document;
        benchmark::DoNotOptimize(RtfReader::read(rtf, document).ok());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void perElement(const RatioReporter& reporter, const char* what, const std::string& name, int few,
                int many)
{
    const double small = reporter.timeOf(name + "/" + std::to_string(few)) / few;
    const double large = reporter.timeOf(name + "/" + std::to_string(many)) / many;
    if (small > 0 && large > 0)
        std::printf("%-34s %7.3f  (goal <= 2.0)%s\n", what, large / small,
                    large / small <= 2.0 ? "" : "  MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    Repeated(benchmark::RegisterBenchmark("language file", readLanguageFile)
                 ->Arg(kFewSections)
                 ->Arg(kManySections));
    Repeated(benchmark::RegisterBenchmark("help text", readHelpText)
                 ->Arg(kFewParagraphs)
                 ->Arg(kManyParagraphs));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nper element, large file / small file\n");
    perElement(reporter, "language file 40000 / 2000 sect.", "language file", kFewSections,
               kManySections);
    perElement(reporter, "help text 400000 / 20000 par.", "help text", kFewParagraphs,
               kManyParagraphs);
    benchmark::Shutdown();
    return 0;
}
