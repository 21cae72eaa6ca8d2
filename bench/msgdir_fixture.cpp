/*
 * Generates a repeatable set of FidoNet messages from a seed and writes each one as a *.MSG file.
 * MakeMessages walks the message index and advances a time stamp for each message. For each
 * message, MakeOne decides whether it replies to an earlier thread, then fills in the header
 * fields, the kludges, a body of random words and the trailer. Thread roots go into a vector
 * shared across those calls, and later messages pick their parents from it. EncodeMsgFile lays out
 * the 190-byte header with low bytes first and appends the lines; WriteMsgFile stores the bytes
 * and sets the file's times.
 */
#include "bench/msgdir_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <stdexcept>

namespace korv::fixture {

namespace {

// Pick indexes these lists by their array size, so entries can be added without touching any
// count.
constexpr const char* kNames[] = {
    "Anna Berger",  "Tomas Lindqvist", "Marek Novak",  "Ilse de Vries", "Juan Ortega",
    "Kees van Dam", "Petra Holm",      "Oleg Ivanov",  "Sven Aalto",    "Maria Rossi",
    "Jan Kowalski", "Ruth Meier",      "Paul Durand",  "Eva Horakova",  "Hans Vogel"};
constexpr const char* kTopics[] = {
    "Mailer setup on Linux",  "Nodelist segment for net 280", "Dupes in the echo",
    "Tosser stops on big packets", "Point setup questions",   "Areafix does not answer",
    "Gateway to Usenet",      "Old modems for sale",          "Packet passwords",
    "Routing via the hub",    "Echo rules reminder",          "Time zone in kludges"};
constexpr const char* kWords[] = {
    "the", "mailer", "packet", "node", "echo", "tosser", "hub", "net", "zone", "point", "poll",
    "session", "file", "area", "message", "nodelist", "gateway", "route", "crash", "hold",
    "netmail", "password", "link", "uplink", "sysop", "config", "works", "again", "since",
    "yesterday", "after", "update", "version", "with", "without", "problem", "and", "but",
    "when", "every", "night", "schedule", "outbound", "inbound", "directory", "bundle"};
// Starts with \001, like every kludge line MakeOne builds.
constexpr char kPid[] = "\001PID: FixGen 1.2\r";
constexpr char kTear[] = "--- FixGen 1.2\r";

class Random {
 public:
  explicit Random(uint32_t seed) : gen_(seed) {}
  // The modulo gives 0 to n-1, so n must not be 0. Chance(60) is true for 60 of the 100 possible
  // values.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(gen_() % n); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  template <size_t N>
  const char* Pick(const char* const (&list)[N]) { return list[Below(N)]; }

