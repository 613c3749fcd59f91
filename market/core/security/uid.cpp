#include "market/core/security/uid.hpp"

#include <array>

#include "market/core/security/random.hpp"

namespace market::core {
namespace {

constexpr std::size_t UID_BYTES = 16;

// Random bytes for ids, drawn from the secure source a few hundred ids at a time: each draw
// takes the generator's lock and set-up, which costs more than the sixteen bytes themselves,
// and one sale makes a dozen ids. Only spawn is used to start programs, so no forked copy of
// a pool can hand out the same ids twice.
class IdBytes {
 public:
  const char* next() {
    if (used_ == pool_.size()) {
      pool_ = random_bytes(POOL_BYTES);
      used_ = 0;
    }
    const char* bytes = pool_.data() + used_;
    used_ += UID_BYTES;
    return bytes;
  }

 private:
  static constexpr std::size_t POOL_BYTES = 256 * UID_BYTES;
  std::string pool_;
  std::size_t used_ = 0;
};

}  // namespace

std::string uid() {
  thread_local IdBytes source;
  std::array<unsigned char, UID_BYTES> bytes;
  const char* drawn = source.next();
  for (std::size_t i = 0; i < UID_BYTES; ++i) bytes[i] = static_cast<unsigned char>(drawn[i]);
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 0x0f];
  }
  return out;
}

}  // namespace market::core
