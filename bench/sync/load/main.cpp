// The cloud under many shop computers: a release market-server in cloud mode, started here as
// a process of its own on a PostgreSQL database, with organisations and paired devices set up
// through its own routes; then every device runs on a thread of its own, each few seconds
// pushing one sale's rows and pulling from its cursor until nothing remains, on one
// keep-alive connection a cycle. Prints, per load step, the requests a second, the client-side
// latency of pushes and pulls, failures, connections the kernel dropped for a full listening
// queue (of the whole machine), the CPU of the server and of PostgreSQL, the server's memory
// and the database connections it holds.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target market-sync-load
//   build/release/market-sync-load --database=$(scripts/test-postgres start /tmp/pg-load)
//
// Options (defaults in brackets): --orgs [100], --devices-per-org [10], --intervals in ms, one
// load step each, shortest last [5000], --warmup seconds a step [20], --seconds measured a
// step [150], --stop-p99-ms: no further step once a p99 passes it [2000]. The database should
// be a fresh one; the set-up is not measured.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/server_process.hpp"
#include "bench/support/timing.hpp"
#include "bench/sync/load/cloud_setup.hpp"
#include "bench/sync/load/process_figures.hpp"
#include "bench/sync/load/simulated_device.hpp"
#include "market/app/server/http_server.hpp"
#include "market/core/security/uid.hpp"
#include "market/db/database.hpp"

namespace market::bench {
namespace {

using Clock = std::chrono::steady_clock;

// What the command line leaves out keeps the default here. The database URL has no default: it
// stays empty, and read_options refuses to go on without it.
struct Options {
  std::string database_url;
  int orgs = 100;
  int devices_per_org = 10;
  std::vector<int> intervals_ms{5000};
  int warmup_s = 20;
  int seconds = 150;
  double stop_p99_ms = 2000;
};

// Collects the arguments by name first, then takes the known names out of the map, so whatever is
// left over at the end is an unknown option. An option given twice counts with its last value.
Options read_options(int argc, char** argv) {
  std::map<std::string, std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto equals = arg.find('=');
    // Only the first '=' splits the argument, so a database URL with '=' in its query part stays
    // whole.
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) {
      throw std::invalid_argument("--name=value bekleniyor: " + arg);
    }
    // For "--orgs=50" the '=' is at 6, so the name is the 4 characters from 2 on, "orgs", and the
    // value "50".
    given[arg.substr(2, equals - 2)] = arg.substr(equals + 1);
  }
  Options options;
  // Generic over the field's type, so the same lambda reads the string, int and double options. A
  // name that was not given leaves the field untouched.
  const auto take = [&given](const std::string& name, auto& field) {
    const auto it = given.find(name);
    if (it == given.end()) return;
    std::istringstream text(it->second);
    text >> field;
    given.erase(it);
  };
  take("database", options.database_url);
  take("orgs", options.orgs);
  take("devices-per-org", options.devices_per_org);
  take("warmup", options.warmup_s);
  take("seconds", options.seconds);
  take("stop-p99-ms", options.stop_p99_ms);
  if (const auto it = given.find("intervals"); it != given.end()) {
    // A given list replaces the default step instead of adding to it: "10000,5000" makes two
    // steps, not three.
    options.intervals_ms.clear();
    std::istringstream list(it->second);
    for (std::string item; std::getline(list, item, ',');) {
      options.intervals_ms.push_back(std::stoi(item));
    }
    given.erase(it);
  }
  if (!given.empty()) throw std::invalid_argument("bilinmeyen seçenek: --" + given.begin()->first);
  if (options.database_url.empty()) throw std::invalid_argument("--database=URL gerekli");
  return options;
}

