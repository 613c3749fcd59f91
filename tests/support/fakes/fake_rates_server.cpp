/*
 * Serves a settable rates file over local HTTP and can hold one call inside the handler. The
 * server's handler and the test's calls share the answer and two promises under lock_: entered_
 * tells the test that the held call has arrived, and released_ lets it go on. A test calls hold,
 * starts its request, waits on the returned future and then calls release.
 */
#include "tests/support/fakes/fake_rates_server.hpp"

#include <chrono>

namespace market::test {

// GBP shows why the Unit matters: 4120 for 100 units is 41.20 for one.
std::string rates_file() {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<Tarih_Date Tarih="10.05.2026" Date="05/10/2026" Bulten_No="2026/88">
  <Currency CrossOrder="0" Kod="USD" CurrencyCode="USD">
    <Unit>1</Unit><Isim>ABD DOLARI</Isim>
    <ForexBuying>32.1000</ForexBuying><ForexSelling>32.1234</ForexSelling>
  </Currency>
  <Currency CrossOrder="9" Kod="EUR" CurrencyCode="EUR">
    <Unit>1</Unit><ForexBuying>35.0</ForexBuying><ForexSelling>35.5</ForexSelling>
  </Currency>
  <Currency CrossOrder="10" Kod="JPY" CurrencyCode="JPY">
    <Unit>100</Unit><ForexBuying>20.5</ForexBuying><ForexSelling>20.7</ForexSelling>
  </Currency>
  <Currency CrossOrder="11" Kod="GBP" CurrencyCode="GBP">
    <Unit>100</Unit><ForexBuying>4100</ForexBuying><ForexSelling>4120</ForexSelling>
  </Currency>
</Tarih_Date>
)";
}

FakeRatesServer::FakeRatesServer()
    : body_(rates_file()), server_([this](httplib::Server& s) {
        s.Get("/kurlar/today.xml", [this](const httplib::Request&, httplib::Response& res) {
          ++hits_;
          std::shared_future<void> wait;
          {
            std::lock_guard guard(lock_);
            if (holding_) {
              // The future is copied under the lock and awaited after it, because release needs
              // the same lock.
              wait = released_future_;
              entered_.set_value();
              // Holds one call per hold; later calls pass straight through.
              holding_ = false;
            }
            res.status = status_;
            // The reply is settled before the wait, so an answer set meanwhile affects later calls
            // only.
            res.set_content(body_, "application/xml");
          }
          if (wait.valid()) wait.wait_for(std::chrono::seconds(20));
        });
      }) {}

FakeRatesServer::~FakeRatesServer() {
  // Lets a held handler finish now instead of after its 20 seconds.
  release();
}

void FakeRatesServer::answer(int status, std::string body) {
  std::lock_guard guard(lock_);
  status_ = status;
  body_ = std::move(body);
}

std::shared_future<void> FakeRatesServer::hold() {
  std::lock_guard guard(lock_);
  holding_ = true;
  // A promise can be fulfilled just once, so each hold needs a fresh pair.
  entered_ = std::promise<void>();
  released_ = std::promise<void>();
  released_future_ = released_.get_future().share();
  return entered_.get_future().share();
}

void FakeRatesServer::release() {
  std::lock_guard guard(lock_);
  // Without a hold there is no future to ask, and a second set_value would throw; both cases do
  // nothing here. A release before the held call arrives lets that call through at once.
  if (released_future_.valid() &&
      released_future_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    released_.set_value();
  }
}

}  // namespace market::test
