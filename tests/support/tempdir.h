// A temporary directory for one test, optionally made the current directory.
#pragma once
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace korv::test {

// Owns a fresh directory from mkdtemp. path_ always ends in '/', so operator/ is plain
// concatenation. Copying is deleted because two owners would each remove the same tree.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvtest.XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
    path_ += '/';
  }
  ~TempDir() {
    // Changes back only if Enter was called, and does so before removal because the directory may
    // be the current one.
    if (!oldCwd_.empty()) (void)!chdir(oldCwd_.c_str());
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

  void Enter() {
    oldCwd_ = std::filesystem::current_path().string();
    (void)!chdir(path_.c_str());
  }

  void Write(const std::string& name, const std::string& bytes) const {
    // Parent directories are created first, so names with subdirectories can be written.
    std::filesystem::create_directories(std::filesystem::path(path_ + name).parent_path());
    std::ofstream(path_ + name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ + name, std::ios::binary);
    // Binary mode keeps CR bytes. A missing file reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }

 private:
  std::string path_;
  std::string oldCwd_;
};

// Captures what the code under test writes to standard output (descriptor 1).
class StdoutCapture {
 public:
  StdoutCapture() {
    // Flushing first keeps output already buffered from landing in the capture.
    fflush(stdout);
    saved_ = dup(1);
    char tmpl[] = "/tmp/korvout.XXXXXX";
    fd_ = mkstemp(tmpl);
    // Once unlinked, the file lives only through fd_ and disappears when that is closed.
    unlink(tmpl);
    dup2(fd_, 1);
  }
  ~StdoutCapture() { Restore(); }
  std::string Text() {
    Restore();
    std::string out;
    // The writes left the offset at the end, so the file is rewound before reading.
    lseek(fd_, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(fd_, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

 private:
  // Restoring only while saved_ is set makes a call to Text followed by the destructor restore
  // just once.
  void Restore() {
    if (saved_ < 0) return;
    fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
  }
  int saved_ = -1;
  int fd_ = -1;
};

// Sets an environment variable for the lifetime of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    // The old value is kept so the destructor can put it back, or unset the variable if there was
    // none.
    if (const char* old = getenv(name)) old_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace korv::test