// The cloud server process, stopped when this goes away.
class CloudProcess {
 public:
  // Returns only once the server answers its health check, so set-up can send requests at once.
  // folder_ and port_ are declared before pid_ and are ready when the server is started with them.
  // The uid in the folder's name keeps runs apart.
  CloudProcess(const std::string& database_url, const Operator& admin)
      : folder_(std::filesystem::temp_directory_path() / ("sync-load-" + core::uid())),
        port_(free_port()) {
    std::filesystem::create_directories(folder_);
    pid_ = start_server(folder_, port_,
                        {{"MARKET_MODE", "cloud"},
                         {"HOST", "127.0.0.1"},
                         {"DATABASE_URL", database_url},
                         {"JWT_SECRET", core::uid() + core::uid()},
                         {"SUPERADMIN_EMAIL", admin.email},
                         {"SUPERADMIN_PASSWORD", admin.password}});
    const auto deadline = Clock::now() + std::chrono::seconds(120);
    while (!healthy(port_)) {
      // waitpid with WNOHANG gives 0 while the child runs and its pid once it has ended, so a
      // server that exits during start-up is reported at once, not after 120 s. The destructor
      // does not run after a throw here, so the folder named in the message is still there to be
      // read.
      if (Clock::now() > deadline || waitpid(pid_, nullptr, WNOHANG) == pid_) {
        throw std::runtime_error("bulut sunucusu başlamadı; günlük: " + folder_.string());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  // The blocking waitpid reaps the child and holds back remove_all until the server has ended, so
  // the folder is not deleted under a running process.
  ~CloudProcess() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::filesystem::remove_all(folder_);
  }
  CloudProcess(const CloudProcess&) = delete;
  CloudProcess& operator=(const CloudProcess&) = delete;

  pid_t pid() const { return pid_; }
  int port() const { return port_; }

 private:
  std::filesystem::path folder_;
  int port_;
  pid_t pid_ = 0;
};

// Every device's thread: a cycle each interval, ± a fifth of it, the first at a random point
// of the first interval; a cycle that ends late starts the next one at once.
class Fleet {
 public:
  // Keeps a reference to the caller's vector: it must outlive the fleet and must not be resized
  // while the threads run. The device's index seeds its random numbers, so the spread of the
  // cycles is drawn alike in each run.
  Fleet(std::vector<std::unique_ptr<SimulatedDevice>>& devices, int interval_ms)
      : devices_(devices), interval_ms_(interval_ms) {
    for (std::size_t i = 0; i < devices_.size(); ++i) {
      threads_.emplace_back([this, i] { run(*devices_[i], static_cast<unsigned>(i)); });
    }
  }
  // A thread in the middle of a cycle finishes it before it sees stop_, so the join can take as
  // long as that cycle's requests; a sleeping thread notices within about 200 ms.
  ~Fleet() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
  }
  Fleet(const Fleet&) = delete;
  Fleet& operator=(const Fleet&) = delete;

  // Each thread reads the new interval when it next works out its due time; a wait already under
  // way keeps the old one. The warm-up in measure gives the fleet time to settle.
  void set_interval(int ms) { interval_ms_ = ms; }

 private:
  void run(SimulatedDevice& device, unsigned seed) {
    std::mt19937 random(seed);
    auto spread = [&random](int ms, double from, double to) {
      return std::chrono::milliseconds(
          static_cast<long>(ms * std::uniform_real_distribution<double>(from, to)(random)));
    };
    // At 5000 ms the first cycle falls somewhere in the first 5 s, which keeps the devices from
    // all connecting at the same moment.
    auto due = Clock::now() + spread(interval_ms_, 0, 1);
    while (!stop_) {
      while (!stop_ && Clock::now() < due) {
        // Sleeps in slices of at most 200 ms, so that stop_ is noticed long before a distant due
        // time.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(200)));
      }
      if (stop_) return;
      device.cycle();
      // Counts from the previous due time, not from the end of the cycle, so a request's duration
      // does not stretch the interval. With 5000 ms the next cycle is due 4 to 6 s later. If one
      // due at 10 s ends at 17 s, the next is due at 17 s, and the missed ones are not made up in
      // a burst.
      due = std::max(due + spread(interval_ms_, 0.8, 1.2), Clock::now());
    }
  }

  std::vector<std::unique_ptr<SimulatedDevice>>& devices_;
  // Atomic because the measuring thread changes it while the device threads read it.
  std::atomic<int> interval_ms_;
  std::atomic<bool> stop_ = false;
  std::vector<std::thread> threads_;
};

// count includes the failed requests, while the percentiles and the maximum cover successful ones
// only and stay 0 when there are none.
struct Latencies {
  long count = 0;
  long failed = 0;
  double p50 = 0, p90 = 0, p99 = 0, max = 0;  // ms
};

Latencies latencies_of(const std::vector<Sample>& samples) {
  Latencies out;
  std::vector<double> micros;
  for (const Sample& s : samples) {
    ++out.count;
    if (s.ok)
      micros.push_back(s.micros);
    else
      ++out.failed;
  }
  if (micros.empty()) return out;
  // Samples are in microseconds; dividing by 1000 gives the milliseconds that are printed and
  // compared with stop_p99_ms.
  out.p50 = percentile(micros, 0.50) / 1000;
  out.p90 = percentile(micros, 0.90) / 1000;
  out.p99 = percentile(micros, 0.99) / 1000;
  out.max = *std::max_element(micros.begin(), micros.end()) / 1000;
  return out;
}

// RUSAGE_SELF adds up all threads of this process. A high figure means the load generator competes
// with the server for the machine's cores, which shows in the latencies too.
double own_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The first two words are the averages over 1 and 5 minutes, joined as "0.52/0.58".
std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five;
  file >> one >> five;
  return one + "/" + five;
}

