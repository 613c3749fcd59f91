#pragma once

#include <string_view>
#include <vector>

#include "market/services/common/context.hpp"
#include "market/services/reports/report_result.hpp"

// Costs and purchase values are shown only to users holding "price.view_cost", in reports
// as in every other reply.
namespace market::services {

// Unless the context sees costs: every field of `fields` set to null in each row and in the
// totals that carry it.
void hide_costs(const Ctx& ctx, ReportResult& result, const std::vector<std::string_view>& fields);

}  // namespace market::services
