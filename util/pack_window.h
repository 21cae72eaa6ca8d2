// The progress window of the database pack: a check list with a mark and a status per step.
#pragma once
#include <string_view>

namespace korv {

enum class PackStep {
  kReadAreas, kRemoveDeleted, kSort, kCreateAreas, kCreateUsers,
  kBuildList, kStoreSubscriptions, kSubscribeUser, kPackLists,
};

inline constexpr char kMarkRunning = '\xFE';
inline constexpr char kMarkDone = '\xFB';
inline constexpr char kMarkFailed = 'X';
inline constexpr char kMarkSkipped = '-';

class PackWindow {
 public:
  PackWindow();
  ~PackWindow();
  PackWindow(const PackWindow&) = delete;
  PackWindow& operator=(const PackWindow&) = delete;

  void Mark(PackStep step, char mark);
  void Status(PackStep step, std::string_view text);
  // Gives up the time slice and reads a waiting key: true when it is Esc.
  bool Aborted();
};

}  // namespace korv
