#pragma once

namespace korv {

inline constexpr char kProductName[] = "Korvane";
inline constexpr char kVersion[] = "0.92 gamma";

}  // namespace korv
