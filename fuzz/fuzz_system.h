// What the fuzz targets share: a system directory made once per process (the default
// configuration, the five databases, one area of each base type, a screen that shows nothing),
// files written from the input, and fatal exits turned into a return.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korv::fuzz {

// The moment every input runs at (Fri 20 Jan 2023, 12:00; the runs keep UTC): what a purge finds
// old and the days krvstat shows must not change with the day of the run, or a kept input would
// not do again what it did.
inline constexpr int64_t kNow = 1674216000;

// The system directory, with a trailing slash; the databases are open. It is the current
// directory, and its log goes nowhere.
const std::string& System();
// A directory of the system for one target's files (made when missing), with a trailing slash:
// a name that is looked up and missing costs a walk of the directory, so it holds few files.
std::string SubDirectory(const std::string& name);
// Areas of the system: 1 *.MSG (directory "msg/"), 2 Squish ("bases/sq"), 3 JAM ("bases/jam").
inline constexpr uint16_t kMsgArea = 1, kSquishArea = 2, kJamArea = 3;
// Each area in a group of its own (A, B, C), so that a target walks only the bases it feeds.
inline constexpr uint32_t kMsgGroup = 1u << 0, kSquishGroup = 1u << 1, kJamGroup = 1u << 2;

std::string ReadFile(const std::string& path);
// The file made or rewritten in place with bytes.
void WriteFile(const std::string& path, std::string_view bytes);
// Removes the files of dir: what an input left (work files, backups) must not change the next.
void EmptyDirectory(const std::string& dir);

// The first byte of an input picks what a target does with the rest (0 when empty), so that
// one input runs one operation and the fuzzer finds out which bytes matter to which.
struct Picked {
  uint8_t pick;
  std::string_view rest;
};
Picked Pick(const uint8_t* data, size_t size);

// A command of the maintenance program on the areas of a group.
using Command = void (*)(uint32_t group);
// The command the pick names, or for the pick after the last one all of them in a row (until one
// ends fatally): one command per input is fast, the row finds what one leaves for the next.
void RunPicked(size_t pick, std::span<const Command> commands, uint32_t group);

// The input cut into n pieces: each but the last follows its length (4 bytes, little-endian,
// cut to what is left); the last is the rest. Join makes such an input (the seeds).
std::vector<std::string_view> Split(std::string_view input, size_t n);
std::string Join(const std::vector<std::string>& parts);

// Runs fn; a fatal exit of the code under test (a damaged database, a full disk) ends fn instead
// of the process. Returns false then.
bool Survives(void (*fn)(void*), void* context);
template <typename Fn>
bool Survives(Fn&& fn) {
  return Survives([](void* c) { (*static_cast<Fn*>(c))(); }, &fn);
}

}  // namespace korv::fuzz
