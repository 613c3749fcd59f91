/*
 * Gives drivers without reports a failed result to return instead of an exception.
 */
#include "market/hw/fiscal/fiscal_driver.hpp"

namespace market::hw {

FiscalResult FiscalDriver::x_report() {
  return {false, "", "Desteklenmiyor"};
}

FiscalResult FiscalDriver::z_report() {
  return {false, "", "Desteklenmiyor"};
}

}  // namespace market::hw
