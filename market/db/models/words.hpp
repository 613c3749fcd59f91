#pragma once

#include <string>
#include <vector>

// Word lists that several tables share.
namespace market::db::models {

// Kinds of goods: the VAT reference kinds shared by categories and products.
inline std::vector<std::string> goods_kinds() {
  return {"temel", "gida", "tekel", "ilac", "gubre", "tohum", "diger"};
}

// Foreign currencies of accounts, prices and documents; the empty text stands for lira.
inline std::vector<std::string> currencies() {
  return {"", "USD", "EUR", "GBP"};
}

}  // namespace market::db::models
