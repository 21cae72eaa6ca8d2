#include "platform/cp437.h"

int main() {
  korv::ConsoleWrite("krvupgrade: the database upgrader is not built yet\n");
  return 1;
}
