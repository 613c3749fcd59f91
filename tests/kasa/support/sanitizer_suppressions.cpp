// Read by LeakSanitizer at the end of a sanitized test run (the window tests load GTK and
// WebKit); see kasa/library_leaks.hpp.
#include "kasa/library_leaks.hpp"

extern "C" const char* __lsan_default_suppressions() {
  return kasa::LIBRARY_LEAKS;
}
