// The record conversions from each older file version to the next.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace korv::upgrade {

inline constexpr size_t kBufferSize = 20000;
using RecordBuffer = std::array<uint8_t, kBufferSize>;

// Applies, in order, every step that starts at the version reached so far; returns the
// version reached. Versions without a step of their own are raised by one.
using Conversion = int (*)(RecordBuffer& rec, int version, int current);

int ConvertConfig(RecordBuffer& rec, int version, int current);
int ConvertAreaBase(RecordBuffer& rec, int version, int current);
int ConvertUserBase(RecordBuffer& rec, int version, int current);
int ConvertListServer(RecordBuffer& rec, int version, int current);
int ConvertUnchanged(RecordBuffer& rec, int version, int current);

}  // namespace korv::upgrade
