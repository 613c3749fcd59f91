/*
 * Checks how a port is judged and how the launcher picks one from a range. Each test first
 * reserves free ports, then puts real listeners on some of them, and only then probes or chooses.
 * The judgement has three outcomes: free, held by an instance of this program, or held by
 * something else. The choice walks up from the base to the first port with one of the first two
 * outcomes and fails if the scan finds none.
 */
#include "market/launcher/port_probe.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "tests/kasa/support/loopback.hpp"

namespace market::launcher {
namespace {

using test::Answer;
using test::ForeignProgram;
using test::RunningInstance;

// What holds one port of a test's range.
struct Occupant {
  // The answer below matters only for the kind foreign; the other two ignore it.
  enum Kind { nothing, instance, foreign } kind = nothing;
  Answer answer = Answer::http_page;
};

const Occupant FREE{};
const Occupant OURS{Occupant::instance};
Occupant foreign(Answer answer) {
  return {Occupant::foreign, answer};
}

// Puts each occupant on the ports from `base` on, for the life of the object.
class Occupied {
 public:
  Occupied(int base, const std::vector<Occupant>& occupants) {
    for (std::size_t i = 0; i < occupants.size(); ++i) {
      // The position in the list is the offset from the base. A free occupant opens nothing but
      // still uses up its position, so {foreign, FREE, OURS} leaves base + 1 open.
      const int port = base + static_cast<int>(i);
      if (occupants[i].kind == Occupant::instance) {
        instances_.push_back(std::make_unique<RunningInstance>(port));
      } else if (occupants[i].kind == Occupant::foreign) {
        foreign_.push_back(std::make_unique<ForeignProgram>(port, occupants[i].answer));
      }
    }
  }

 private:
  std::vector<std::unique_ptr<RunningInstance>> instances_;
  std::vector<std::unique_ptr<ForeignProgram>> foreign_;
};

TEST(PortProbe, ThePortsStateFollowsWhatAnswersThere) {
  const struct {
    const char* what;
    Occupant occupant;
    PortState state;
  } cases[] = {
      {"nothing listening", FREE, PortState::bos},
      {"a running instance of this program", OURS, PortState::bizim},
      {"a web page of another program", foreign(Answer::http_page), PortState::baskasi},
      {"a cloud server's health reply", foreign(Answer::cloud_health), PortState::baskasi},
      {"a local health reply without version", foreign(Answer::no_version), PortState::baskasi},
      {"a JSON array", foreign(Answer::json_array), PortState::baskasi},
      {"a program that hangs up", foreign(Answer::hang_up), PortState::baskasi},
  };
  for (const auto& c : cases) {
    const int port = test::free_port_range(1);
    Occupied occupied(port, {c.occupant});
    // Compares the names instead of the values, so that a failure prints a readable word.
    EXPECT_EQ(port_state_name(probe_port(port)), port_state_name(c.state)) << c.what;
  }
}

TEST(PortProbe, AProgramThatNeverAnswersIsAnotherProgramOnceTheHealthRequestTimesOut) {
  const int port = test::free_port_range(1);
  // The port accepts the connection but sends nothing, so the probe can't decide until its own
  // timeout runs out.
  Occupied occupied(port, {foreign(Answer::silence)});
  EXPECT_EQ(probe_port(port), PortState::baskasi);
}

TEST(PortChoice, TheFirstPortThatIsFreeOrOursIsChosen) {
  const struct {
    const char* what;
    std::vector<Occupant> range;
    int chosen_offset;
    PortState state;
  } cases[] = {
      {"the first port is free", {}, 0, PortState::bos},
      {"another program on the first port, the second free",
       {foreign(Answer::http_page)},
       1,
       PortState::bos},
      {"an instance serves on the first port", {OURS}, 0, PortState::bizim},
      {"a cloud server first, an instance second",
       {foreign(Answer::cloud_health), OURS},
       1,
       PortState::bizim},
      {"two other programs, then a free port, then an instance",
       {foreign(Answer::hang_up), foreign(Answer::json_array), FREE, OURS},
       2,
       PortState::bos},
  };
  for (const auto& c : cases) {
    const int base = test::free_port_range(PORT_SCAN);
    Occupied occupied(base, c.range);
    const PortChoice choice = choose_port(base);
    EXPECT_EQ(choice.port, base + c.chosen_offset) << c.what;
    EXPECT_EQ(port_state_name(choice.state), port_state_name(c.state)) << c.what;
  }
}

TEST(PortChoice, FortyPortsHeldByOtherProgramsFailWithNoFreePortThoughTheFortyFirstIsFree) {
  // Reserves one port beyond the scan and leaves it open, which shows that the scan ends by its
  // count and not by meeting a free port.
  const int base = test::free_port_range(PORT_SCAN + 1);
  Occupied occupied(base, std::vector<Occupant>(PORT_SCAN, foreign(Answer::hang_up)));
  // Caught by hand because the message is checked too; the launcher logs and records this text.
  try {
    choose_port(base);
    FAIL() << "a port was chosen";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Boş port bulunamadı");
  }
}

TEST(PortChoice, TheScanStopsAtTheHighestPort) {
  // Leaves just 65533, 65534 and 65535 to try. With all three taken the choice must fail rather
  // than go on to numbers that aren't ports.
  const int base = 65535 - 2;
  std::vector<std::unique_ptr<ForeignProgram>> taken;
  for (int port = base; port <= 65535; ++port) {
    try {
      // The listener throws if the port is already in use. The range is fixed here, so the test is
      // skipped in that case instead of failing.
      taken.push_back(std::make_unique<ForeignProgram>(port, Answer::hang_up));
    } catch (const std::runtime_error&) {
      GTEST_SKIP() << "port " << port << " is in use on this machine";
    }
  }
  EXPECT_THROW(choose_port(base), std::runtime_error);
}

TEST(PortChoice, TheAddressNamesTheChosenPortOnLoopback) {
  EXPECT_EQ(server_address(4901), "http://127.0.0.1:4901/");
}

TEST(PortState, NamesAreTheWordsOfTheLog) {
  EXPECT_EQ(port_state_name(PortState::bos), "bos");
  EXPECT_EQ(port_state_name(PortState::bizim), "bizim");
  EXPECT_EQ(port_state_name(PortState::baskasi), "baskasi");
}

}  // namespace
}  // namespace market::launcher
