#pragma once

#include <nlohmann/json.hpp>

#include "market/core/codes/scale_label.hpp"
#include "market/db/row.hpp"
#include "market/services/common/context.hpp"

// Scale labels at the till: the branch's scale settings and the product a label names.
namespace market::services {

// The `terazi` object of the context's branch settings; null when the settings have none.
// A context without a branch, or whose branch is missing or deleted: core::BizError "Şube
// bulunamadı", code "bulunamadi", 404. Reads only.
nlohmann::json branch_scale_settings(Ctx& ctx);

// The first non-deleted product of the organisation, in any branch, that is a scale item
// with a non-empty `plu` naming the label's PLU (leading zeros ignored on both sides), or
// nullptr. Reads only.
db::RowPtr find_scale_product(Ctx& ctx, const core::scale::Label& label);

// The label with `qty` filled in for an amount label when `product` has a non-zero
// `sale_price`: amount × 1000 ÷ sale price, rounded half to even. Weight labels and
// products without a price keep the label as it is.
core::scale::Label with_quantity(core::scale::Label label, const db::Row& product);

}  // namespace market::services
