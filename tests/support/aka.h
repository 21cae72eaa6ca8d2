// The system's own addresses, set in the loaded configuration.
#pragma once
#include <cstdint>
#include <string>

#include "core/ftnaddress.h"
#include "tdb/config.h"

namespace korv::test {

// Sets AKA i (from 1) and the net its points are known by in point-net form.
inline void SetAka(int i, const FtnAddress& address, uint16_t pointNet = 0) {
  PutAddress(Config().record.Span(), cfg::FidoAka(i), address);
  Config().record.SetWord(cfg::AkaPointNet(i), pointNet);
}

inline void SetAka(int i, const std::string& address, uint16_t pointNet = 0) {
  SetAka(i, FtnStrToAddr(address), pointNet);
}

}  // namespace korv::test
