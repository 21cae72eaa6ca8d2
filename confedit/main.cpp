#include "platform/cp437.h"

int main() {
  korv::ConsoleWrite("krvconf: the configuration editor is not built yet\n");
  return 1;
}
