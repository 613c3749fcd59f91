/*
 * Builds the currency of a purchase invoice and converts amounts both ways between it and kuruş.
 * invoice_currency settles the code and rate that the conversions rely on.
 */
#include "market/services/purchases/invoice_currency.hpp"

#include <cmath>

#include "market/core/decimal.hpp"
#include "market/core/errors.hpp"
#include "market/services/money/payments/payment_shadow.hpp"

namespace market::services {
namespace {

std::string ascii_upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// At rate 34.5, 1250 hundredths become 43125 kuruş; 5 hundredths give 172.5, a tie that goes to
// 172.
std::int64_t InvoiceCurrency::in_lira(std::int64_t hundredths) const {
  return (core::Decimal::of(hundredths) * core::Decimal::of_double(rate))
      .round(core::Rounding::half_even);
}

std::int64_t InvoiceCurrency::shadow(std::int64_t kurus) const {
  return foreign() ? shadow_amount(kurus, rate) : 0;
}

InvoiceCurrency invoice_currency(const std::string& fx_code, double fx_rate) {
  InvoiceCurrency out{ascii_upper(fx_code), 0};
  if (!out.foreign()) return out;
  // Written as a negated comparison so that NaN is refused as well; isfinite also stops infinity.
  if (!std::isfinite(fx_rate) || !(fx_rate > 0)) throw core::BizError("Dövizli faturada kur girin");
  out.rate = fx_rate;
  return out;
}

}  // namespace market::services
