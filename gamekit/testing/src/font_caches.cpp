// The games' tests draw canvas text as the canvas does. Pango keeps fontconfig patterns in
// per-process caches that are never freed and that the leak checker of sanitizer builds cannot
// trace to a root; those reports say nothing about the games, so they are suppressed.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
