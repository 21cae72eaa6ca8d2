/*
 * Keeps a multitasker kind that detection always sets to 0, so the name stays empty and
 * GiveUpTimeSlice never yields.
 */
#include "runtime/multitasker.h"

#include <sched.h>

namespace korv {

namespace {
uint8_t g_kind = 0;
const std::string g_none;
}  // namespace

void DetectMultitasker() { g_kind = 0; }
uint8_t MultitaskerKind() { return g_kind; }
const std::string& MultitaskerName() { return g_none; }

void GiveUpTimeSlice() {
  if (g_kind != 0) sched_yield();
}

}  // namespace korv
