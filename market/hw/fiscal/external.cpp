/*
 * Answers a sale with success and a fixed instruction, without reading the document.
 */
#include "market/hw/fiscal/external.hpp"

namespace market::hw {

FiscalResult External::sale(const nlohmann::json&) {
  return {true, "", "Satışı yazar kasaya elle girin"};
}

}  // namespace market::hw
