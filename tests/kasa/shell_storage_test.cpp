/*
 * Runs shell_storage_dir over a table of environments and compares the folder it picks: APPDATA
 * wins when set and not empty, then HOME, then the current folder, and MARKET_DATA_DIR has no say.
 */
#include "market/launcher/shell_storage.hpp"

#include <gtest/gtest.h>

namespace market::launcher {
namespace {

TEST(ShellStorage, TheWindowsDataLivesInTheProgramsFolderOfAppdataOrElseHome) {
  const struct {
    const char* what;
    Environment env;
    std::filesystem::path folder;
  } cases[] = {
      {"APPDATA set", {{"APPDATA", "/a"}, {"HOME", "/h"}}, "/a/Tavilor Vododa/pencere"},
      {"APPDATA empty", {{"APPDATA", ""}, {"HOME", "/h"}}, "/h/Tavilor Vododa/pencere"},
      {"APPDATA absent", {{"HOME", "/h"}}, "/h/Tavilor Vododa/pencere"},
      {"neither set", {}, "./Tavilor Vododa/pencere"},
      {"a moved data directory does not move it",
       {{"APPDATA", "/a"}, {"MARKET_DATA_DIR", "/d"}},
       "/a/Tavilor Vododa/pencere"},
  };
  // The row's text names the case that failed; later rows still run.
  for (const auto& c : cases) EXPECT_EQ(shell_storage_dir(c.env), c.folder) << c.what;
}

}  // namespace
}  // namespace market::launcher
