#include "platform/cp437.h"

int main() {
  korv::ConsoleWrite("krvstat: the statistics processor is not built yet\n");
  return 1;
}
