#pragma once

#include <netinet/in.h>

// Plain sockets on 127.0.0.1 for the test support that needs them below the HTTP library.
namespace market::test {

sockaddr_in loopback_address(int port);

// A socket listening on 127.0.0.1:port (0: any free port) with room for `backlog` waiting
// connections, or -1 when it cannot be bound. Without `reuse` (SO_REUSEADDR), as the HTTP
// library binds, a port that still holds closed connections (TIME_WAIT) is not taken.
int listen_on_loopback(int port, bool reuse, int backlog);

}  // namespace market::test
