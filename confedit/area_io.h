// What the area list imports share: how they talk to the operator, the words of a line, the
// relative node lists of tosser files and the two-sided subscription.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ftnaddress.h"
#include "tdb/database_chain.h"

namespace korv::confedit {

// The screen gives an import its result list, message boxes and bottom row; tests record them.
class ImportView {
 public:
  virtual ~ImportView() = default;
  // A line of the result list; highlighted lines stand out.
  virtual void Line(std::string_view text, bool highlight = false) = 0;
  // A message box the operator closes.
  virtual void Message(std::string_view text) = 0;
  // The closing figures in a box that waits for any key.
  virtual void Summary(std::string_view text) { Message(text); }
  // A new text for the please-wait box the import runs under.
  virtual void WaitText(std::string_view text) { Status(text); }
  // The progress text of the bottom row or the please-wait box.
  virtual void Status(std::string_view text) = 0;
  // Whether the operator pressed Esc since the last call.
  virtual bool Cancelled() = 0;
};

// Blank-separated words (tabs count as blanks).
std::vector<std::string> SplitWords(std::string_view line);

// Reads a relative node list left to right: each address is completed from the one before it,
// the first from AKA 1.
class RelativeNodes {
 public:
  RelativeNodes();
  FtnAddress Next(std::string_view text);

 private:
  FtnAddress previous_;
};

// Writes the addresses of an area's Fido-style subscribers, each relative to the one before
// (the first to the all-zero address) and followed by a blank. userAddresses holds, by user
// number, the address of every Fido-style user in use (empty optional for other users).
std::string RelativeNodeText(const AreaRecord& area, const std::vector<std::optional<FtnAddress>>& userAddresses);
// The table RelativeNodeText needs, read from the user base in one pass.
std::vector<std::optional<FtnAddress>> FidoUserAddresses();

// Subscribes a user to an area in both chains and writes both records.
ChainResult Connect(uint16_t areaNr, uint16_t userNr);
// Removes the subscription from both chains and writes both records.
ChainResult Disconnect(uint16_t areaNr, uint16_t userNr);

// The message for a database that takes no more records.
std::string DatabaseFullText(std::string_view place);

}  // namespace korv::confedit
