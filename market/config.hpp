#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace market {

// The process environment as a map, so tests can pass their own. A variable that is not in
// the map is absent; one mapped to "" is present and empty.
using Environment = std::map<std::string, std::string>;

// Reads the real environment of this process.
Environment process_environment();

// The token-signing key. It is replaced while requests read it (closing all sessions), so it
// lives behind a lock; copies of a Settings share one holder.
class SharedSecret {
 public:
  SharedSecret();
  std::string get() const;
  // Replacing is visible through every copy, so it is allowed on a const holder.
  void replace(std::string value) const;

 private:
  struct State {
    mutable std::mutex lock;
    std::string value;
  };
  std::shared_ptr<State> state_;
};

// The process-wide configuration, read once from the environment.
struct Settings {
  std::string mode = "local";
  std::filesystem::path data_dir;
  std::string database_url;
  SharedSecret jwt_secret;
  std::string host;
  int port = 0;
  std::string superadmin_email;
  std::string superadmin_password;
  std::string cloud_url;
  // The operator's own web-site origins that may call the cloud API from a browser
  // (`MARKET_CORS_ORIGINS`, comma separated).
  std::vector<std::string> cors_origins;
  // The cloud runs behind a front proxy that reports the caller's address in
  // `cf-connecting-ip` (`MARKET_TRUST_PROXY_IP` = 1/true/yes); off, the header is ignored.
  bool trust_proxy_ip = false;
  // Folder of the static web interface (`MARKET_WEB_DIR`); empty means "find it".
  std::filesystem::path web_dir;
  // Base address of the central bank's web site, where the daily rates file lives
  // (`MARKET_TCMB_URL`, trailing "/" removed); tests point it at a local fake.
  std::string tcmb_url;

  bool is_cloud() const { return mode == "cloud"; }
};

// The build-time address of the operator's cloud service.
inline constexpr const char* DEFAULT_CLOUD_URL = "https://bulut.tavilor.com.tr";

// The central bank's public web site, which publishes the daily exchange rates.
inline constexpr const char* DEFAULT_TCMB_URL = "https://www.tcmb.gov.tr";

// Builds the record from `env`: creates the data folder, reads or creates `secret.key`.
// Throws std::runtime_error("Bulut modunda JWT_SECRET zorunludur") in cloud mode without
// JWT_SECRET, std::runtime_error for a PORT that is not a decimal integer, and
// std::filesystem::filesystem_error when the data folder or secret file cannot be written.
Settings load_settings(const Environment& env);

// Reads `secret.key` in `data_dir`, or creates it with a new 64-character secret. An empty
// file (cut short by a power cut on first start) counts as missing. The file is written
// atomically and readable by its owner only.
std::string load_or_create_secret(const std::filesystem::path& data_dir);

// A new secret: 48 random bytes in URL-safe Base64 without padding (64 characters).
std::string new_secret();

// The process-wide settings. The first call without an earlier `install_settings` loads them
// from the process environment. Thread-safe to read once installed.
const Settings& settings();

// Makes `s` the process-wide settings. Call before any server or worker thread starts
// (program start, or a test's set-up); the reference from `settings()` stays valid until the
// next install.
void install_settings(Settings s);

}  // namespace market
