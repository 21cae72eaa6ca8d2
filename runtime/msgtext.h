// The current message: the one message a program holds at a time, as header fields and four
// lists of lines. Readers of every message base fill it, writers take it from here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ftnaddress.h"
#include "runtime/kludge.h"
#include "runtime/msgtext_lines.h"

namespace korv {

class AreaRecord;

// A text field of at most N characters: longer values are cut silently.
template <size_t N>
class BoundedText {
 public:
  static constexpr size_t kMax = N;
  BoundedText() = default;
  BoundedText(std::string_view s) : text_(s.substr(0, N)) {}
  BoundedText& operator=(std::string_view s) {
    text_.assign(s.substr(0, N));
    return *this;
  }
  const std::string& str() const { return text_; }
  operator std::string_view() const { return text_; }
  bool empty() const { return text_.empty(); }
  size_t size() const { return text_.size(); }
  friend bool operator==(const BoundedText& a, std::string_view b) { return a.text_ == b; }

 private:
  std::string text_;
};

enum MsgKind : uint8_t {
  kInternetMessage = 0,    // mail or news
  kFidoNetmail = 2,        // read from a *.MSG file
  kTranslatedNetmail = 3,  // made from an e-mail
};
enum InternetKind : uint8_t { kEmail = 7, kNews = 8 };

// The lines a line class goes to.
enum LineClass : uint8_t { kKludgeLine = 0, kHeaderLine = 1, kBodyLine = 2, kTrailerLine = 3, kDropLine = 5 };

// Header lines of an Internet message, each whole with its name ("From: ...").
struct InternetFields {
  BoundedText<255> fromLine, toLine;
  BoundedText<10> viaSystem;  // the neighbour the mail passes through
  BoundedText<10> arrivedFrom;  // the neighbour the mail came from (UUCP job or SMTP interface)
  uint16_t routingCounter = 0;
  BoundedText<255> subjectLine, dateLine;
  BoundedText<255> extraHeaderLine;  // written after the other header lines when not empty
  BoundedText<255> replyToLine, senderLine;
  BoundedText<255> envelopeTo;  // the address the mail is routed on; survives MsgsClear
  BoundedText<255> apparentlyToLine;
  BoundedText<255> extraFromLine;  // a line whose text from its 12th character is a From line
  BoundedText<255> organizationLine, inReplyToLine, messageIdLine;
};

struct CurrentMessage {
  uint8_t kind = kInternetMessage;
  uint8_t internetKind = 0;
  bool badArea = false;  // a ^AKRVBAD_AR line was read
  // Marks of the netmail-to-mail translation; only the second is cleared with the message.
  uint8_t translationMarks[2] = {0, 0};
  int64_t textSize = 0;  // lengths of all lines stored in the four lists
  BoundedText<36> fromName, toName;
  FtnAddress toAddress, fromAddress;
  uint16_t bounceDepth = 0;
  uint16_t cost = 0;
  BoundedText<72> subject;
  BoundedText<20> date;  // FTS-0001 text
  uint16_t attributes = 0;
  BoundedText<20> msgIdSerial;  // the ^AMSGID text after its address
  BoundedText<120> replyText;   // after "REPLY: "
  BoundedText<120> msgIdText;   // after "MSGID: "
  FtnAddress replyToAddress;
  BoundedText<50> replyToName, replyAddress, replyAlso;
  InternetFields internet;
  LineList kludges, headers, body, trailer;
  int32_t extraCounter = 0;

  // Line classification state.
  KludgeEntry previousEntry = kNoKludge;
  BoundedText<255> heldLine;  // the last SEEN-BY or PATH line, stored when its block ends
  bool seenByEnded = false, pathEnded = false, originSeen = false, tearSeen = false;
};

// The program's one current message.
CurrentMessage& Msg();
// The list of a class 0 to 3.
LineList& MsgsList(LineClass cls);

// Ends a diversion to the trash file, frees the lists and empties every field except the
// envelope recipient and the first translation mark.
void MsgsClear();
// Stores a line in the list of its class (class 5: dropped), or in the trash file while the
// message is diverted; a message whose text grows beyond the budget is diverted from then on.
void MsgsAddLineTo(LineClass cls, std::string_view line);
// The text with a carriage return appended.
void MsgsAddText(LineClass cls, std::string_view text);
// The rest of the first line of the class's list that begins with prefix; empty when none.
std::string MsgsFindLine(LineClass cls, std::string_view prefix, bool ignoreCase);
void MsgsDeleteFirstRowFromBody();

// The area record the message is read for or stored in; SEEN-BY and PATH lines are completed
// for it. Stays set across MsgsClear.
void MsgsSetArea(const AreaRecord& area);
const AreaRecord& MsgsArea();

}  // namespace korv
