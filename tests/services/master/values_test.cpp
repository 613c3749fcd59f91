/*
 * Checks how loosely typed JSON from a client becomes stored master data. whole_number,
 * column_value, money_value, quantity_value and truthy are tried on single values, and
 * clean_record on a whole product record. A value that cannot be stored raises a BizError whose
 * text names the table and column, and refusal() turns that into a string to compare. whole_number
 * differs: it answers with nullopt.
 */
#include "market/services/master/values.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "market/core/errors.hpp"
#include "market/db/models/master.hpp"
#include "market/services/master/clean.hpp"

namespace market::services {
namespace {

using nlohmann::json;
namespace models = db::models;

// Returns the refusal's message, or an empty string when f does not throw, so a value wrongly
// accepted fails the caller's comparison. Only BizError is caught, and its status has to be 400.
std::string refusal(const std::function<void()>& f) {
  try {
    f();
  } catch (const core::BizError& e) {
    EXPECT_EQ(e.status, 400);
    return e.msg;
  }
  return "";
}

TEST(MasterDataValues, WholeNumbersAreIntegersOrExactFloatsWithoutFraction) {
  // 9007199254740992 is 2 to the power 53, up to which a double holds every integer.
  // 9007199254740994 fits a double exactly and is still refused, because a float above that limit
  // may already be a rounded neighbour. The unsigned case lies beyond the int64 range.
  const struct {
    json value;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {7, 7},
      {-7, -7},
      {1250.0, 1250},
      {9007199254740992.0, 9007199254740992},
      {9007199254740994.0, std::nullopt},
      {12.5, std::nullopt},
      {json(std::uint64_t{18446744073709551615u}), std::nullopt},
      {json(std::int64_t{INT64_MIN}), INT64_MIN},
      {"7", std::nullopt},
      {true, std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(whole_number(c.value), c.expected) << c.value;
}

TEST(MasterDataValues, AValueIsCoercedToItsColumnsTypeOrRefused) {
  const db::Table& products = models::products();
  const db::Table& parties = models::parties();
  const db::Table& campaigns = models::campaigns();
  const db::Table& branches = models::branches();
  // A row with an empty refused text expects the stored value; otherwise refused is the tail of
  // the message. Integers become booleans or text where the column asks for them, but floats do
  // not: 1 is stored as true and 869 as "869", while 1.0 and 8.69 are refused. The text with a NUL
  // inside needs its explicit length, or it would end at the a.
  const struct {
    const db::Table& table;
    std::string column;
    json value;
    db::Value stored;
    std::string refused;
  } cases[] = {
      {products, "kdv_rate", 20, 20, ""},
      {products, "kdv_rate", 20.0, 20, ""},
      {products, "kdv_rate", 20.5, {}, "bir tamsayı olmalı"},
      {products, "kdv_rate", "20", {}, "bir tamsayı olmalı"},
      {products, "track_lot", false, false, ""},
      {products, "track_lot", 1, true, ""},
      {products, "track_lot", 0, false, ""},
      {products, "track_lot", 1.0, {}, "true ya da false olmalı"},
      {products, "track_lot", "true", {}, "true ya da false olmalı"},
      {products, "barcode", "869", "869", ""},
      {products, "barcode", 869, "869", ""},
      {products, "barcode", 8.69, {}, "bir metin olmalı"},
      {products, "barcode", false, {}, "bir metin olmalı"},
      {products, "barcode", std::string("a\0b", 3), {}, "geçersiz karakter içeriyor"},
      {products, "barcode", nullptr, {}, "boş olamaz"},
      {products, "category_id", nullptr, nullptr, ""},
      {parties, "area_dekar", 2, 2.0, ""},
      {parties, "area_dekar", 2.5, 2.5, ""},
      {parties, "area_dekar", "2,5", {}, "bir sayı olmalı"},
      {campaigns, "targets", json::array({"a"}), json::array({"a"}), ""},
      {campaigns, "targets", json::object(), {}, "bir liste olmalı"},
      {campaigns, "targets", "a", {}, "bir liste ya da nesne olmalı"},
      {branches, "settings", json::object(), json::object(), ""},
      {branches, "settings", json::array(), {}, "bir nesne olmalı"},
  };
  for (const auto& c : cases) {
    const db::Column& column = *c.table.find(c.column);
    if (c.refused.empty()) {
      EXPECT_EQ(column_value(c.table, column, c.value), c.stored) << c.column << " " << c.value;
    } else {
      EXPECT_EQ(refusal([&] { column_value(c.table, column, c.value); }),
                "Geçersiz değer: " + c.table.name() + "." + c.column + " " + c.refused)
          << c.column << " " << c.value;
    }
  }
}

TEST(MasterDataValues, MoneyAndQuantitiesTypedAsTextAreReadAsLiraAndUnits) {
  // Text is read in whole units and scaled by 100 or 1000, while a JSON integer counts as already
  // scaled: "12,50" gives 1250 kuruş or 12500 thousandths, but 1250 stays 1250 in both. In
  // "12.345" the dot is a decimal point, so money rounds 1234.5 up to 1235; in "1.234,56" it
  // groups thousands.
  const struct {
    json value;
    std::optional<std::int64_t> kurus, milli;  // nullopt: refused
  } cases[] = {
      {"12,50", 1250, 12500},
      {"1.234,56", 123456, std::nullopt},
      {"12.345", 1235, 12345},
      {"1,5", 150, 1500},
      {"", 0, 0},
      {1250, 1250, 1250},
      {1250.0, 1250, 1250},
      {12.5, std::nullopt, std::nullopt},
      {"on iki", std::nullopt, std::nullopt},
      {"99999999999999999999999999999999999999999", std::nullopt, std::nullopt},
      {true, std::nullopt, std::nullopt},
      {json::array(), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    if (c.kurus) {
      EXPECT_EQ(money_value("t.c", c.value), *c.kurus) << c.value;
    } else {
      EXPECT_EQ(refusal([&] { money_value("t.c", c.value); }),
                "Geçersiz değer: t.c bir tutar olmalı")
          << c.value;
    }
    if (c.milli) {
      EXPECT_EQ(quantity_value("t.c", c.value), *c.milli) << c.value;
    } else {
      EXPECT_EQ(refusal([&] { quantity_value("t.c", c.value); }),
                "Geçersiz değer: t.c bir miktar olmalı")
          << c.value;
    }
  }
}

TEST(MasterDataValues, TruthFollowsTheInterfacesHabits) {
  // Text and containers count by being non-empty, not by content, so "0", "false" and [0] are
  // true.
  for (const json& yes : {json(true), json(1), json(-1), json(0.5), json("0"), json("false"),
                          json::array({0}), json({{"a", 0}})}) {
    EXPECT_TRUE(truthy(yes)) << yes;
  }
  for (const json& no :
       {json(nullptr), json(false), json(0), json(0.0), json(""), json::array(), json::object()}) {
    EXPECT_FALSE(truthy(no)) << no;
  }
}

TEST(MasterDataValues, CleaningKeepsOnlyWhatAClientMaySet) {
  const json body = {{"id", "x"},
                     {"org_id", "o"},
                     {"branch_id", "b"},
                     {"deleted", true},
                     {"hlc", "h"},
                     {"seq", 5},
                     {"created_at", "c"},
                     {"updated_at", "u"},
                     {"name", "Çay"},
                     {"sale_price", "1"},
                     {"min_stock", "2"},
                     {"stock", 3},
                     {"buy_price", nullptr},
                     {"fx_buy_price", nullptr}};
  // Without sight of costs the null buy_price is dropped before its value is checked; with it, the
  // same null is refused because the column may not be empty.
  const Fields hidden = clean_record(models::products(), body, /*sees_cost=*/false);
  EXPECT_EQ(hidden, (Fields{{"name", "Çay"}, {"sale_price", 100}, {"min_stock", 2000}}));
  EXPECT_EQ(refusal([&] { clean_record(models::products(), body, /*sees_cost=*/true); }),
            "Geçersiz değer: products.buy_price boş olamaz");
}

}  // namespace
}  // namespace market::services
