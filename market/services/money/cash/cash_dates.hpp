#pragma once

#include <optional>
#include <string>

// The dates a cash request may name. Day summaries and closings select movements by comparing
// date texts, so a text that is not a date would drop out of every day or fall into the wrong
// one; such texts are refused instead of stored. Pure functions, safe from any thread.
namespace market::services {

// The date of a movement: the given text when it is a calendar date YYYY-MM-DD
// (`is_iso_date`) or a local date and time YYYY-MM-DDTHH:MM:SS with a real time of day;
// now (`core::now_local`) when absent or empty. Anything else: core::BizError "Tarih
// geçersiz: {text} (örnek: 2026-11-08 veya 2026-11-08T10:00:00)", the text cut to 40
// characters.
std::string movement_date(const std::optional<std::string>& text);

// A business day: the given text when it is a calendar date YYYY-MM-DD; today
// (`core::today`) when absent or empty. Anything else: core::BizError "Tarih geçersiz:
// {text} (örnek: 2026-11-08)", the text cut to 40 characters.
std::string business_day(const std::optional<std::string>& text);

}  // namespace market::services
