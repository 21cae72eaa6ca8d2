// The message-base type byte of an area record and of the configuration's netmail and
// private-mail bases.
#pragma once
#include <cstdint>

namespace korv {

enum class BaseType : uint8_t { None = 0, Msg = 1, Squish = 2, Jam = 3, PcBoard = 4 };

inline BaseType BaseTypeOf(uint8_t stored) { return static_cast<BaseType>(stored); }
inline uint8_t StoredBaseType(BaseType t) { return static_cast<uint8_t>(t); }

}  // namespace korv
