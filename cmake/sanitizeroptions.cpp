// The run-time options of AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer, compiled
// into every program of the Sanitize build (cmake/TarvikBuild.cmake), so that a program reports the
// same way whoever starts it. ASAN_OPTIONS, LSAN_OPTIONS and UBSAN_OPTIONS still override them.

extern "C" {

// Every finding ends the program with a failing status; a stack frame is checked after its function
// returned, and a static object read before its initialiser ran is reported.
//
// Leaks are not looked for at exit (detect_leaks=0): the memory Qt's libraries keep for the process
// is reported with stacks cut short inside them (they are built without frame pointers), so that
// they cannot be told from ours by a suppression. The report hosts of the print routines, which
// once lived to the end of the run, go with their previews; the form tests check that none stays
// (testing/loggedinclient.cpp). A leak hunt runs a program with
// ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 (whole stacks, much slower).
//
// The sizes of new and delete are not compared (new_delete_type_mismatch=0): the web engine's own
// library (Chromium inside QtWebEngineCore) frees objects of its own through a base of another size
// as its pages close, which every test that shows a web page meets, wholly inside that library.
const char* __asan_default_options() {
    return "halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:"
           "detect_leaks=0:new_delete_type_mismatch=0";
}

const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

// Memory that libraries below the program keep to the end on purpose (caches built once per process,
// never freed at exit). Only allocations made inside these libraries are named; a leak of ours shows.
const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

} // extern "C"
