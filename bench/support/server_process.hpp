#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>

// market-server as a process of its own, for start-up measurements.
namespace market::bench {

// A loopback port that was free a moment ago.
int free_port();

// Starts market-server in local mode on `data_dir` and `port`, its output discarded;
// `environment` adds variables or replaces these (MARKET_MODE=cloud for the cloud).
pid_t start_server(const std::filesystem::path& data_dir, int port,
                   const std::map<std::string, std::string>& environment = {});

// Whether GET /api/health on `port` answers 200 within 50 ms.
bool healthy(int port);

// The process's resident memory in KiB, -1 when it cannot be read.
long resident_kib(pid_t pid);

// The most resident memory the process has had, in KiB, -1 when it cannot be read.
long peak_resident_kib(pid_t pid);

// Starts the server, waits until it is healthy and returns the seconds that took; the server
// is then stopped (SIGTERM) and reaped.
double seconds_until_healthy(const std::filesystem::path& data_dir);

}  // namespace market::bench
