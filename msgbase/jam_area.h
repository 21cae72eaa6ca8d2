// An open JAM base: the .JHR, .JDT and .JDX files, the base header, the byte-0 lock of the
// .JHR file (taken for a save, and held from open to close in exclusive mode), and message
// headers and index records read and written in place.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/jam_layout.h"

namespace korv {

std::string JamFile(std::string_view base, std::string_view extension);  // base + ".JHR" ...

enum class JamMode {
  Shared,     // read/write, deny-none; a save takes the lock itself
  Exclusive,  // the lock is taken at open and held until Close (rewrites: index, purge, renumber)
  ReadOnly,   // read-only, no lock: nothing is created, completed or written (the integrity check)
};

// What is wrong with the base for files of these sizes; empty when nothing is.
std::string JamBaseProblem(const JamBaseHeader& h, uint64_t jhrSize, uint64_t jdxSize);

// A base that has its header file but lost its index file: only INDEX, which rebuilds the index
// from the headers, may open it (after JamCreateMissingIndex); everything else leaves it alone.
bool JamIndexMissing(std::string_view basePath);
// Creates the empty index file of such a base, logging one line; false (reported) when it cannot.
bool JamCreateMissingIndex(std::string_view areaName, std::string_view basePath);

class JamBase {
 public:
  JamBase() = default;
  ~JamBase() { Close(); }
  JamBase(const JamBase&) = delete;
  JamBase& operator=(const JamBase&) = delete;

  // Opens the base (trailing blanks removed from both texts); the same base in the same mode is
  // kept open. A base whose .JHR file is missing gets its missing files created ("Created JAM
  // messagebase for "). An interrupted swap of its files is completed first. Read-only, a base
  // with a missing file fails and a pending swap is left for the next writer. In exclusive mode a
  // lock held by another program fails the open. Failures are reported by the caller.
  bool Open(JamMode mode, std::string_view areaName, std::string_view basePath);
  void Close();

  bool IsOpen() const { return jhr_ >= 0; }
  const std::string& AreaName() const { return area_; }
  const std::string& Base() const { return base_; }
  int Jhr() const { return jhr_; }
  int Jdt() const { return jdt_; }
  int Jdx() const { return jdx_; }
  static uint64_t Size(int fd);

  JamBaseHeader& Header() { return header_; }
  bool ReadBaseHeader();
  // What is wrong with the base header held for the files as they are; empty when nothing is.
  std::string HeaderProblem() const;
  // The same after reading the header afresh (under the lock).
  std::string ReadHeaderProblem();
  // Logs "[JAM] Damaged messagebase <area> (<problem>); <consequence>"; false.
  bool ReportDamaged(std::string_view problem, std::string_view consequence) const;
  // Adds 1 to the modification counter and writes the header at offset 0.
  bool WriteBaseHeader();

  // The lock of the .JHR file, retried 50 times 50 ms apart ("[JAM] Found ... locked, retrying").
  // Files another program put in place meanwhile are opened anew; false when that fails.
  bool Lock();
  void Unlock();

  // A message header at an offset of the .JHR file: false when it does not lie inside the file
  // or has no signature.
  bool ReadMsgHeader(uint32_t offset, JamMsgHeader& h) const;
  // The header with its subfield bytes; false also when the subfields run past the file.
  bool ReadMessage(uint32_t offset, JamMsgHeader& h, std::string& subfields) const;
  // The index record at a position (from 0: message number - base number); false past the end.
  bool ReadIndexRecord(uint32_t position, JamIndexRecord& record) const;
  // The whole .JDX file (a trailing partial record is left out).
  bool ReadIndex(std::vector<JamIndexRecord>& records) const;

 private:
  bool Create();
  bool OpenFiles();
  bool Replaced() const;

  std::string area_, base_;
  JamMode mode_ = JamMode::Shared;
  int jhr_ = -1, jdt_ = -1, jdx_ = -1;
  bool locked_ = false;
  JamBaseHeader header_;
};

// The program's one open JAM base.
JamBase& JamCurrent();

}  // namespace korv
