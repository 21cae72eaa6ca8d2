// Builds the help file from its source: krvhelpc SOURCE OUTPUT. The output appears complete
// or not at all; mistakes in the source are listed and end with exit code 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/helpcompile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: krvhelpc SOURCE OUTPUT\n";
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "krvhelpc: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::string source((std::istreambuf_iterator<char>(in)), {});
  korv::HelpCompileResult result = korv::HelpCompile(source, argv[1]);
  for (const std::string& error : result.errors) std::cerr << error << "\n";
  if (!result.errors.empty()) return 1;
  std::string work = std::string(argv[2]) + ".tmp";
  std::ofstream out(work, std::ios::binary | std::ios::trunc);
  out << result.file;
  out.close();
  if (!out || std::rename(work.c_str(), argv[2]) != 0) {
    std::cerr << "krvhelpc: cannot write " << argv[2] << "\n";
    std::remove(work.c_str());
    return 1;
  }
  return 0;
}
