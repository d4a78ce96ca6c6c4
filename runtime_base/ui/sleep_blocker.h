// Blocker: keeps the system from sleeping for as long as the object exists. Kind 0 keeps the
// system awake (programs go on running, the screen may turn off); kind 1, the stronger, also
// keeps the screen on. The blocker is a power request of the desktop (win/power_requests.h),
// made in the constructor and closed in the destructor, so the desktop's record shows it
// exactly while it lives.
//
//   auto blocker = std::make_unique<runtime_base::Blocker>(
//       runtime_base::kBlockSystemSleep, runtime_base::kBlockReasonApplication, "Kiln app");
//   ...                                   // the system stays awake
//   blocker.reset();                       // and may sleep again
//
// The reason code and the description go with the request (the description is what the user
// would be shown). Any thread; the desktop's table has its own lock.

#ifndef RUNTIME_BASE_UI_SLEEP_BLOCKER_H_
#define RUNTIME_BASE_UI_SLEEP_BLOCKER_H_

#include <stdint.h>

#include <string>

namespace runtime_base {

inline constexpr int32_t kBlockSystemSleep = 0;
inline constexpr int32_t kBlockDisplaySleep = 1;
// The reason codes: a program's own activity, a media player, an audio stream.
inline constexpr int32_t kBlockReasonOther = 0;
inline constexpr int32_t kBlockReasonMedia = 1;
inline constexpr int32_t kBlockReasonApplication = 2;

class Blocker {
 public:
  // `kind` is kBlockSystemSleep or kBlockDisplaySleep (anything else counts as the first).
  Blocker(int32_t kind, int32_t reason, const std::string& description);
  Blocker(const Blocker&) = delete;
  Blocker& operator=(const Blocker&) = delete;
  virtual ~Blocker();

  int32_t kind() const { return kind_; }
  int32_t reason() const { return reason_; }
  // The desktop's request number.
  uint64_t request() const { return request_; }

 private:
  int32_t kind_;
  int32_t reason_;
  uint64_t request_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_SLEEP_BLOCKER_H_
