#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Readers of the loosely typed numbers a sales screen sends, shared by sales, payments and the
// campaign preview. Each refuses what it cannot read with core::BizError "{what} geçerli bir
// sayı değil" (status 400), where `what` names the value in Turkish ("Çay: miktar"): text
// that is no number, a value of another JSON kind, and a number beyond 64 bits.
namespace market::services {

// A whole number of kuruş (or a count), as core::integer_part reads it (a fraction cut off,
// integer text accepted), except that null and a blank text give nullopt.
std::optional<std::int64_t> integer_or_none(const nlohmann::json& value, std::string_view what);

// A quantity in thousandths, as core::to_qty reads units (null and "" give 0).
std::int64_t quantity_of(const nlohmann::json& value, std::string_view what);

// A percentage, as core::number_of reads it (null gives 0); it must be finite.
double percentage_of(const nlohmann::json& value, std::string_view what);

// A quantity in thousandths written in units in the shortest general form with up to six
// significant digits and no trailing zeros: 2000 → "2", 1500 → "1.5", 250 → "0.25".
std::string units_text(std::int64_t qty_milli);

}  // namespace market::services
