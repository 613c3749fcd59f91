#pragma once

#include <cstdint>
#include <string>

namespace market::test {

// An SQLite file layer for tests that knows what a disk would keep if the power went: for
// every database, log and journal opened through it (by path, whichever connection wrote),
// the bytes as of that file's last sync, and the writes and truncations made since. It
// stands beneath the program's own layers (choose it with "?vfs=" + NAME at the end of an
// SQLite database URL) and forwards every call to the system's file layer, except that it
// never syncs for real: the image it keeps is what a cut leaves.
//
// `cut_at(n)` stops the machine at the n-th write, truncation or sync from then on (any file,
// any thread): that call and every later one fails with an I/O error and changes nothing, as
// do deletions, so no later commit can be acknowledged. Once every connection to the files
// is closed, `restore_power` puts back on disk only what was synced — writes since a file's
// last sync are lost, and the shared-memory index files (volatile memory) are lost whole —
// for a fresh connection to open. `fill_disk_after` runs the disk out of space.
//
// One process-wide layer; every member is thread-safe.
class PowerCutDisk {
 public:
  static constexpr const char* NAME = "market-test-power-cut";

  // The layer, registered with SQLite on first use.
  static PowerCutDisk& instance();

  void cut_at(std::uint64_t nth_call);
  bool power_is_off() const;
  // The path of the file whose write, truncation or sync the cut stopped; empty before one.
  std::string cut_in() const;
  // Brings the files back to what survives the cut and switches the power on. No file of
  // the layer may be open.
  void restore_power();

  // The disk takes `writes` more writes and truncations, then fails every further one with
  // SQLITE_FULL until `free_space`.
  void fill_disk_after(std::uint64_t writes);
  void free_space();

  // Forgets every file it knows; for the end of a test, after its files are closed.
  void forget_files();

 private:
  PowerCutDisk() = default;
};

// `url` (an SQLite database URL) with the power-cut layer beneath its connections.
std::string on_power_cut_disk(const std::string& url);

}  // namespace market::test
