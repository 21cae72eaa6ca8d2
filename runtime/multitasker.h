// Multitasker detection and time slices. This host has no DOS multitasker: detection finds
// none, so GiveUpTimeSlice does nothing and -NOSLICE changes nothing visible.
#pragma once
#include <cstdint>
#include <string>

namespace korv {

void DetectMultitasker();
uint8_t MultitaskerKind();  // 0 none
const std::string& MultitaskerName();
void GiveUpTimeSlice();

}  // namespace korv
