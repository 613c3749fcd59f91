// Reading the till's sale request: the body as ApiRequest::body() reads it (checked for depth
// as it is read) against the library's plain parse, and the UTF-8 check of a request's head.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <string>

#include <nlohmann/json.hpp>

#include "market/app/request_head.hpp"
#include "market/http/request.hpp"

namespace {

using nlohmann::json;

// A sale of `count` lines as the till sends it: scanned codes, a lot, Turkish notes.
std::string sale_request(int count) {
  // The lines vary in form as well as in value: quantities come as a number or as text with a
  // decimal comma, lots as text or null, and codes as an empty or a filled array.
  json lines = json::array();
  for (int i = 0; i < count; ++i) {
    // The suffix runs from 10 to 99, so every id has the same length. The scanned code is split
    // into two literals because a hex escape takes in all hex digits that follow: "\x1d10" in one
    // piece would not be the separator character and then 10.
    lines.push_back(
        {{"product_id", "3f2b8c1e-5d4a-4e9b-9c7d-0a1b2c3d4e" + std::to_string(10 + i % 90)},
         {"qty", i % 3 == 0 ? json("1,250") : json(2)},
         {"price", 1250 + i},
         {"discount_pct", i % 7 == 0 ? 5 : 0},
         {"lot", i % 4 == 0 ? json("L2406-" + std::to_string(i)) : json(nullptr)},
         {"codes", i % 5 == 0 ? json::array({"0108690123456789215ABC123\x1d"
                                             "10L2406"})
                              : json::array()}});
  }
  // `dump` leaves the Turkish letters as UTF-8 and writes the separator in the codes as an escape,
  // so a parser meets both multi-byte text and escapes.
  return json{{"lines", lines},
              {"payments",
               {{{"method", "kart"}, {"amount", 10000}}, {{"method", "nakit"}, {"amount", 25050}}}},
              {"party_id", nullptr},
              {"note", "Müşteri poşet istemedi; çiçekçi Şükrü'nün siparişi"},
              {"price_list", 1}}
      .dump();
}

// Filled in by hand, without a socket, so that no network time is measured; Content-Length is
// taken from the body to match it.
httplib::Request till_request(const std::string& body) {
  httplib::Request request;
  request.method = "POST";
  request.path = "/api/sales";
  request.body = body;
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
           {"Host", "127.0.0.1:4900"},
           {"Content-Type", "application/json"},
           {"Content-Length", std::to_string(body.size())},
           {"Authorization",
            "Bearer eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9." + std::string(180, 'x')},
           {"X-Branch", "7c9e6679-7425-40de-944b-e07fc1f90ae7"},
           {"Accept", "application/json"},
           {"Accept-Language", "tr-TR,tr;q=0.9"},
           {"User-Agent", "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 Kasa"},
           {"Origin", "http://127.0.0.1:4900"},
           {"Referer", "http://127.0.0.1:4900/#/satis"}}) {
    request.headers.emplace(name, value);
  }
  return request;
}

void BM_SaleBodyRead(benchmark::State& state) {
  const std::string body = sale_request(static_cast<int>(state.range(0)));
  const httplib::Request raw = till_request(body);
  for (auto _ : state) {
    // Made anew in every iteration, so that nothing one request may keep can spare the next its
    // parse. Its construction is therefore part of the time.
    market::http::ApiRequest request(raw, body, {}, /*json_content_type_required=*/true);
    benchmark::DoNotOptimize(request.body());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_SaleBodyRead)->Arg(5)->Arg(200);

// The baseline for BM_SaleBodyRead: same bodies, same arguments and the same byte count, so the
// two rates compare directly. Freeing the parsed tree falls within the iteration.
void BM_SaleBodyLibraryParse(benchmark::State& state) {
  const std::string body = sale_request(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(body));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(body.size()));
}
BENCHMARK(BM_SaleBodyLibraryParse)->Arg(5)->Arg(200);

// The request is built once outside the loop, so only the check is timed. It takes no argument for
// the number of lines, as the headers stay the same apart from the length.
void BM_SaleHeadTextCheck(benchmark::State& state) {
  const httplib::Request raw = till_request(sale_request(5));
  for (auto _ : state) benchmark::DoNotOptimize(market::app::refuse_text_not_utf8(raw));
}
BENCHMARK(BM_SaleHeadTextCheck);

}  // namespace
