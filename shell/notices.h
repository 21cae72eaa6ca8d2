// Boxes the interactive programs share: the release notice and the about box.
#pragma once
#include <string_view>

namespace korv {

inline constexpr char kCompileStamp[] = "14/10/1996 10:14:00";

// The notice that this is a gamma release; any key removes it.
void ReleaseNoticeShow();
// The utility's about box with the program title; any key removes it.
void AboutBoxShow(std::string_view title);

}  // namespace korv
