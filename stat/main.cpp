// krvstat: traffic reports from the gateway's statistics file.
#include <string>
#include <vector>

#include "stat/krvstat.h"

int main(int argc, char** argv) { return korv::stat::KrvStat(std::vector<std::string>(argv + 1, argv + argc)); }
