#include "market/config.hpp"

#include <unistd.h>

#include <charconv>
#include <stdexcept>

#include "market/core/atomic_file.hpp"
#include "market/core/security/random.hpp"
#include "market/core/text/ascii.hpp"
#include "market/core/text/base64.hpp"

extern char** environ;

namespace market {
namespace {

const std::string* lookup(const Environment& env, const std::string& name) {
  auto it = env.find(name);
  return it == env.end() ? nullptr : &it->second;
}

// Treats a variable that is present but empty like an absent one. `value_or` below keeps the empty
// text instead, so the choice between them decides whether an operator can blank a setting: an
// empty MARKET_CLOUD_URL gives an empty address, an empty MARKET_TCMB_URL gives the default.
std::string non_empty_or(const Environment& env, const std::string& name, std::string fallback) {
  const std::string* value = lookup(env, name);
  return value && !value->empty() ? *value : fallback;
}

std::string value_or(const Environment& env, const std::string& name, std::string fallback) {
  const std::string* value = lookup(env, name);
  return value ? *value : fallback;
}

std::filesystem::path default_data_dir(const Environment& env) {
  std::string base = non_empty_or(env, "APPDATA", "");
  if (base.empty()) base = non_empty_or(env, "HOME", ".");
  return std::filesystem::path(base) / "Tavilor Vododa";
}

// The whole text must be consumed: "4900" gives 4900, while "80a" stops at the "a" and throws, as
// do "", " 80" and "+80", because from_chars skips no blanks and takes no plus sign.
int parse_port(const std::string& text) {
  int port = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, port);
  if (text.empty() || ec != std::errc() || ptr != end) {
    throw std::runtime_error("PORT bir tamsayı olmalı: " + text);
  }
  return port;
}

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // `<=` lets the last item be handled when no comma follows it. For "a,,b" (size 4) the starts
  // are 0, 2 and 3; the empty middle item is dropped, and the next start, 5, ends the loop with
  // "a" and "b".
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    std::string item = core::trim(std::string_view(text).substr(start, comma - start));
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

std::string without_trailing_slashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::mutex installed_lock;
std::unique_ptr<Settings> installed;

}  // namespace

Environment process_environment() {
  Environment env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) continue;
    // Splitting at the first "=" keeps later ones in the value, as in a URL with a query. emplace
    // keeps the first entry when a name occurs twice.
    env.emplace(std::string(text.substr(0, eq)), std::string(text.substr(eq + 1)));
  }
  return env;
}

SharedSecret::SharedSecret() : state_(std::make_shared<State>()) {}

// Returns a copy made under the lock, so a caller keeps a consistent key even if `replace` runs
// right after.
std::string SharedSecret::get() const {
  std::lock_guard guard(state_->lock);
  return state_->value;
}

void SharedSecret::replace(std::string value) const {
  std::lock_guard guard(state_->lock);
  state_->value = std::move(value);
}

std::string new_secret() {
  return core::base64url_encode(core::random_bytes(48));
}

std::string load_or_create_secret(const std::filesystem::path& data_dir) {
  const std::filesystem::path file = data_dir / "secret.key";
  if (std::filesystem::exists(file)) {
    // Trimming keeps a line end added by an editor out of the key.
    std::string secret = core::trim(core::read_file(file));
    if (!secret.empty()) return secret;
  }
  std::string secret = new_secret();
  core::write_file_atomic(file, secret, /*owner_only=*/true);
  return secret;
}

Settings load_settings(const Environment& env) {
  Settings s;
  s.mode = core::ascii_lower(value_or(env, "MARKET_MODE", "local"));
  // The mode is read first because it decides whether JWT_SECRET is required and which host and
  // port are the defaults.
  const bool cloud = s.is_cloud();

  s.data_dir = non_empty_or(env, "MARKET_DATA_DIR", "");
  if (s.data_dir.empty()) s.data_dir = default_data_dir(env);
  // Must come before the secret is loaded, since a new `secret.key` is written into this folder.
  std::filesystem::create_directories(s.data_dir);

  s.database_url =
      non_empty_or(env, "DATABASE_URL", "sqlite:///" + (s.data_dir / "market.db").generic_string());

  const std::string env_secret = non_empty_or(env, "JWT_SECRET", "");
  if (cloud && env_secret.empty()) throw std::runtime_error("Bulut modunda JWT_SECRET zorunludur");
  // A JWT_SECRET from the environment wins, and then `secret.key` is neither read nor created.
  s.jwt_secret.replace(env_secret.empty() ? load_or_create_secret(s.data_dir) : env_secret);

  s.host = value_or(env, "HOST", cloud ? "0.0.0.0" : "127.0.0.1");
  const std::string* port = lookup(env, "PORT");
  s.port = port ? parse_port(*port) : (cloud ? 8080 : 4900);
  s.superadmin_email = value_or(env, "SUPERADMIN_EMAIL", "");
  s.superadmin_password = value_or(env, "SUPERADMIN_PASSWORD", "");
  s.cloud_url = without_trailing_slashes(value_or(env, "MARKET_CLOUD_URL", DEFAULT_CLOUD_URL));
  s.cors_origins = split_list(value_or(env, "MARKET_CORS_ORIGINS", ""));
  s.web_dir = non_empty_or(env, "MARKET_WEB_DIR", "");
  s.tcmb_url = without_trailing_slashes(non_empty_or(env, "MARKET_TCMB_URL", DEFAULT_TCMB_URL));
  const std::string trust = core::ascii_lower(value_or(env, "MARKET_TRUST_PROXY_IP", ""));
  // Any other text, such as "on", leaves the option off.
  s.trust_proxy_ip = trust == "1" || trust == "true" || trust == "yes";
  return s;
}

const Settings& settings() {
  // Held through the load, so two first callers cannot both load. If loading throws, nothing is
  // installed and the next call tries again.
  std::lock_guard guard(installed_lock);
  if (!installed) installed = std::make_unique<Settings>(load_settings(process_environment()));
  return *installed;
}

void install_settings(Settings s) {
  std::lock_guard guard(installed_lock);
  installed = std::make_unique<Settings>(std::move(s));
}

}  // namespace market
