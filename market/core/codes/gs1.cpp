#include "market/core/codes/gs1.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "market/core/text/utf8.hpp"

namespace market::core::gs1 {
namespace {

using Text = std::u32string;
using View = std::u32string_view;

struct Length {
  View ai;
  std::size_t chars;
};

constexpr std::array<Length, 8> FIXED{{
    {U"00", 18},
    {U"01", 14},
    {U"02", 14},
    {U"11", 6},
    {U"13", 6},
    {U"15", 6},
    {U"17", 6},
    {U"20", 2},
}};

constexpr std::array<Length, 6> VARIABLE_MAX{{
    {U"10", 20},
    {U"21", 20},
    {U"30", 8},
    {U"37", 8},
    {U"240", 30},
    {U"241", 30},
}};

constexpr std::array<View, 4> SYMBOLOGY_IDS{U"]d2", U"]C1", U"]Q3", U"]e0"};

template <std::size_t N>
const Length* find(const std::array<Length, N>& table, View ai) {
  for (const auto& entry : table) {
    if (entry.ai == ai) return &entry;
  }
  return nullptr;
}

bool is_digit(char32_t c) {
  return c >= U'0' && c <= U'9';
}

bool all_digits(View text) {
  for (char32_t c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// The elements that reach the record; the others only keep the walk in step.
struct Elements {
  std::optional<Text> gtin, serial, lot, expiry, production;

  void set(View ai, View data) {
    std::optional<Text>* slot = ai == U"01"   ? &gtin
                                : ai == U"21" ? &serial
                                : ai == U"10" ? &lot
                                : ai == U"17" ? &expiry
                                : ai == U"11" ? &production
                                              : nullptr;
    if (slot != nullptr) *slot = Text(data);
  }
};

View trim(View text) {
  while (!text.empty() && utf8::is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && utf8::is_space(text.back())) text.remove_suffix(1);
  return text;
}

Text without_symbology_ids(View text) {
  for (View id : SYMBOLOGY_IDS) {
    if (text.starts_with(id)) text.remove_prefix(id.size());
  }
  return Text(text);
}

Text with_normal_separators(View text) {
  constexpr View TEXTUAL_GS = U"<GS>";
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, TEXTUAL_GS.size()) == TEXTUAL_GS) {
      out += GS;
      i += TEXTUAL_GS.size();
    } else {
      out += text[i] == U'|' ? GS : text[i];
      ++i;
    }
  }
  return out;
}

View trim_gs(View text) {
  while (!text.empty() && text.front() == GS) text.remove_prefix(1);
  while (!text.empty() && text.back() == GS) text.remove_suffix(1);
  return text;
}

// Every "(" + 2 to 4 digits + ")" starts an element whose data runs to the next "(".
void read_parenthesised(View text, Elements& found) {
  std::size_t i = 0;
  while ((i = text.find(U'(', i)) != View::npos) {
    std::size_t digits = 0;
    while (i + 1 + digits < text.size() && is_digit(text[i + 1 + digits])) ++digits;
    const std::size_t close = i + 1 + digits;
    if (digits < 2 || digits > 4 || close >= text.size() || text[close] != U')') {
      ++i;
      continue;
    }
    const std::size_t data_end = std::min(text.find(U'(', close + 1), text.size());
    found.set(text.substr(i + 1, digits), trim_gs(text.substr(close + 1, data_end - close - 1)));
    i = data_end;
  }
}

bool looks_like_element_string(View text) {
  return text.size() >= 16 && (text.starts_with(U"01") || text.starts_with(U"02")) &&
         all_digits(text.substr(2, 14));
}

// Where an unterminated serial ends: at the first "17" + six digits, "10" + any character or
// "11" + six digits from its second character on; npos when none follows.
std::size_t serial_cut(View data) {
  for (std::size_t k = 1; k + 2 <= data.size(); ++k) {
    const View ai = data.substr(k, 2);
    const View rest = data.substr(k + 2);
    if (ai == U"10" && !rest.empty()) return k;
    if ((ai == U"17" || ai == U"11") && rest.size() >= 6 && all_digits(rest.substr(0, 6))) {
      return k;
    }
  }
  return View::npos;
}

void walk(View text, Elements& found) {
  // Kept from one field to the next, so a long text without separators is searched once.
  std::size_t next_gs = text.find(GS);
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == GS) {
      ++i;
      continue;
    }
    if (const Length* fixed = find(FIXED, text.substr(i, 2))) {
      found.set(fixed->ai, text.substr(i + 2, fixed->chars));
      i = std::min(i + 2 + fixed->chars, text.size());
      continue;
    }
    const View three = text.substr(i, 3);
    const View ai = (three == U"240" || three == U"241") ? three : text.substr(i, 2);
    const Length* variable = find(VARIABLE_MAX, ai);
    if (variable == nullptr) return;
    const std::size_t start = i + ai.size();
    if (next_gs < start) next_gs = text.find(GS, start);
    const std::size_t gs = next_gs;
    std::size_t end = std::min(gs, text.size());
    if (ai == U"21" && gs == View::npos) {
      const std::size_t cut = serial_cut(text.substr(start));
      if (cut != View::npos) end = start + cut;
    }
    found.set(ai, text.substr(start, std::min(end - start, variable->chars)));
    i = end;
  }
}

