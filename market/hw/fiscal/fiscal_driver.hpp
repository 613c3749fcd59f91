#pragma once

#include <string>

#include <nlohmann/json.hpp>

// The fiscal cash register, behind one brand-independent driver interface.
namespace market::hw {

// What the register answered: `fiscal_no` is its receipt number (may be empty), `message` a
// Turkish text for the cashier.
struct FiscalResult {
  bool ok = false;
  std::string fiscal_no;
  std::string message;
};

// A register driver. A real register is driven in the GMP-3 order: open a receipt, add the
// lines with their VAT rates, add the payments, close it, and on any error cancel the
// receipt. Drivers report device problems as a result that is not ok, with the reason in
// `message`. One driver object serves one request; drivers of one brand may run on several
// request threads at once.
class FiscalDriver {
 public:
  virtual ~FiscalDriver() = default;

  // Issues the legal receipt of `document`, the document's full record (its columns,
  // `lines`, `payments`, `party_balance`).
  virtual FiscalResult sale(const nlohmann::json& document) = 0;
  // The register's X and Z reports; without a driver of their own: not ok, "Desteklenmiyor".
  virtual FiscalResult x_report();
  virtual FiscalResult z_report();
};

}  // namespace market::hw
