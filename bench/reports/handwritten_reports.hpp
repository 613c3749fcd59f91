#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "market/db/session.hpp"

// The yardsticks of the report benchmarks: each report of the catalogue as the best SQL one
// would write by hand for the benchmark shop (grouped and joined in the database) plus the
// least C++ that makes the same rows, and the dashboard's figures the same way. They rely on
// what the benchmark shop holds (no document discounts, no foreign currencies) and on its
// fixed today.
namespace market::bench {

// The rows of report `key` for the whole of 2026 (range reports) or the endpoint's default
// parameters (the others), for the benchmark shop's branch.
nlohmann::json handwritten_report(db::Session& session, std::string_view key);

// The dashboard's figures for the benchmark shop's owner.
nlohmann::json handwritten_dashboard(db::Session& session);

inline constexpr const char* YEAR_FROM = "2026-01-01";
inline constexpr const char* YEAR_TO = "2026-12-31";

}  // namespace market::bench
