#pragma once

#include <cstdint>
#include <vector>

// Exact integer arithmetic of a document's lines: how a sale's document discount falls on its
// lines (for returns and for the reports that sum lines) and how much of a line a partial
// return gives back. Pure functions, safe from any thread.
namespace market::services {

// `whole` split in proportion to `weights` (negative weights count as 0), in integers that add
// up to `whole` exactly: each gets the whole-number part of its exact share, and the units
// left over go one each to the largest remainders (ties to the earlier entry). With no
// positive weight the first entry takes everything. Empty weights give an empty list.
std::vector<std::int64_t> shares_of(std::int64_t whole, const std::vector<std::int64_t>& weights);

// A line's amount and VAT.
struct LineAmount {
  std::int64_t total = 0;
  std::int64_t kdv = 0;
};

// What each line of a sale was really paid: its total and VAT less its share of what the
// document took off both (the document discount, the basket campaign's included), the
// shares being `shares_of` the lines' totals and VATs. `doc` is the document's final total
// and VAT; the results add up to exactly `doc`.
std::vector<LineAmount> paid_per_line(const std::vector<LineAmount>& lines, LineAmount doc);

// `amount` × `part` ÷ `whole` rounded to the nearest integer, ties to the even neighbour,
// computed exactly; `amount` itself when part = whole. Requires whole > 0; throws
// std::overflow_error when the result leaves 64 bits.
std::int64_t pro_rata(std::int64_t amount, std::int64_t part, std::int64_t whole);

}  // namespace market::services
