#pragma once

namespace kasa {

// LeakSanitizer suppressions for sanitized builds of the programs that load GTK and WebKit:
// fontconfig's caches and JavaScriptCore's process-wide data are allocated once and
// deliberately never freed by those libraries. Only allocations made inside those two libraries
// are covered; the project's own leaks are still reported.
inline constexpr const char* LIBRARY_LEAKS =
    "leak:libfontconfig.so\n"
    "leak:libjavascriptcoregtk-4.1.so\n";

}  // namespace kasa
