#include "platform/cp437.h"

int main() {
  korv::ConsoleWrite("krvutil: the maintenance utility is not built yet\n");
  return 1;
}
