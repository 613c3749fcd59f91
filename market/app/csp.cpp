/*
 * Builds the Content-Security-Policy from the HTML pages in a folder. Each page's inline scripts
 * are cut out, hashed and listed as allowed sources. Since script-src has no 'unsafe-inline', a
 * script edited after the policy was built is blocked by the browser until the policy is built
 * again.
 */
#include "market/app/csp.hpp"

#include <openssl/sha.h>

#include <set>

#include "market/core/atomic_file.hpp"
#include "market/core/text/base64.hpp"

namespace market::app {
namespace {

constexpr std::string_view START_TAG = "<script>";
constexpr std::string_view END_TAG = "</script>";

// Returns the 32 raw bytes, not hex, because the policy wants base64 of the digest itself.
std::string sha256(std::string_view text) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

}  // namespace

std::vector<std::string> inline_scripts(std::string_view html) {
  std::vector<std::string> scripts;
  std::size_t from = 0;
  while (true) {
    const std::size_t start = html.find(START_TAG, from);
    if (start == std::string_view::npos) break;
    const std::size_t body = start + START_TAG.size();
    const std::size_t end = html.find(END_TAG, body);
    if (end == std::string_view::npos) break;
    // Copied untrimmed, as the browser hashes the exact text, spaces included.
    // "<script>a</script><script>b" yields just "a".
    scripts.emplace_back(html.substr(body, end - body));
    from = end + END_TAG.size();
  }
  return scripts;
}

std::string content_security_policy(const std::filesystem::path& web_dir) {
  // The set drops duplicates and makes the policy independent of the order in which the folder is
  // listed.
  std::set<std::string> sources;
  for (const auto& entry : std::filesystem::directory_iterator(web_dir)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".html") continue;
    for (const std::string& script : inline_scripts(core::read_file(entry.path()))) {
      sources.insert("'sha256-" + core::base64_encode(sha256(script)) + "'");
    }
  }
  std::string policy = "default-src 'self'; script-src 'self' ";
  bool first = true;
  for (const std::string& source : sources) {
    if (!first) policy += ' ';
    policy += source;
    first = false;
  }
  policy +=
      "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob: https:; font-src 'self' "
      "data:; connect-src 'self'; frame-src 'self' blob:; object-src 'none'; base-uri 'self'; "
      "form-action 'self'; frame-ancestors 'none'";
  return policy;
}

}  // namespace market::app
