// Points LeakSanitizer at tests/lsan.supp whenever the test program runs, so that a sanitizer
// build reports every leak but the runtime's own known ones, however it is started (ctest, the
// sanitizer script, or by hand). An LSAN_OPTIONS setting in the environment still overrides it.

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "suppressions=\"" BRINDLE_SOURCE_DIR "/tests/lsan.supp\"";
}
