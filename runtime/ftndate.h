// FTS-0001 dates: "dd Mon yy  hh:mm:ss".
#pragma once
#include <string>
#include <string_view>

namespace korv {

// 19 characters; the year is written modulo 100.
std::string FtnDateStr(int year, int month, int day, int hour, int minute, int second);
std::string FtnNowDateStr();
// Brings the date texts of other programs into the FTS-0001 form where their shape is known.
std::string FtnNormaliseDate(std::string_view text);

}  // namespace korv
