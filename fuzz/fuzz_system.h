// What the fuzz targets share: a system directory made once per process (the default
// configuration, the five databases, one area of each base type, a screen that shows nothing),
// files written from the input, and fatal exits turned into a return.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korv::fuzz {

// The system directory, with a trailing slash; the databases are open.
const std::string& System();
// Areas of the system: 1 *.MSG (directory "msg/"), 2 Squish ("sq"), 3 JAM ("jam").
inline constexpr uint16_t kMsgArea = 1, kSquishArea = 2, kJamArea = 3;
// Each area in a group of its own (A, B, C), so that a target walks only the bases it feeds.
inline constexpr uint32_t kMsgGroup = 1u << 0, kSquishGroup = 1u << 1, kJamGroup = 1u << 2;

void WriteFile(const std::string& path, std::string_view bytes);
// The input cut into n pieces: each but the last follows its length (4 bytes, little-endian,
// cut to what is left); the last is the rest. Join makes such an input (the seeds).
std::vector<std::string_view> Split(const uint8_t* data, size_t size, size_t n);
std::string Join(const std::vector<std::string>& parts);

// Runs fn; a fatal exit of the code under test (a damaged database, a full disk) ends fn instead
// of the process. Returns false then.
bool Survives(void (*fn)(void*), void* context);
template <typename Fn>
bool Survives(Fn&& fn) {
  return Survives([](void* c) { (*static_cast<Fn*>(c))(); }, &fn);
}

}  // namespace korv::fuzz
