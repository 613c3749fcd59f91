/*
 * Builds named spdlog loggers that share one set of sinks and one line format. Loggers are made on
 * demand from program_sinks, which starts as standard error alone; setup_logging replaces that set
 * and moves existing loggers over. Each sink renders lines through a pattern whose level and
 * message flags are the two classes here. The mutex guards program_sinks but not the sink lists
 * inside loggers, so setup has to come before other threads log.
 */
#include "market/log.hpp"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <string_view>
#include <vector>

#include "market/core/text/utf8.hpp"

namespace market {
namespace {

constexpr std::size_t MAX_LOG_BYTES = 5 * 1024 * 1024;
// With the live file this bounds the logs at about 20 MiB: four files of 5 MiB.
constexpr std::size_t KEPT_COPIES = 3;

// The level names of the program's log lines ("WARNING", not spdlog's "warning").
class LevelName : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    std::string_view name = "INFO";
    switch (msg.level) {
      case spdlog::level::trace:
        name = "TRACE";
        break;
      case spdlog::level::debug:
        name = "DEBUG";
        break;
      case spdlog::level::warn:
        name = "WARNING";
        break;
      case spdlog::level::err:
        name = "ERROR";
        break;
      case spdlog::level::critical:
        name = "CRITICAL";
        break;
      default:
        break;
    }
    dest.append(name.data(), name.data() + name.size());
  }
  // spdlog clones the custom flags whenever it copies a pattern_formatter, so each flag must be
  // able to reproduce itself.
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<LevelName>();
  }
};

// The message as the file may hold it: whatever a caller quoted from outside (a request's
// text, a failure's message) can neither break the file's UTF-8 nor forge a line's start.
class SafeMessage : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& msg, const std::tm&,
              spdlog::memory_buf_t& dest) override {
    const std::string text = core::escape_for_log(
        std::string_view(msg.payload.data(), msg.payload.size()), core::LineBreaks::keep);
    dest.append(text.data(), text.data() + text.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override {
    return std::make_unique<SafeMessage>();
  }
};

// Makes a new formatter on each call, because a sink takes sole ownership of the one it is given.
std::unique_ptr<spdlog::formatter> line_format() {
  auto formatter = std::make_unique<spdlog::pattern_formatter>();
  // The flags are added before set_pattern, which compiles the pattern at once. Without the added
  // flag, %L would print spdlog's one-letter level.
  formatter->add_flag<LevelName>('L').add_flag<SafeMessage>('*').set_pattern(
      "%Y-%m-%d %H:%M:%S,%e %L %n: %*");
  return formatter;
}

std::mutex sinks_lock;
std::vector<spdlog::sink_ptr> program_sinks;

// Returns a copy, so the caller can build a logger after the lock is released.
std::vector<spdlog::sink_ptr> current_sinks() {
  std::lock_guard guard(sinks_lock);
  if (program_sinks.empty()) {
    program_sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    program_sinks.back()->set_formatter(line_format());
  }
  return program_sinks;
}

}  // namespace

void setup_logging(const std::filesystem::path& data_dir, bool to_stderr) {
  const auto folder = data_dir / "logs";
  std::filesystem::create_directories(folder);
  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
      (folder / "market.log").string(), MAX_LOG_BYTES, KEPT_COPIES));
  if (to_stderr) sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
  for (auto& sink : sinks) sink->set_formatter(line_format());
  {
    // The shared set changes before existing loggers are moved, so a logger created from here on
    // starts with the new sinks.
    std::lock_guard guard(sinks_lock);
    program_sinks = sinks;
  }
  // Loggers made before this point move over to the new sinks.
  spdlog::apply_all(
      [&](const std::shared_ptr<spdlog::logger>& existing) { existing->sinks() = sinks; });
}

std::shared_ptr<spdlog::logger> logger(const std::string& name) {
  if (auto existing = spdlog::get(name)) return existing;
  auto sinks = current_sinks();
  auto created = std::make_shared<spdlog::logger>(name, sinks.begin(), sinks.end());
  created->set_level(spdlog::level::info);
  // Flushing at the threshold level pushes out each accepted line at once, so a later crash of the
  // process does not lose it in a buffer.
  created->flush_on(spdlog::level::info);
  try {
    spdlog::register_logger(created);
  } catch (const spdlog::spdlog_ex&) {
    // Another thread registered the same name first; use theirs.
    if (auto existing = spdlog::get(name)) return existing;
  }
  return created;
}

}  // namespace market