// The cores are CPU seconds divided by elapsed seconds: 300 CPU seconds used in a step of 150 s
// are 2.0 cores.
struct Step {
  int interval_ms = 0;
  double seconds = 0;
  Latencies push, pull;
  std::map<std::string, long> failures;
  double server_cores = 0, postgres_cores = 0, driver_cores = 0;
  long listen_drops = 0;
  ServerWatch::Window watch;
  std::string load;
};

// Changes the interval, lets the warm-up pass, then takes every counter before and after the
// measured time and works with the differences. The devices keep running throughout; nothing
// pauses them between steps.
Step measure(std::vector<std::unique_ptr<SimulatedDevice>>& devices, Fleet& fleet,
             ServerWatch& watch, pid_t server, int interval_ms, const Options& options) {
  fleet.set_interval(interval_ms);
  std::this_thread::sleep_for(std::chrono::seconds(options.warmup_s));
  // Throws away what was recorded during warm-up. A request is recorded when it ends, so one still
  // under way here counts in the step with its full duration.
  for (auto& device : devices) device->take();
  watch.reset();
  const auto begin = Clock::now();
  const double server_before = cpu_seconds(server);
  const double postgres_before = postgres_cpu_seconds(watch.postmaster());
  const double own_before = own_cpu_seconds();
  const long drops_before = listen_overflows();
  std::this_thread::sleep_for(std::chrono::seconds(options.seconds));
  Step step;
  step.interval_ms = interval_ms;
  // Divides by the time that really passed, since the sleep and the readings before it can take
  // longer than options.seconds.
  step.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  step.server_cores = (cpu_seconds(server) - server_before) / step.seconds;
  step.postgres_cores = (postgres_cpu_seconds(watch.postmaster()) - postgres_before) / step.seconds;
  step.driver_cores = (own_cpu_seconds() - own_before) / step.seconds;
  step.listen_drops = listen_overflows() - drops_before;
  step.watch = watch.window();
  step.load = load_average();
  std::vector<Sample> pushes, pulls;
  for (auto& device : devices) {
    // Pools the samples of all devices, so the percentiles are those of the whole fleet and not
    // averages of each device's own.
    Samples taken = device->take();
    pushes.insert(pushes.end(), taken.pushes.begin(), taken.pushes.end());
    pulls.insert(pulls.end(), taken.pulls.begin(), taken.pulls.end());
    for (const auto& [kind, count] : taken.failures) step.failures[kind] += count;
  }
  step.push = latencies_of(pushes);
  step.pull = latencies_of(pulls);
  return step;
}

// The column widths match those in print_step ("%6dms" fills the 8 of "%8s"), so the two formats
// have to change together.
void print_header() {
  std::printf(
      "%8s %8s %7s | %6s %6s %6s %7s | %6s %6s %6s %7s | %6s %6s | %6s %6s %6s | %7s %7s | %5s "
      "| %s\n",
      "interval", "push/s", "pull/s", "push50", "push90", "push99", "pushmax", "pull50", "pull90",
      "pull99", "pullmax", "errors", "drops", "server", "pg", "driver", "rssMiB", "peakMiB",
      "pgcon", "load");
}

