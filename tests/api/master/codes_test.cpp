/*
 * Checks the Data Matrix image endpoint and the generator of in-shop barcodes. Images are
 * requested without signing in, the module width is taken from the SVG path, and the picture is
 * decoded to compare its text with what was asked for. Barcodes need a session and must be valid
 * EAN-13 codes that are handed out without creating a product.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "market/core/codes/identity_numbers.hpp"
#include "market/db/models/master.hpp"
#include "tests/api/master/data_fixture.hpp"
#include "tests/support/devices/datamatrix_reader.hpp"
#include "tests/support/test_server.hpp"

namespace market::test {
namespace {

using nlohmann::json;

// An empty `m` leaves the parameter out altogether, so the server's default width applies. The
// text is URL-encoded on the way, which control characters and Turkish letters need.
std::string image_path(const std::string& d, const std::string& m = "") {
  httplib::Params params{{"d", d}};
  if (!m.empty()) params.emplace("m", m);
  return httplib::append_query_params("/api/codes/dm.svg", params);
}

// Reads the digits between the first "h" and the "v" after it: "h3v" gives 3. Without a match it
// returns 0, which no test expects, so the comparison fails instead of stoi throwing.
int module_of(const std::string& svg) {
  std::smatch m;
  if (!std::regex_search(svg, m, std::regex(R"(h(\d+)v)"))) return 0;
  return std::stoi(m[1]);
}

TEST(DataMatrixImage, AnyoneGetsAnSvgThatAScannerReadsBackToTheText) {
  TestServer server;
  const auto client = server.client();
  // The second text holds a GS1 group separator (\x1d). Its literal is split there because the
  // digits that follow would otherwise be read as part of the escape.
  for (const std::string d : {"HELLO",
                              "0108690000000017"
                              "21ABC123\x1d"
                              "17271231"
                              "10LOT42",
                              "Şeker 1 kg: 45,90 ₺"}) {
    const auto reply = client->Get(image_path(d));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << d;
    EXPECT_EQ(reply->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_EQ(reply->get_header_value("Cache-Control"), "no-store");
    EXPECT_EQ(module_of(reply->body), 3) << "3 pixels per module unless asked";
    EXPECT_EQ(decode(picture_of_svg(reply->body)), d);
  }
}

TEST(DataMatrixImage, TheModuleIsClampedAndBadInputIsRefused) {
  TestServer server;
  const auto client = server.client();
  struct Case {
    std::string m;
    int module;
  };
  // Widths are kept within 1 to 8: 20 becomes 8, while 0 and -3 become 1.
  for (const Case& c : {Case{"1", 1}, Case{"5", 5}, Case{"20", 8}, Case{"0", 1}, Case{"-3", 1}}) {
    const auto reply = client->Get(image_path("X", c.m));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << c.m;
    EXPECT_EQ(module_of(reply->body), c.module) << c.m;
    // One pixel per module is below what the decoder reads.
    if (c.module > 1) {
      EXPECT_EQ(decode(picture_of_svg(reply->body)), "X") << c.m;
    }
  }
  std::string two_hundred;
  // This letter takes two bytes in UTF-8, so the text is 400 bytes long; accepting it shows that
  // the limit counts characters.
  for (int i = 0; i < 200; ++i) two_hundred += "ğ";
  EXPECT_EQ(client->Get(image_path(two_hundred))->status, 200) << "200 characters are allowed";

  struct Refusal {
    std::string path;
    int status;
  };
  // Text that is empty or longer than 200 characters is a 400; a missing "d" or a width that is
  // not a number is a 422.
  const Refusal refusals[] = {
      {image_path(""), 400},
      {image_path(std::string(201, 'x')), 400},
      {image_path(two_hundred + "x"), 400},
      {"/api/codes/dm.svg", 422},
      {image_path("X", "iki"), 422},
  };
  for (const Refusal& r : refusals) {
    const auto reply = client->Get(r.path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, r.status) << r.path;
    EXPECT_TRUE(json::parse(reply->body).contains("detail")) << r.path;
  }
}

class NewBarcode : public ShopTest {};

TEST_P(NewBarcode, ASignedInUserGetsAnInShopEan13) {
  EXPECT_EQ(api->get("/api/codes/new-ean").status, 401);
  const std::string cashier = token_for(add_user("Kasiyer", "cashier"));
  std::set<std::string> seen;
  for (int i = 0; i < 5; ++i) {
    const auto reply = api->get("/api/codes/new-ean", cashier);
    ASSERT_EQ(reply.status, 200) << reply.body;
    const std::string code = reply.body["barcode"];
    EXPECT_EQ(code.size(), 13u);
    // GS1 leaves EAN-13 codes starting with 2 to shops for internal use, so they do not clash with
    // manufacturers' codes.
    EXPECT_EQ(code[0], '2');
    EXPECT_TRUE(core::codes::valid_ean13(code)) << code;
    seen.insert(code);
  }
  // Two different codes among five are enough; asking for five would fail whenever a random draw
  // repeats.
  EXPECT_GT(seen.size(), 1u) << "codes are drawn anew each time";
  EXPECT_EQ(count(db::models::products()), 0) << "nothing is stored";
}

MARKET_BOTH_DATABASES(NewBarcode);

}  // namespace
}  // namespace market::test
