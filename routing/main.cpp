#include "platform/cp437.h"

int main() {
  korv::ConsoleWrite("krvtest: the routing tester is not built yet\n");
  return 1;
}
