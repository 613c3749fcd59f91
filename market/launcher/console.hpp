#pragma once

namespace market::launcher {

// A program started without a console (from a desktop menu) may have no standard input, output
// or error at all; the first file it opens would then take one of those numbers and receive
// whatever is printed. Each of the three that is not open is pointed at /dev/null, so printing
// is discarded. Call first thing in main, before any thread starts or any file is opened.
void discard_output_without_console();

}  // namespace market::launcher
