#pragma once

#include <cstdint>
#include <string>

// The currency of a purchase invoice: lira, or a foreign currency at the rate the user typed.
namespace market::services {

struct InvoiceCurrency {
  std::string code;  // upper case; empty for a lira invoice
  double rate = 0;   // lira per unit of `code`; 0 for a lira invoice

  bool foreign() const { return !code.empty(); }

  // `hundredths` of the currency in kuruş: hundredths × rate, exactly (the rate taken as its
  // shortest decimal text), rounded to the nearest integer with ties to the even neighbour.
  // Requires a foreign invoice. Throws std::overflow_error beyond 64 bits.
  std::int64_t in_lira(std::int64_t hundredths) const;

  // The shadow of `kurus` in hundredths of the currency (kurus ÷ rate, ties to even), and 0 on
  // a lira invoice, which has no rate to divide by. Throws std::overflow_error beyond 64 bits.
  std::int64_t shadow(std::int64_t kurus) const;
};

// The currency of a request: `fx_code` with its ASCII letters upper-cased and, with a code,
// `fx_rate`, which must be above 0: else core::BizError "Dövizli faturada kur girin". Without a
// code the rate is 0 whatever was sent.
InvoiceCurrency invoice_currency(const std::string& fx_code, double fx_rate);

}  // namespace market::services
