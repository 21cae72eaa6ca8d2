// One simulation of the tester: a netmail or an e-mail built from the typed values and routed.
#pragma once
#include <functional>
#include <string>

namespace korv::tester {

struct NetmailInput {
  std::string fromUser, fromAka, toUser, toAka, toLine;
};

struct EmailInput {
  std::string rmail, toField, fromField;
};

// Fills the e-mail From field before the first simulation; any valid address would do.
inline constexpr const char* kExampleSender = "Example Sender <sender@example.invalid>";
// The fixed Message-ID of every simulated e-mail: the tester at a host that cannot exist.
inline constexpr const char* kSimulatedMessageId = "Message-ID: <simulated@krvtest.invalid>";

// The tables every simulation needs, built once for the run; the area index too, so that
// MAP-AREA statements can be tried.
void BuildTesterTables();
void ReleaseTesterTables();

// Each run starts from a freshly cleared current message and logs every decision;
// beforeRouting runs after the heading lines, just before the engine.
void SimulateNetmail(const NetmailInput& in, const std::function<void()>& beforeRouting = {});
void SimulateEmail(const EmailInput& in, const std::function<void()>& beforeRouting = {});

}  // namespace korv::tester
