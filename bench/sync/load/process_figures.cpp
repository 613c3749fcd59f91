/*
 * Reads CPU times and dropped connections from Linux's /proc and samples the server's memory and
 * database connections on a background thread. The CPU functions and the listen counter give
 * running totals, so a caller takes two readings and subtracts. ServerWatch finds PostgreSQL's
 * main process through its own connection, and its window is shared between the sampling thread
 * and the callers under a lock.
 */
#include "bench/sync/load/process_figures.hpp"

#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "bench/support/server_process.hpp"

namespace market::bench {
namespace {

// The fields of /proc/<pid>/stat after the command name; empty when the process is gone.
std::vector<std::string> stat_fields(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself contain spaces or ')', so the last ')'
  // ends it; 2 more characters skip it and the space. A vanished process leaves the text empty and
  // gives no fields.
  const auto name_end = text.rfind(')');
  if (name_end == std::string::npos) return {};
  std::istringstream rest(text.substr(name_end + 2));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// Field numbers of proc(5), counted from the state field (3) on.
constexpr std::size_t PPID = 4 - 3;
// Field 14 is at index 11, because the list starts with field 3.
constexpr std::size_t UTIME = 14 - 3;
constexpr std::size_t STIME = 15 - 3;
constexpr std::size_t CUTIME = 16 - 3;
constexpr std::size_t CSTIME = 17 - 3;

// The sum of two fields of clock ticks, in seconds; 0 when the fields are missing.
double seconds_of(const std::vector<std::string>& fields, std::size_t user = UTIME,
                  std::size_t system = STIME) {
  // With 100 ticks a second, 250 user and 50 system ticks make 3 s.
  if (fields.size() <= std::max(user, system)) return 0;
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[user]) + std::stod(fields[system])) / ticks;
}

constexpr const char* OTHER_CONNECTIONS =
    "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
    "AND backend_type = 'client backend' AND pid <> pg_backend_pid()";

}  // namespace

double cpu_seconds(pid_t pid) {
  return seconds_of(stat_fields(pid));
}

double postgres_cpu_seconds(pid_t postmaster) {
  // Back ends that have ended count through their parent's time for waited-for children.
  const std::vector<std::string> main = stat_fields(postmaster);
  // CUTIME and CSTIME keep the total from falling when a back end ends between two readings.
  double total = seconds_of(main) + seconds_of(main, CUTIME, CSTIME);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
    const std::vector<std::string> fields = stat_fields(std::stoi(name));
    // A process can end between the listing and the reading; its fields are then empty and it is
    // skipped.
    if (fields.size() > PPID && std::stoi(fields[PPID]) == postmaster) {
      total += seconds_of(fields);
    }
  }
  return total;
}

long listen_overflows() {
  // Pairs of lines: the field names after "TcpExt:", then their values.
  std::ifstream file("/proc/net/netstat");
  // Both lines begin with "TcpExt:", so reading a word from each in step keeps every name beside
  // its value.
  for (std::string names, values; std::getline(file, names) && std::getline(file, values);) {
    if (names.rfind("TcpExt:", 0) != 0) continue;
    std::istringstream name_words(names), value_words(values);
    for (std::string name, value; name_words >> name && value_words >> value;) {
      if (name == "ListenOverflows") return std::stol(value);
    }
  }
  return -1;
}

ServerWatch::ServerWatch(pid_t server, const std::string& database_url) : server_(server) {
  conn_ = PQconnectdb(database_url.c_str());
  if (PQstatus(conn_) != CONNECTION_OK) {
    const std::string message = PQerrorMessage(conn_);
    PQfinish(conn_);
    throw std::runtime_error("veritabanı: " + message);
  }
  // Looks up the back end's pid in the local /proc, so PostgreSQL must run on this machine.
  const std::vector<std::string> own = stat_fields(PQbackendPID(conn_));
  if (own.size() <= PPID) throw std::runtime_error("PostgreSQL süreci okunamadı");
  postmaster_ = std::stoi(own[PPID]);
  // Started last, once the connection and postmaster_ are set.
  thread_ = std::thread([this] { watch(); });
}

// The thread uses conn_, so it has to be joined before the connection is closed.
ServerWatch::~ServerWatch() {
  stop_ = true;
  thread_.join();
  PQfinish(conn_);
}

void ServerWatch::reset() {
  const std::lock_guard guard(lock_);
  window_ = {};
}

ServerWatch::Window ServerWatch::window() {
  const std::lock_guard guard(lock_);
  return window_;
}

void ServerWatch::watch() {
  while (!stop_) {
    const long rss = resident_kib(server_);
    PGresult* result = PQexec(conn_, OTHER_CONNECTIONS);
    // A failed query reads as -1, which shows in last_connections but cannot lower
    // most_connections.
    const long connections =
        PQresultStatus(result) == PGRES_TUPLES_OK ? std::stol(PQgetvalue(result, 0, 0)) : -1;
    PQclear(result);
    {
      // Locked only for the update, so reset and window do not wait for the query.
      const std::lock_guard guard(lock_);
      window_.last_rss_kib = rss;
      window_.peak_rss_kib = std::max(window_.peak_rss_kib, rss);
      window_.last_connections = connections;
      window_.most_connections = std::max(window_.most_connections, connections);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

}  // namespace market::bench