// The rates count failed requests as well, as count does. The failures follow by kind below the
// row, and the flush shows each step as soon as it ends even when the output goes to a pipe.
void print_step(const Step& s) {
  std::printf(
      "%6dms %8.1f %7.1f | %6.1f %6.1f %6.1f %7.1f | %6.1f %6.1f %6.1f %7.1f | %6ld %6ld | "
      "%6.2f %6.2f %6.2f | %7.1f %7.1f | %5ld | %s\n",
      s.interval_ms, s.push.count / s.seconds, s.pull.count / s.seconds, s.push.p50, s.push.p90,
      s.push.p99, s.push.max, s.pull.p50, s.pull.p90, s.pull.p99, s.pull.max,
      s.push.failed + s.pull.failed, s.listen_drops, s.server_cores, s.postgres_cores,
      s.driver_cores, s.watch.last_rss_kib / 1024.0, s.watch.peak_rss_kib / 1024.0,
      s.watch.most_connections, s.load.c_str());
  for (const auto& [kind, count] : s.failures) std::printf("    %s: %ld\n", kind.c_str(), count);
  std::fflush(stdout);
}

// The order of the locals matters: they are destroyed in reverse, so the fleet joins its threads
// first, then the watch stops, then the devices go, and the server they all talk to ends last.
int run(const Options& options) {
  const Operator admin{"operator-" + core::uid().substr(0, 8) + "@yuk.example", "operator-sifre"};
  CloudProcess cloud(options.database_url, admin);
  const auto setup_begin = Clock::now();
  const std::vector<PairedDevice> paired =
      pair_devices(cloud.port(), admin, options.orgs, options.devices_per_org);
  std::vector<std::unique_ptr<SimulatedDevice>> devices;
  for (const PairedDevice& p : paired) {
    devices.push_back(std::make_unique<SimulatedDevice>(cloud.port(), p));
    // Done for one device after another before the fleet exists, so each thread starts with a
    // filled till and a cursor past the existing rows, and the first step does not measure the
    // initial download.
    devices.back()->catch_up();
  }
  ServerWatch watch(cloud.pid(), options.database_url);
  std::printf(
      "machine: %u cores; server: %zu HTTP workers, %zu database connections at most; "
      "set-up of %zu devices in %d organisations: %.0f s\n",
      std::thread::hardware_concurrency(), app::HttpServer::workers(),
      db::Database::POOL_SIZE + db::Database::MAX_OVERFLOW, devices.size(), options.orgs,
      std::chrono::duration<double>(Clock::now() - setup_begin).count());
  std::printf("latencies in ms at the client; CPU in cores; steps of %d s after %d s warm-up\n",
              options.seconds, options.warmup_s);
  print_header();
  Fleet fleet(devices, options.intervals_ms.front());
  for (const int interval : options.intervals_ms) {
    const Step step = measure(devices, fleet, watch, cloud.pid(), interval, options);
    print_step(step);
    // Checked after printing, so the step that passed the limit is still shown. The slower of push
    // and pull decides.
    if (std::max(step.push.p99, step.pull.p99) > options.stop_p99_ms) break;
  }
  // Asked while cloud is still in scope, because its destructor ends the process the pid belongs
  // to.
  std::printf("server's peak resident memory over the whole run: %.1f MiB\n",
              peak_resident_kib(cloud.pid()) / 1024.0);
  return 0;
}

}  // namespace
}  // namespace market::bench

// Catching here also makes sure the stack is unwound, so a failure during set-up still runs
// CloudProcess's destructor and stops the server. The message goes to stderr, apart from the
// table.
int main(int argc, char** argv) {
  try {
    return market::bench::run(market::bench::read_options(argc, argv));
  } catch (const std::exception& e) {
    std::cerr << "market-sync-load: " << e.what() << "\n";
    return 1;
  }
}
