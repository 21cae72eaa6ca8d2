#pragma once

namespace korv {

inline constexpr char kProductName[] = "Korvane";
inline constexpr char kVersion[] = KORV_VERSION_TEXT;  // the project's version, set by the build

}  // namespace korv
