/*
 * Renders the configuration record, and every record of the databases it points to, as one text of
 * "[FILE n]" sections with "Field = value" lines. ShowBuild reads each file whole, checks its
 * header and formats its records through the field tables of show_fields. ShowRun finds the
 * configuration, calls ShowBuild and sends the text to a file or the console. No text is produced
 * unless every file reads.
 */
#include "confedit/show.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "confedit/show_fields.h"
#include "platform/cp437.h"
#include "platform/hostpath.h"
#include "platform/swap.h"
#include "tdb/config.h"
#include "tdb/database_files.h"
#include "tdb/database_records.h"
#include "tdb/recfile.h"

namespace korv::confedit {

namespace {

struct FileBytes {
  std::string name;
  std::string bytes;
};

bool ReadWhole(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

std::string HeaderOf(const std::string& bytes) {
  if (bytes.empty()) return {};
  // The first byte gives the length of the header text, clamped to the bytes present and to
  // kRecHeaderSize - 2, so a length of 10 yields bytes 1 to 10.
  size_t len = std::min<size_t>(uint8_t(bytes[0]), std::min<size_t>(bytes.size() - 1, kRecHeaderSize - 2));
  return bytes.substr(1, len);
}

std::span<const uint8_t> RecordAt(const std::string& bytes, uint32_t n, uint32_t size) {
  // Records are numbered from 1 and start right after the fixed header, so record 3 of size 100
  // begins at kRecHeaderSize + 200; callers keep n within RecordCount.
  return {reinterpret_cast<const uint8_t*>(bytes.data()) + kRecHeaderSize + (n - 1) * size, size};
}

// A stored name as a host file, letter case resolved.
std::string HostFile(const std::string& stored) {
  HostPathResult host = HostPath(stored);
  // When HostPath fails, the stored name is used as it stands.
  return host.ok ? ResolveCase(host.path).path : stored;
}

// As the editor opens them: the system directory first, then the current directory.
bool ReadDatabase(const std::string& dir, const DatabaseFile& db, FileBytes& file, std::string& error) {
  // The first readable name decides: a wrong header there fails at once, without trying the
  // current directory.
  for (const std::string& name : {HostFile(dir + db.name), std::string(db.name)}) {
    if (!ReadWhole(name, file.bytes)) continue;
    file.name = name;
    if (HeaderOf(file.bytes) != db.header) {
      error = "\xFE " + name + " is not a " + db.header + " file";
      return false;
    }
    return true;
  }
  HostPathResult host = HostPath(dir + db.name);
  // The message names the system-directory path and adds HostPath's reason when it could not map
  // that path.
  error = "\xFE Cannot read " + HostFile(dir + db.name) + (host.ok ? "" : " (" + host.error + ")");
  return false;
}

uint32_t RecordCount(const std::string& bytes, uint32_t size) {
  // Only whole records count: a header plus 2.5 records' worth of bytes gives 2, and a file
  // shorter than the header gives 0.
  return bytes.size() < kRecHeaderSize ? 0 : uint32_t((bytes.size() - kRecHeaderSize) / size);
}

// One section per record; records that have a Deleted byte say so in the section line.
template <typename Fields>
std::string ShowFile(const DatabaseFile& db, const std::string& bytes, bool hasDeleted, Fields fields,
                     std::span<const uint8_t> config) {
  std::string out;
  const uint32_t count = RecordCount(bytes, db.recordSize);
  for (uint32_t n = 1; n <= count; ++n) {
    std::span<const uint8_t> rec = RecordAt(bytes, n, db.recordSize);
    out += "\n[" + std::string(db.name) + " " + std::to_string(n) + "]";
    // The deleted mark reads the record's first byte, and only for files passed with hasDeleted.
    if (hasDeleted && rec[0] != 0) out += " deleted";
    out += "\n" + ShowRecord(rec, fields(rec), config);
  }
  return out;
}

// The current directory first, then the one KORVANE names, as the programs look.
std::string LocateConfig() {
  std::string here = ResolveCase(CurrentDirectory() + kConfigFile).path;
  std::string bytes;
  if (ReadWhole(here, bytes)) return here;
  const char* env = std::getenv("KORVANE");
  if (env && *env) return HostFile(WithTrailingSeparator(env) + kConfigFile);
  // Falls back to the current-directory path even when it cannot be read, so the later error names
  // that path.
  return here;
}

}  // namespace

bool ShowBuild(const std::string& configFile, std::string& text, std::string& error) {
  std::string bytes;
  if (!ReadWhole(configFile, bytes)) {
    error = "\xFE Cannot read " + configFile;
    return false;
  }
  if (HeaderOf(bytes) != kConfigHeader || RecordCount(bytes, cfg::kRecordSize) < 1) {
    error = "\xFE " + configFile + " is not a " + kConfigHeader + " file";
    return false;
  }
  std::span<const uint8_t> rec = RecordAt(bytes, 1, cfg::kRecordSize);
  text = "[KRVCFG.TDB]\n" + ShowRecord(rec, ConfigShowFields(), rec);
  std::string dir = GetText(rec, cfg::SystemPath);
  // An empty SystemPath means the databases are looked for in the current directory.
  dir = dir.empty() ? CurrentDirectory() : WithTrailingSeparator(dir);
  // Every database is read and checked before any is formatted, so one missing or wrong file fails
  // the whole text.
  FileBytes files[kDatabaseFiles.size()];
  for (size_t i = 0; i < kDatabaseFiles.size(); ++i)
    if (!ReadDatabase(dir, kDatabaseFiles[i], files[i], error)) return false;
  // Wraps a fixed field list as a chooser for each record. Capturing it by reference holds because
  // the ShowFields functions return static vectors that live until the program ends.
  auto fixed = [](const std::vector<ShowField>& f) { return [&f](std::span<const uint8_t>) -> const auto& { return f; }; };
  // files[0] to files[4] are formatted as area base, subscription, user base, group and list
  // server data, which is the order kDatabaseFiles must keep.
  text += ShowFile(kAreaBaseFile, files[0].bytes, true, fixed(AreaShowFields()), rec);
  text += ShowFile(kSubscriptionFile, files[1].bytes, false, fixed(SubscrShowFields()), rec);
  text += ShowFile(kUserBaseFile, files[2].bytes, true,
                   [](std::span<const uint8_t> r) -> const auto& { return UserShowFields(r[user::Type]); }, rec);
  text += ShowFile(kGroupFile, files[3].bytes, false, fixed(GroupShowFields()), rec);
  text += ShowFile(kListServerFile, files[4].bytes, true,
                   [](std::span<const uint8_t> r) -> const auto& { return ListShowFields(r[list::Kind]); }, rec);
  return true;
}

int ShowRun(const std::string& outFile) {
  std::string text, error;
  if (!ShowBuild(LocateConfig(), text, error)) {
    ConsoleWrite(error + "\n");
    return 1;
  }
  if (outFile.empty()) {
    ConsoleWrite(text);
    return 0;
  }
  if (!WriteFileWhole(outFile, text)) {
    ConsoleWrite("\xFE Cannot write " + outFile + "\n");
    return 1;
  }
  return 0;
}

}  // namespace korv::confedit