 private:
  std::mt19937 gen_;
};

// Holds a root message's topic, author, MSGID and origin net/node, so replies can quote, address
// and REPLY to it.
struct Thread {
  std::string topic, author, msgId;
  uint16_t net, node;
};

// Low byte first: 0x0118 becomes the bytes 0x18, 0x01.
void PutWord(std::string& b, size_t off, uint16_t v) {
  b[off] = static_cast<char>(v & 0xFF);
  b[off + 1] = static_cast<char>(v >> 8);
}

// A NUL-terminated field: the text (at most width - 1 bytes), then NULs.
void PutText(std::string& b, size_t off, size_t width, const std::string& s) {
  // Overwrites only min(size, width - 1) bytes of the zeroed buffer, so its length never changes
  // and the field's last byte stays NUL. A 40-character name in a 36-byte field keeps 35 bytes.
  b.replace(off, std::min(s.size(), width - 1), s.substr(0, width - 1));
}

// Produces "DD Mon YY  HH:MM:SS" with two blanks, in local time, so the text depends on the time
// zone. tm_year 123 gives "23".
std::string FtsDate(int64_t t) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t tt = static_cast<time_t>(t);
  struct tm tm {};
  localtime_r(&tt, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d %s %02d  %02d:%02d:%02d", tm.tm_mday, months[tm.tm_mon], tm.tm_year % 100,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

// Takes the first letter and the letter after the last blank, so "Ilse de Vries" gives "IV". The
// name must not be empty.
std::string Initials(const std::string& name) {
  std::string out(1, name[0]);
  size_t blank = name.rfind(' ');
  if (blank != std::string::npos) out += name[blank + 1];
  return out;
}

// A paragraph wrapped at 72 columns, each line ended by a carriage return.
void AddParagraph(Random& rnd, std::vector<std::string>& body, const std::string& prefix = "") {
  std::string line = prefix;
  // A paragraph has 12 to 71 words. A line is flushed when the next word plus one blank would pass
  // 72 columns.
  for (uint32_t i = 0, words = 12 + rnd.Below(60); i < words; ++i) {
    std::string word = rnd.Pick(kWords);
    if (line.size() + word.size() + 1 > 72) {
      body.push_back(line + "\r");
      line = prefix;
    }
    // The blank goes in only after the first word of a line, so the prefix is never followed by a
    // space.
    line += (line.size() > prefix.size() ? " " : "") + word;
  }
  body.push_back(line + ".\r");
  body.push_back("\r");
}

size_t Bytes(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (const std::string& l : lines) n += l.size();
  return n;
}

void AddBody(Random& rnd, FixtureMessage& m, const Thread* parent, bool longBody) {
  // Greets the first word of the recipient's name: "Anna Berger" gives "Hello Anna,".
  m.body.push_back((m.to == "All" ? "Hello All" : "Hello " + m.to.substr(0, m.to.find(' '))) + ",\r");
  m.body.push_back("\r");
  if (parent) AddParagraph(rnd, m.body, std::string(" ") + Initials(parent->author) + "> ");
  // Long bodies want 12289 to 20288 bytes and others 200 to 1699. The greeting and the quote count
  // toward this, and whole paragraphs are added, so the body ends up somewhat larger.
  const size_t wanted = longBody ? 12 * 1024 + 1 + rnd.Below(8000) : 200 + rnd.Below(1500);
  while (Bytes(m.body) < wanted) AddParagraph(rnd, m.body);
  m.body.push_back("Regards, " + m.from.substr(0, m.from.find(' ')) + "\r");
  m.body.push_back("\r");
}

void AddEchoTrailer(Random& rnd, FixtureMessage& m) {
  m.trailer.push_back(kTear);
  m.trailer.push_back(" * Origin: Fixture BBS, line " + std::to_string(m.origNode) + " (2:" +
                      std::to_string(m.origNet) + "/" + std::to_string(m.origNode) + ")\r");
  // Writes one to three lines, for nets 280, 281 and 282. Node numbers rise by 1 to 6 each until
  // the line reaches 64 characters.
  for (uint32_t l = 0, lines = 1 + rnd.Below(3); l < lines; ++l) {
    std::string seenBy = "SEEN-BY: " + std::to_string(280 + l) + "/1";
    for (uint32_t node = 1; seenBy.size() < 64;) {
      node += 1 + rnd.Below(6);
      seenBy += ' ';
      seenBy += std::to_string(node);
    }
    m.trailer.push_back(seenBy + "\r");
  }
  m.trailer.push_back("\001PATH: " + std::to_string(m.origNet) + "/" + std::to_string(m.origNode) + " 280/1\r");
}

FixtureMessage MakeOne(Random& rnd, const MsgDirOptions& o, uint32_t i, int64_t time, std::vector<Thread>& threads) {
  FixtureMessage m;
  // The number is narrowed to 16 bits, so firstNumber + i above 65535 wraps.
  m.number = static_cast<uint16_t>(o.firstNumber + i);
  m.time = time;
  m.date = FtsDate(time);
  m.from = rnd.Pick(kNames);
  m.origZone = m.destZone = 2;
  m.origNet = 280 + static_cast<uint16_t>(rnd.Below(3));
  m.origNode = static_cast<uint16_t>(1 + rnd.Below(120));
  m.timesRead = static_cast<uint16_t>(rnd.Below(3));
  // Chance is drawn only when a thread exists, which keeps the random sequence fixed per seed.
  // Only roots enter threads, so a reply always names a root.
  const Thread* parent = !threads.empty() && rnd.Chance(60) ? &threads[rnd.Below(uint32_t(threads.size()))] : nullptr;
  std::string topic = parent ? parent->topic : rnd.Pick(kTopics);
  m.subject = parent ? "Re: " + topic : topic;
  char serial[9];
  // The serial depends on i alone, not on the seed; the 9-byte buffer holds 8 hex digits and a
  // NUL.
  std::snprintf(serial, sizeof serial, "%08x", 0x5a000000u + i * 7919u);
  std::string msgId = "2:" + std::to_string(m.origNet) + "/" + std::to_string(m.origNode) + " " + serial;
  if (o.netmail) {
    m.to = parent ? parent->author : rnd.Pick(kNames);
    m.destNet = parent ? parent->net : 280;
    m.destNode = parent ? parent->node : 1;
    m.origPoint = rnd.Chance(30) ? static_cast<uint16_t>(1 + rnd.Below(20)) : 0;
    m.attributes = 0x0001 | 0x0100 | (rnd.Chance(20) ? 0x0080 : 0);
    m.kludges.push_back("\001INTL 2:" + std::to_string(m.destNet) + "/" + std::to_string(m.destNode) + " 2:" +
                        std::to_string(m.origNet) + "/" + std::to_string(m.origNode) + "\r");
    if (m.origPoint) m.kludges.push_back("\001FMPT " + std::to_string(m.origPoint) + "\r");
  } else {
    // In echomail, a reply goes to the parent's author 70% of the time, otherwise to "All".
    m.to = parent && rnd.Chance(70) ? parent->author : "All";
  }
  m.kludges.push_back("\001MSGID: " + msgId + "\r");
  if (parent) m.kludges.push_back("\001REPLY: " + parent->msgId + "\r");
  m.kludges.push_back(kPid);
  // With longBodyEvery 8, messages at i = 7, 15, 23 and so on are long.
  AddBody(rnd, m, parent, o.longBodyEvery != 0 && (i + 1) % o.longBodyEvery == 0);
  if (o.netmail) m.trailer.push_back(kTear);
  else AddEchoTrailer(rnd, m);
  // Added only after the message is built, so a root can never be its own parent.
  if (!parent) threads.push_back({topic, m.from, msgId, m.origNet, m.origNode});
  return m;
}

}  // namespace

std::vector<FixtureMessage> MakeMessages(const MsgDirOptions& o) {
  Random rnd(o.seed);
  std::vector<Thread> threads;
  std::vector<FixtureMessage> out;
  // Each gap is step/2 plus 0 to step seconds, so on average step. For example, 100 messages over
  // 180 days give span 15,552,000 and step 155,520. A single message gets step 0, and Below(1) is
  // 0.
  const int64_t span = int64_t{o.days} * 86400;
  const int64_t step = o.messages > 1 ? span / o.messages : 0;
  int64_t time = o.start;
  for (uint32_t i = 0; i < o.messages; ++i) {
    out.push_back(MakeOne(rnd, o, i, time, threads));
    time += step / 2 + rnd.Below(static_cast<uint32_t>(step + 1));
  }
  return out;
}

std::string EncodeMsgFile(const FixtureMessage& m) {
  // Zero-filled, so unset header fields stay 0 and text fields are NUL-padded.
  std::string b(190, '\0');
  PutText(b, 0, 36, m.from);
  PutText(b, 36, 36, m.to);
  PutText(b, 72, 72, m.subject);
  PutText(b, 144, 20, m.date);
  PutWord(b, 164, m.timesRead);
  PutWord(b, 166, m.destNode);
  PutWord(b, 168, m.origNode);
  PutWord(b, 170, m.cost);
  PutWord(b, 172, m.origNet);
  PutWord(b, 174, m.destNet);
  PutWord(b, 176, m.destZone);
  PutWord(b, 178, m.origZone);
  PutWord(b, 180, m.destPoint);
  PutWord(b, 182, m.origPoint);
  PutWord(b, 184, m.replyTo);
  PutWord(b, 186, m.attributes);
  PutWord(b, 188, m.nextReply);
  // Kludges come first, then the body, then the trailer; the final NUL ends the text.
  for (const auto* list : {&m.kludges, &m.body, &m.trailer})
    for (const std::string& line : *list) b += line;
  return b + '\0';
}

void WriteMsgFile(const std::string& dir, const FixtureMessage& m) {
  const std::string path = dir + std::to_string(m.number) + ".MSG";
  std::ofstream(path, std::ios::binary) << EncodeMsgFile(m);
  // Sets both access and modification time to m.time.
  struct timespec times[2] = {{static_cast<time_t>(m.time), 0}, {static_cast<time_t>(m.time), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot set the time of " + path);
}

std::vector<FixtureMessage> WriteMsgDirectory(const std::string& dir, const MsgDirOptions& options) {
  std::vector<FixtureMessage> messages = MakeMessages(options);
  // Files are written in generation order. The messages are returned so callers can check what the
  // readers give back.
  for (const FixtureMessage& m : messages) WriteMsgFile(dir, m);
  return messages;
}

}  // namespace korv::fixture
