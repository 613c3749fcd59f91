#pragma once

#include <httplib.h>

namespace market::app {

// The framework compresses a reply in the encoding the request accepts, Brotli before gzip,
// and its Brotli runs at the slowest setting: a 1 MB report takes 1.6 s to compress that way
// and 40 ms as gzip, far longer than sending it whole. This leaves `request` accepting gzip
// only, where it accepted gzip, and no compression otherwise, so that the reply the framework
// writes for it is gzip or plain. Call before the framework writes the reply, on the worker
// that answers the request; `request` must be the framework's own, which it does not hold
// const.
void accept_fast_encoding_only(const httplib::Request& request);

}  // namespace market::app
