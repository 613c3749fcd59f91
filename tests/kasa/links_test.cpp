/*
 * Checks two decisions about links: whether an address belongs to another web site, and under
 * which path a download is stored. The first compares an address with the server's own by scheme,
 * host and port. The second reduces a suggested name to a plain file name and numbers it when that
 * name is taken in the folder.
 */
#include "kasa/links.hpp"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"

namespace kasa {
namespace {

TEST(OtherSites, OnlyWebAddressesOfAnotherOriginAreOtherSites) {
  const std::string server = "http://127.0.0.1:4900/";
  const struct {
    const char* uri;
    bool other;
  } cases[] = {
      {"http://127.0.0.1:4900/api/health", false},
      {"http://127.0.0.1:4900/static/musteri.html?x=1#top", false},
      {"HTTP://127.0.0.1:4900/", false},
      {"http://127.0.0.1:4901/", true},
      {"https://127.0.0.1:4900/", true},
      {"http://localhost:4900/", true},
      {"https://www.gib.gov.tr/", true},
      {"http://example.com", true},
      {"mailto:destek@example.com", false},
      {"about:blank", false},
      {"data:text/html,merhaba", false},
      {"blob:http://127.0.0.1:4900/1f2e", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_other_site(c.uri, server), c.other) << c.uri;
}

TEST(OtherSites, DefaultPortsCountAsWritten) {
  // Port 80 is implied by http and 443 by https, so leaving it out on either side must not make a
  // different origin.
  EXPECT_FALSE(is_other_site("http://pos.local/", "http://pos.local:80/"));
  EXPECT_FALSE(is_other_site("https://pos.local:443/a", "https://pos.local/"));
}

TEST(Downloads, ADownloadTakesTheFirstFreeName) {
  market::test::TempDir folder;
  EXPECT_EQ(free_download_path(folder.path(), "rapor.xlsx"), folder.path() / "rapor.xlsx");
  market::test::write_text(folder.path() / "rapor.xlsx", "");
  market::test::write_text(folder.path() / "rapor (1).xlsx", "");
  // The number goes before the extension. With the plain name and (1) both taken, the next
  // candidate is (2).
  EXPECT_EQ(free_download_path(folder.path(), "rapor.xlsx"), folder.path() / "rapor (2).xlsx");
}

TEST(Downloads, ASuggestedNameNeverLeavesTheFolder) {
  market::test::TempDir folder;
  const struct {
    const char* suggested;
    const char* stored;
  } cases[] = {
      {"../../etc/passwd", "passwd"},
      {"/tmp/x.csv", "x.csv"},
      {"", "indirilen"},
      {"..", "indirilen"},
  };
  // The last two cases expect the same name in the same folder, so asking for a path must not
  // create the file; otherwise the second would get a numbered name.
  for (const auto& c : cases) {
    EXPECT_EQ(free_download_path(folder.path(), c.suggested), folder.path() / c.stored)
        << c.suggested;
  }
}

}  // namespace
}  // namespace kasa
