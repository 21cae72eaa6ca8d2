/*
 * Derives the installed data directory from where a program lies: the parent of the executable's
 * directory, plus share/korvane. InstalledDataDir reads the running program's path from
 * /proc/self/exe.
 */
#include "platform/installdir.h"

#include <filesystem>
#include <system_error>

namespace korv {

std::string InstalledDataDirFor(const std::string& executable) {
  const std::filesystem::path bin = std::filesystem::path(executable).parent_path();
  if (bin.empty() || !bin.has_parent_path()) return {};
  return (bin.parent_path() / "share" / "korvane").string() + "/";
}

std::string InstalledDataDir() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : InstalledDataDirFor(self.string());
}

}  // namespace korv