bool is_leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
  constexpr std::array<int, 12> DAYS{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap(year) ? 29 : DAYS[static_cast<std::size_t>(month - 1)];
}

std::string two_digits(int value) {
  return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

std::optional<std::string> date_of(const std::optional<Text>& data) {
  if (!data || data->size() != 6 || !all_digits(*data)) return std::nullopt;
  const auto field = [&](std::size_t at) {
    return static_cast<int>((*data)[at] - U'0') * 10 + static_cast<int>((*data)[at + 1] - U'0');
  };
  const int year = 2000 + field(0);
  const int month = field(2);
  int day = field(4);
  if (day == 0) {
    if (month > 12) return std::nullopt;
    day = days_in_month(year, month == 0 ? 1 : month);
  }
  return std::to_string(year) + "-" + two_digits(month) + "-" + two_digits(day);
}

std::optional<std::string> utf8_of(const std::optional<Text>& text) {
  if (!text) return std::nullopt;
  return utf8::encode(*text);
}

}  // namespace

Record parse(std::string_view input) {
  const Text decoded = utf8::decode(input);
  const View raw = trim(decoded);
  const Text text = with_normal_separators(without_symbology_ids(raw));

  Elements found;
  if (text.starts_with(U'(')) {
    read_parenthesised(text, found);
  } else if (looks_like_element_string(text)) {
    walk(text, found);
  }

  Record record;
  record.raw = utf8::encode(raw);
  record.is_gs1 = found.gtin.has_value();
  if (!record.is_gs1) {
    record.barcode = utf8::encode(text);
    return record;
  }
  record.gtin = utf8::encode(*found.gtin);
  record.ean13 = record.gtin.starts_with('0') ? record.gtin.substr(1) : record.gtin;
  record.serial = utf8_of(found.serial);
  record.lot = utf8_of(found.lot);
  record.skt = date_of(found.expiry);
  record.uretim = date_of(found.production);
  return record;
}

std::vector<std::string> lookup_keys(const Record& record) {
  std::vector<std::string> keys;
  const auto add = [&](const std::string& key) {
    if (!key.empty() && (keys.empty() || keys.back() != key)) keys.push_back(key);
  };
  if (record.is_gs1) {
    add(record.gtin);
    add(record.ean13);
  } else {
    add(record.barcode);
  }
  return keys;
}

void to_json(nlohmann::json& out, const Record& record) {
  const auto or_null = [](const std::optional<std::string>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  };
  out = {{"raw", record.raw}, {"is_gs1", record.is_gs1}};
  if (!record.is_gs1) {
    out["barcode"] = record.barcode;
    return;
  }
  out["gtin"] = record.gtin;
  out["serial"] = or_null(record.serial);
  out["lot"] = or_null(record.lot);
  out["skt"] = or_null(record.skt);
  out["uretim"] = or_null(record.uretim);
  out["ean13"] = record.ean13;
}

}  // namespace market::core::gs1
