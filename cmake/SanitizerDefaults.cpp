// Leak-checker defaults built into every sanitized program, so a plain ctest run checks as CI does.
//
// Thread-local storage is not scanned for pointers: GCC 12's leak checker now and then dies scanning the
// dynamic TLS blocks of the libraries the GL driver loads ("Tracer caught signal 11" after a passing test).
// The game keeps nothing only in thread-local storage past exit (its thread_local caches are destroyed before
// the check runs), so no leak of its own hides behind this. What the system libraries keep there for the
// life of the process is then reachable from nothing and is suppressed by library, below.
extern "C" const char* __lsan_default_options() { return "use_tls=0:print_suppressions=0"; }

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libglib-2.0.so\n"
         "leak:libSDL2-2.0.so\n"
         "leak:ld-linux-x86-64.so\n"
         "leak:add_to_global_resize\n"
         "leak:_dl_map_object_deps\n";
}
