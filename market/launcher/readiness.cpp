/*
 * Asks the loopback health endpoint, once or in a loop, whether a server is up.
 */
#include "market/launcher/readiness.hpp"

#include <thread>

#include <httplib.h>

#include "market/core/time/wall_clock.hpp"

namespace market::launcher {

bool answers_health(int port) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(false);
  client.set_connection_timeout(READINESS_ATTEMPT_TIMEOUT);
  client.set_read_timeout(READINESS_ATTEMPT_TIMEOUT);
  client.set_write_timeout(READINESS_ATTEMPT_TIMEOUT);
  const auto reply = client.Get("/api/health");
  // A failed request leaves the reply empty, so it is tested before its status is read.
  return reply && reply->status == 200;
}

bool wait_until_ready(int port) {
  const std::int64_t deadline = core::wall_ms() + READINESS_WAIT_MS;
  // The clock is checked after the attempt, which guarantees a first one.
  do {
    if (answers_health(port)) return true;
    std::this_thread::sleep_for(READINESS_PAUSE);
  } while (core::wall_ms() < deadline);
  return false;
}

}  // namespace market::launcher
