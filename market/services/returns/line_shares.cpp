/*
 * Divides amounts over document lines in whole units without losing or inventing any. The per-line
 * amounts are found by splitting the document's reduction with the largest-remainder method and
 * subtracting each share. A part of a single amount is worked out by exact multiplication and one
 * rounding at the end.
 */
#include "market/services/returns/line_shares.hpp"

#include <algorithm>
#include <numeric>

#include "market/core/decimal.hpp"

namespace market::services {

std::vector<std::int64_t> shares_of(std::int64_t whole, const std::vector<std::int64_t>& weights) {
  std::vector<std::int64_t> out(weights.size(), 0);
  if (weights.empty() || whole == 0) return out;
  __int128 sum = 0;
  for (std::int64_t w : weights) sum += std::max<std::int64_t>(w, 0);
  if (sum == 0) {
    out.front() = whole;
    return out;
  }
  // Split the magnitude and give the sign back, so a negative whole mirrors a positive one.
  const __int128 magnitude = whole < 0 ? -static_cast<__int128>(whole) : whole;
  std::vector<__int128> remainders(weights.size());
  __int128 handed_out = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // The product of two 64-bit numbers can exceed 64 bits, hence the wider type.
    const __int128 exact = magnitude * std::max<std::int64_t>(weights[i], 0);
    out[i] = static_cast<std::int64_t>(exact / sum);
    remainders[i] = exact % sum;
    handed_out += out[i];
  }
  std::vector<std::size_t> order(weights.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&remainders](std::size_t a, std::size_t b) {
    return remainders[a] > remainders[b];
  });
  // Whole 100 over weights 1, 1, 1 gives 33 each and one unit left, which goes to the first: 34,
  // 33, 33. Fewer units are left than there are entries, so k stays within order.
  for (std::size_t k = 0; handed_out < magnitude; ++k, ++handed_out) ++out[order[k]];
  if (whole < 0) {
    for (std::int64_t& share : out) share = -share;
  }
  return out;
}

std::vector<LineAmount> paid_per_line(const std::vector<LineAmount>& lines, LineAmount doc) {
  std::vector<std::int64_t> totals, kdvs;
  std::int64_t total_sum = 0, kdv_sum = 0;
  for (const LineAmount& line : lines) {
    totals.push_back(line.total);
    kdvs.push_back(line.kdv);
    total_sum += line.total;
    kdv_sum += line.kdv;
  }
  // Lines of 600 and 400 in a document of 900 share a cut of 100 as 60 and 40, leaving 540 and
  // 360.
  const std::vector<std::int64_t> total_cut = shares_of(total_sum - doc.total, totals);
  const std::vector<std::int64_t> kdv_cut = shares_of(kdv_sum - doc.kdv, kdvs);
  std::vector<LineAmount> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out.push_back({lines[i].total - total_cut[i], lines[i].kdv - kdv_cut[i]});
  }
  return out;
}

std::int64_t pro_rata(std::int64_t amount, std::int64_t part, std::int64_t whole) {
  if (part == whole) return amount;
  const core::Decimal product = core::Decimal::of(amount) * core::Decimal::of(part);
  // Rounds once, after the exact product: 5 × 1 ÷ 2 gives 2, and 7 × 1 ÷ 2 gives 4.
  return product.round_div(whole, core::Rounding::half_even);
}

}  // namespace market::services
