#include <QApplication>
#include <gtest/gtest.h>

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A camera library call on the window's thread once the capture program's windows exist (the
// binding's guard): the test that made it fails, with where it was made.
extern "C" void vimago_window_thread_camera_call()
{
    void* frames[24];
    const int n = ::backtrace(frames, 24);
    std::string where;
    if (char** names = ::backtrace_symbols(frames, n)) {
        for (int i = 2; i < n && i < 14; ++i)
            where += std::string("\n  ") + names[i];
        std::free(names);
    }
    if (const char* survey = std::getenv("VIMAGO_WINDOW_CALLS_SURVEY")) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        if (FILE* f = std::fopen(survey, "a")) {
            std::fprintf(f, "== %s.%s%s\n", test ? test->test_suite_name() : "?", test ? test->name() : "?",
                         where.c_str());
            std::fclose(f);
        }
        return;
    }
    ADD_FAILURE() << "the camera library was called on the window's thread:" << where;
}

// Every test program runs with a QApplication on the offscreen platform, so windows can be
// created and driven without a display.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
