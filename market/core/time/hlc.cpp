/*
 * Turns clock stamps into text and back, and advances a process's clock so that its stamps grow
 * even when the wall clock does not. `tick` and `receive` share the pair (ms_, cnt_) under one
 * mutex; wherever the counter has to step, both go through `successor`, which keeps it within 4
 * digits. `receive` takes remote text through `parse`, and `tick` emits its result through `fmt`.
 */
#include "market/core/time/hlc.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

#include "market/core/time/wall_clock.hpp"

namespace market::core::hlc {
namespace {

constexpr std::size_t MS_WIDTH = 13;
constexpr std::size_t CNT_WIDTH = 4;

// An int64 needs at most 20 characters here, sign included, so `to_chars` cannot run out of the
// 24-byte buffer. In base 36, 35 at width 4 gives "000z".
void append_padded(std::string& out, std::int64_t value, int base, std::size_t width) {
  char buf[24];
  const auto end = std::to_chars(buf, buf + sizeof buf, value, base).ptr;
  const auto digits = static_cast<std::size_t>(end - buf);
  if (digits < width) out.append(width - digits, '0');
  out.append(buf, digits);
}

std::int64_t read_field(std::string_view field, int base) {
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value, base);
  // from_chars would take a leading "-"; the fields never hold one, since "-" splits them.
  if (field.empty() || ec != std::errc{} || end != field.data() + field.size()) {
    throw std::invalid_argument("not a clock value");
  }
  return value;
}

// The stamp that follows (ms, cnt) at the same wall time. Past 4 counter digits the text
// would sort before smaller counters ("10000" < "zzzz"), so the milliseconds move on.
std::pair<std::int64_t, std::int64_t> successor(std::int64_t ms, std::int64_t cnt) {
  // With `>=`, an oversized remote counter carries too. (5, 1679615) becomes (6, 0), which still
  // sorts later.
  if (cnt >= MAX_COUNTER) return {ms + 1, 0};
  return {ms, cnt + 1};
}

}  // namespace

std::string fmt(std::int64_t ms, std::int64_t cnt, std::string_view node) {
  if (ms < 0 || cnt < 0) throw std::invalid_argument("negative clock field");
  std::string out;
  out.reserve(MS_WIDTH + CNT_WIDTH + 2 + node.size());
  append_padded(out, ms, 10, MS_WIDTH);
  out += '-';
  append_padded(out, cnt, 36, CNT_WIDTH);
  out += '-';
  out += node;
  return out;
}

Stamp parse(std::string_view text) {
  const auto first = text.find('-');
  const auto second = first == std::string_view::npos ? first : text.find('-', first + 1);
  if (second == std::string_view::npos) throw std::invalid_argument("not a clock value");
  return Stamp{read_field(text.substr(0, first), 10),
               read_field(text.substr(first + 1, second - first - 1), 36),
               std::string(text.substr(second + 1))};
}

bool valid(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  try {
    const Stamp stamp = parse(text);
    // `parse` accepts any field width, but text order matches clock order only when the
    // milliseconds fill exactly 13 digits.
    return text.find('-') == MS_WIDTH && stamp.ms > 0 && !stamp.node.empty();
  } catch (const std::invalid_argument&) {
    return false;
  }
}

Clock::Clock(std::string node) : node_(std::move(node)) {}

std::string Clock::tick() {
  std::lock_guard guard(lock_);
  const std::int64_t now = wall_ms();
  if (now > ms_) {
    ms_ = now;
    cnt_ = 0;
  } else {
    // The wall clock stood still or stepped back: from (1000, 4) with now at 990, the result is
    // (1000, 5).
    std::tie(ms_, cnt_) = successor(ms_, cnt_);
  }
  return fmt(ms_, cnt_, node_);
}

void Clock::receive(std::string_view remote) {
  std::lock_guard guard(lock_);
  Stamp r;
  try {
    r = parse(remote);
  } catch (const std::invalid_argument&) {
    return;
  }
  const std::int64_t now = wall_ms();
  // Without this limit, one peer with a wrong date would drag this clock far ahead, and it never
  // moves back.
  if (r.ms > now + MAX_SKEW_MS) return;

  const std::int64_t m = std::max({ms_, r.ms, now});
  // On a tie the larger counter must win: local (1000, 7) and remote (1000, 9) give (1000, 10).
  if (m == ms_ && m == r.ms) {
    std::tie(ms_, cnt_) = successor(m, std::max(cnt_, r.cnt));
  } else if (m == ms_) {
    std::tie(ms_, cnt_) = successor(m, cnt_);
  } else if (m == r.ms) {
    std::tie(ms_, cnt_) = successor(m, r.cnt);
  } else {
    // The wall clock is ahead of both sides, so the counter can restart at 0.
    ms_ = m;
    cnt_ = 0;
  }
}

std::string Clock::node() const {
  std::lock_guard guard(lock_);
  return node_;
}

void Clock::set_node(std::string node) {
  std::lock_guard guard(lock_);
  node_ = std::move(node);
}

Clock& clock() {
  static Clock instance("srv");
  return instance;
}

}  // namespace market::core::hlc
