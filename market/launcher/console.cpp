/*
 * Fills each closed standard descriptor with /dev/null, in ascending order.
 */
#include "market/launcher/console.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace market::launcher {

void discard_output_without_console() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1) continue;
    const int null = ::open("/dev/null", O_RDWR);
    // open takes the lowest free number, often `fd` itself, which must then stay open.
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

}  // namespace market::launcher
