// The name of a table case as a test name: every character but letters and digits becomes '_'.
#pragma once
#include <cctype>
#include <string>

namespace korv::test {

inline std::string CaseName(std::string words) {
  for (char& ch : words)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return words;
}

}  // namespace korv::test
