/*
 * Follows the lock record of a data folder to the server that holds it, and polls until that
 * server answers.
 */
#include "market/launcher/folder_owner.hpp"

#include <stdexcept>
#include <string>
#include <thread>

#include "market/app/data_dir_lock.hpp"
#include "market/core/time/wall_clock.hpp"
#include "market/launcher/readiness.hpp"

namespace market::launcher {

int wait_for_folder_owner(const std::filesystem::path& data_dir) {
  const std::int64_t deadline = core::wall_ms() + READINESS_WAIT_MS;
  do {
    const auto holder = app::read_lock_record(data_dir);
    if (holder && holder->port && answers_health(*holder->port)) return *holder->port;
    std::this_thread::sleep_for(READINESS_PAUSE);
  } while (core::wall_ms() < deadline);
  throw std::runtime_error(std::string(SILENT_OWNER_MESSAGE));
}

}  // namespace market::launcher
