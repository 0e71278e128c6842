// Fontconfig keeps its configuration in globals for the life of the process; the leak checker of sanitizer
// builds would report them at exit. They are not ours and not per window, so they are suppressed here.

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
