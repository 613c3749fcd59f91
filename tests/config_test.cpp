/*
 * Feeds hand-made environment maps to load_settings and checks the resulting settings, the folders
 * it creates and the secret.key file it keeps. Each test has its own temporary directory. The
 * later tests follow the JWT secret: it comes from the environment, else from the file, else it is
 * generated and saved, and copies of Settings share it.
 */
#include "market/config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "market/core/atomic_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace market {
namespace {

using test::TempDir;
using test::write_text;

TEST(Settings, WithNoEnvironmentAShopComputerUsesTheLocalDefaults) {
  TempDir appdata;
  const Settings s = load_settings({{"APPDATA", appdata.str()}});
  const auto folder = appdata.path() / "Tavilor Vododa";
  EXPECT_EQ(s.mode, "local");
  EXPECT_FALSE(s.is_cloud());
  EXPECT_EQ(s.data_dir, folder);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(s.database_url, "sqlite:///" + (folder / "market.db").generic_string());
  EXPECT_EQ(s.host, "127.0.0.1");
  EXPECT_EQ(s.port, 4900);
  EXPECT_EQ(s.superadmin_email, "");
  EXPECT_EQ(s.cloud_url, DEFAULT_CLOUD_URL);
  EXPECT_EQ(s.tcmb_url, DEFAULT_TCMB_URL);
  EXPECT_EQ(s.jwt_secret.get().size(), 64u);
}

TEST(Settings, TheHomeFolderStandsInForAnEmptyAppdata) {
  TempDir home;
  // An empty APPDATA counts as unset.
  const Settings s = load_settings({{"APPDATA", ""}, {"HOME", home.str()}});
  EXPECT_EQ(s.data_dir, home.path() / "Tavilor Vododa");
}

TEST(Settings, ModeIsCloudOnlyForTheWordCloudInAnyCase) {
  TempDir dir;
  const struct {
    std::string value;
    bool cloud;
  } cases[] = {{"CLOUD", true}, {"Cloud", true}, {"cloud", true}, {"server", false}, {"", false}};
  for (const auto& c : cases) {
    const Settings s = load_settings(
        {{"MARKET_MODE", c.value}, {"MARKET_DATA_DIR", dir.str()}, {"JWT_SECRET", "k"}});
    EXPECT_EQ(s.is_cloud(), c.cloud) << c.value;
    EXPECT_EQ(s.host, c.cloud ? "0.0.0.0" : "127.0.0.1") << c.value;
    EXPECT_EQ(s.port, c.cloud ? 8080 : 4900) << c.value;
  }
}

TEST(Settings, CloudModeWithoutJwtSecretRefusesToStart) {
  TempDir dir;
  for (const Environment& env :
       {Environment{{"MARKET_MODE", "cloud"}, {"MARKET_DATA_DIR", dir.str()}},
        Environment{
            {"MARKET_MODE", "cloud"}, {"MARKET_DATA_DIR", dir.str()}, {"JWT_SECRET", ""}}}) {
    try {
      load_settings(env);
      FAIL() << "cloud mode started without JWT_SECRET";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Bulut modunda JWT_SECRET zorunludur");
    }
  }
}

TEST(Settings, EnvironmentValuesReplaceTheDefaults) {
  TempDir dir;
  const Settings s =
      load_settings({{"MARKET_DATA_DIR", (dir.path() / "a" / "b").string()},
                     {"DATABASE_URL", "postgresql://x@127.0.0.1/db"},
                     {"JWT_SECRET", "from-env"},
                     {"HOST", "0.0.0.0"},
                     {"PORT", "5001"},
                     {"SUPERADMIN_EMAIL", "op@example.com"},
                     {"SUPERADMIN_PASSWORD", "pw"},
                     {"MARKET_CLOUD_URL", "https://cloud.example///"},
                     {"MARKET_TCMB_URL", "http://127.0.0.1:8099/"},
                     {"MARKET_CORS_ORIGINS", " https://a.example , https://b.example,"}});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a" / "b"));
  EXPECT_EQ(s.database_url, "postgresql://x@127.0.0.1/db");
  EXPECT_EQ(s.jwt_secret.get(), "from-env");
  // A secret from the environment is used as it is, and no file is written.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "a" / "b" / "secret.key"));
  EXPECT_EQ(s.host, "0.0.0.0");
  EXPECT_EQ(s.port, 5001);
  EXPECT_EQ(s.superadmin_email, "op@example.com");
  EXPECT_EQ(s.superadmin_password, "pw");
  // All trailing slashes go, here three of them, not just the last.
  EXPECT_EQ(s.cloud_url, "https://cloud.example");
  EXPECT_EQ(s.tcmb_url, "http://127.0.0.1:8099");
  // Split at commas, blanks trimmed, and the empty piece after the last comma dropped.
  EXPECT_EQ(s.cors_origins, (std::vector<std::string>{"https://a.example", "https://b.example"}));
}

TEST(Settings, AnEmptyDataDirVariableIsIgnored) {
  TempDir appdata;
  const Settings s = load_settings({{"APPDATA", appdata.str()}, {"MARKET_DATA_DIR", ""}});
  EXPECT_EQ(s.data_dir, appdata.path() / "Tavilor Vododa");
}

TEST(Settings, APortThatIsNotADecimalIntegerFailsStartUp) {
  TempDir dir;
  // The whole text must be a number: a prefix parser would read 80 from 80a and 1 from 1e3. An
  // empty PORT fails too, unlike an empty APPDATA or MARKET_DATA_DIR, which counts as unset.
  for (const char* port : {"", "80a", "eighty", "4900 ", "1e3"}) {
    EXPECT_THROW(load_settings({{"MARKET_DATA_DIR", dir.str()}, {"PORT", port}}),
                 std::runtime_error)
        << port;
  }
}

TEST(SecretFile, IsCreatedOnceAndReusedAcrossRestarts) {
  TempDir dir;
  const Environment env = {{"MARKET_DATA_DIR", dir.str()}};
  const std::string first = load_settings(env).jwt_secret.get();
  const std::string second = load_settings(env).jwt_secret.get();
  EXPECT_EQ(first, second);
  EXPECT_EQ(
      first.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
      std::string::npos);
  const auto file = dir.path() / "secret.key";
  EXPECT_EQ(core::read_file(file), first);  // no line end
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask drops the file type bits from st_mode; 0600 leaves reading and writing to the owner
  // alone.
  EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST(SecretFile, SurroundingWhiteSpaceIsNotPartOfTheSecret) {
  TempDir dir;
  write_text(dir.path() / "secret.key", "  the-secret\r\n");
  EXPECT_EQ(load_settings({{"MARKET_DATA_DIR", dir.str()}}).jwt_secret.get(), "the-secret");
}

TEST(SecretFile, AnEmptyFileLeftByAPowerCutIsReplacedByANewSecret) {
  TempDir dir;
  // The line feed is trimmed away, which leaves no secret, so a new one is made and written back
  // to the file.
  write_text(dir.path() / "secret.key", "\n");
  const std::string secret = load_settings({{"MARKET_DATA_DIR", dir.str()}}).jwt_secret.get();
  EXPECT_EQ(secret.size(), 64u);
  EXPECT_EQ(core::read_file(dir.path() / "secret.key"), secret);
}

TEST(SharedSecret, ReplacingItIsSeenByEveryCopy) {
  TempDir dir;
  const Settings s = load_settings({{"MARKET_DATA_DIR", dir.str()}});
  const Settings copy = s;
  // s is const, so replace is called on a temporary copy. The change outlives that temporary
  // because the copies hold one shared secret.
  Settings(s).jwt_secret.replace("rotated");
  EXPECT_EQ(copy.jwt_secret.get(), "rotated");
}

}  // namespace
}  // namespace market
