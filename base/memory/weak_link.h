// Weak links: hold on to an object without keeping it alive, and find out before each use whether
// it still exists.
//
//   class Downloader {
//    public:
//     void Start() {
//       runner->PostTaskAfter(KILN_FROM_HERE,
//                             base::BindOnce(&Downloader::OnDone, weak_links_.GetWeakLink()), 0);
//     }
//    private:
//     void OnDone();
//     base::WeakLinkIssuerFor<Downloader> weak_links_{this};   // last member: invalidated first
//   };
//
// All links handed out by one issuer share one reference-counted WeakLinkFlag. Invalidating the
// issuer (or destroying it) clears the flag's validity byte, and every link made before then reads
// as dead for good; links made afterwards get a fresh flag and are valid. A callback whose method
// receiver is a WeakLink does nothing once the link is dead, and its cancel query answers true
// (base/callback/bind.h).
//
// The count is atomic, so links may be copied and released on any thread. The validity byte is
// written only on the owner's thread, and links are meant to be tested there.

#ifndef BASE_MEMORY_WEAK_LINK_H_
#define BASE_MEMORY_WEAK_LINK_H_

#include <stdint.h>

#include <atomic>
#include <utility>

namespace base {

// The block shared by an issuer and its links: the count, then the validity byte (1 valid, 0
// invalidated). Freed when the count reaches 0.
struct WeakLinkFlag {
  std::atomic<int64_t> count;
  std::atomic<uint8_t> valid;

  // A new valid flag with count 0.
  static WeakLinkFlag* Create();

  // Drops the reference held through `*flag` (which must not be null): an atomic decrement of
  // the count; the block is freed when it reaches 0. `*flag` is left as it is.
  static void Release(WeakLinkFlag** flag);

  void AddRef() { count.fetch_add(1, std::memory_order_relaxed); }
  bool IsValid() const { return valid.load(std::memory_order_acquire) == 1; }
};

template <typename T>
class WeakLink {
 public:
  // Calls bound to a WeakLink receiver do nothing once it reads as dead.
  static constexpr bool kCancelsBoundCallbacksWhenGone = true;

  constexpr WeakLink() = default;
  // Takes over one reference to `flag` (may be null).
  WeakLink(WeakLinkFlag* flag, T* target) : flag_(flag), target_(target) {}

  WeakLink(const WeakLink& other) : flag_(other.flag_), target_(other.target_) {
    if (flag_ != nullptr) flag_->AddRef();
  }
  WeakLink(WeakLink&& other) noexcept
      : flag_(std::exchange(other.flag_, nullptr)),
        target_(std::exchange(other.target_, nullptr)) {}
  template <typename U>
  WeakLink(const WeakLink<U>& other) : WeakLink(WeakLink<U>(other).Release()) {}
  template <typename U>
  WeakLink(WeakLink<U>&& other) : WeakLink(other.Release()) {}
  ~WeakLink() { Reset(); }

  WeakLink& operator=(WeakLink other) noexcept {
    std::swap(flag_, other.flag_);
    std::swap(target_, other.target_);
    return *this;
  }

  // True while the issuer has not invalidated the flag (the target may still be null).
  bool IsValid() const { return flag_ != nullptr && flag_->IsValid(); }

  // The target, or null when the link is dead.
  T* get() const { return IsValid() ? target_ : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

  // Drops the flag reference; the link reads as dead afterwards.
  void Reset() {
    if (flag_ != nullptr) WeakLinkFlag::Release(&flag_);
    flag_ = nullptr;
    target_ = nullptr;
  }

 private:
  template <typename U>
  friend class WeakLink;

  // Gives up the flag reference together with the target.
  std::pair<WeakLinkFlag*, T*> Release() {
    return {std::exchange(flag_, nullptr), std::exchange(target_, nullptr)};
  }
  template <typename U>
  explicit WeakLink(std::pair<WeakLinkFlag*, U*> parts)
      : flag_(parts.first), target_(parts.second) {}

  WeakLinkFlag* flag_ = nullptr;
  T* target_ = nullptr;
};

// The owner side: hands out flag references and invalidates them. Used on the owner's thread.
class WeakLinkIssuer {
 public:
  constexpr WeakLinkIssuer() = default;
  WeakLinkIssuer(const WeakLinkIssuer&) = delete;
  WeakLinkIssuer& operator=(const WeakLinkIssuer&) = delete;
  ~WeakLinkIssuer() { Invalidate(); }

  // The current flag with one added reference for the caller. When the issuer has no flag, or no
  // link holds its flag, a fresh valid flag takes its place first.
  WeakLinkFlag* GetFlag();

  template <typename T>
  WeakLink<T> GetWeakLink(T* target) {
    return WeakLink<T>(GetFlag(), target);
  }

  // Clears the flag's validity byte and lets go of it: every link made so far reads as dead.
  void Invalidate();

  // True when some link still holds the current flag.
  bool HasLinks() const {
    return flag_ != nullptr && flag_->count.load(std::memory_order_acquire) > 1;
  }

 private:
  WeakLinkFlag* flag_ = nullptr;
};

// The usual form: an issuer paired with the object its links point to.
template <typename T>
class WeakLinkIssuerFor {
 public:
  explicit WeakLinkIssuerFor(T* target) : target_(target) {}

  WeakLink<T> GetWeakLink() { return issuer_.GetWeakLink(target_); }
  void Invalidate() { issuer_.Invalidate(); }
  bool HasLinks() const { return issuer_.HasLinks(); }

 private:
  WeakLinkIssuer issuer_;
  T* target_;
};

}  // namespace base

#endif  // BASE_MEMORY_WEAK_LINK_H_
