#pragma once

#include <mutex>
#include <string>

namespace market::hw {

// The turn to use one serial device: while the returned lock is held no other thread of this
// process gets the turn for the same device, so the bytes of two requests never interleave on
// the line. Names that lead to one device (a symbolic link, "/dev/../dev/ttyS0") share one
// turn; a name that does not resolve is taken as written. Waits for the turn; safe from any
// thread. Other processes are not coordinated.
std::unique_lock<std::mutex> take_port_turn(const std::string& port);

}  // namespace market::hw
