/*
 * Checks which cloud addresses izinli_bulut accepts, using a table of addresses that differ from
 * an allowed one in scheme, port, path, letter case or host.
 */
#include <gtest/gtest.h>

#include "market/config.hpp"
#include "market/services/sync/cloud_address.hpp"

namespace market::services {
namespace {

struct AddressCase {
  const char* address;
  bool allowed;
};

TEST(AllowedCloudAddress, OnlyTheConfiguredCloudTheOperatorsDomainAndLoopbackInADevelopmentRun) {
  // Settings are shared by the whole process, so they are kept here and put back at the end.
  const Settings before = settings();
  Settings s = before;
  s.cloud_url = "https://ozel.bulut.example.org";
  install_settings(s);
  // Trailing slashes are ignored, but a path is not. A subdomain needs a non-empty label and a dot
  // before the operator's domain, so a name that merely ends in the same letters fails. Loopback
  // passes with http and a numeric port.
  const AddressCase cases[] = {
      {"https://ozel.bulut.example.org", true},
      {"https://ozel.bulut.example.org///", true},
      {"https://tavilor.com.tr", true},
      {"https://bulut.tavilor.com.tr/", true},
      {"https://a-1.b2.tavilor.com.tr", true},
      {"http://bulut.tavilor.com.tr", false},
      {"https://bulut.tavilor.com.tr:8443", false},
      {"https://bulut.tavilor.com.tr/api", false},
      {"https://Bulut.tavilor.com.tr", false},
      {"https://tavilor.com.tr.example.com", false},
      {"https://eviltavilor.com.tr", false},
      {"https://.tavilor.com.tr", false},
      {"http://127.0.0.1", true},
      {"http://127.0.0.1:4901", true},
      {"http://localhost:80/", true},
      {"http://127.0.0.1:49x", false},
      {"http://127.0.0.1.example.com", false},
      {"https://127.0.0.1", false},
      {"", false},
  };
  for (const AddressCase& c : cases) EXPECT_EQ(izinli_bulut(c.address), c.allowed) << c.address;
  install_settings(before);
}

}  // namespace
}  // namespace market::services
