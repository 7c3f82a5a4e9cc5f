// Under AddressSanitizer: fontconfig (2.14 at least) loses a few hundred
// bytes while it parses the system's font configuration, once per process,
// which the leak check at exit would report as the renderer's. The sanitizer
// runtime asks these functions for what not to report, and not to list the
// suppressed reports on every run.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
