// Linked into every target. Fontconfig keeps caches it never frees; they are no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
