// The configuration record: located, checked, loaded and normalised at start; written back
// only by the configuration editor.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tdb/config_layout.h"
#include "core/bytes.h"

namespace korv {

inline constexpr char kConfigFile[] = "KRVCFG.TDB";
inline constexpr char kConfigHeader[] = "Korvane Config 17";

// The 17997 bytes of the record, with typed access at the layout's offsets.
class ConfigRecord : public FixedRecord<cfg::kRecordSize> {};

// Who loads: the editor creates a missing file with the defaults, everybody else refuses.
enum class ConfigUser { Reader, Editor };

struct Configuration {
  ConfigRecord record;
  std::string fileName;     // where the file was found (or is to be created)
  std::string systemPath;   // SystemPath after loading, whole even when longer than the field
  std::string logFileName;  // LogFileName after loading, with the system path in front
};

// The program's one configuration.
Configuration& Config();

// Sets every field that has a default; all other bytes keep their contents.
void ConfigSetDefaults(ConfigRecord& rec);
// Locates, checks, reads and normalises the file; messages go to the console.
bool ConfigLoad(ConfigUser user);
// Empties the system path in memory (the editor's IGNORE_SYSTEMDIR).
void ConfigIgnoreSystemDir();
// Writes the record through a work file renamed into place; on failure the old file stays and
// ConfigLastDosError tells why.
bool ConfigSave();
uint16_t ConfigLastDosError();
// Whether the record in memory differs from the file (texts compared by value, trimmed).
bool ConfigChanged();

// Trailing blanks removed from every text; "<NOT USED>" search texts emptied.
void ConfigTrim(ConfigRecord& rec);
// Every text field of the record.
std::span<const TextField> ConfigTextFields();

// Stored numbers used as indexes, brought into range where they are used; the stored byte
// stays as it is.
int ClampAka(uint8_t stored);        // 1-100; anything else counts as AKA 1
int ClampLineWrap(uint8_t stored);   // 50-99

// The archiver a stored byte names: 0-7 the packers ARC to OP1; anything else (8, GUS, which
// only unpacks; 9; a byte past the table) is PKT, mail sent unpacked. One rule for the
// configuration's default archiver, a user's compression and the imports.
inline constexpr uint8_t kArchiverPkt = 9;
uint8_t ArchiverOf(uint8_t stored);
}  // namespace korv
