// Failures injected into the host layer's file calls, so that tests can make the Nth write,
// flush, rename, create or read fail, or end the process just before the Nth of them, and see
// that nothing is lost. Off unless a test arms it.
#pragma once
#include <cstdint>

namespace korv {

enum class FaultCall { Create, Write, Flush, Rename, Read, kCount };

// From now on the nth call (counted from 1) of that kind fails with err; 0 disarms.
void FaultArm(FaultCall call, int nth, int err);
// From now on the process is killed just before the nth call of any kind (counted from 1),
// as a power cut would stop it there; 0 disarms.
void FaultDieAt(int nth);
// Disarms every kind and the kill, and sets the counts to 0.
void FaultReset();
// The calls of a kind seen since the last reset.
int FaultCalls(FaultCall call);
// The calls of every kind seen since the last reset.
int FaultAllCalls();
// Counts a call; true (errno set) when it is the one to fail.
bool FaultStrikes(FaultCall call);
// From now on flushes succeed without waiting for the disk: for the fuzzers, whose files are
// thrown away a moment later. Never set by a program.
void FaultSkipDiskWaits(bool on);
bool FaultDiskWaitsSkipped();

}  // namespace korv
