// ScopedComApartment: enters the calling thread into a single-threaded COM apartment for one
// call's duration and leaves it again at destruction, only when entering succeeded (an already
// entered thread counts as success, so every enter is paired with one leave).
//
//   app::ScopedComApartment apartment;
//   if (!apartment.entered()) return false;
//
// Lives on the stack of the thread it entered.

#ifndef APP_HOST_SCOPED_COM_APARTMENT_H_
#define APP_HOST_SCOPED_COM_APARTMENT_H_

#include "win/com/com.h"

namespace app {

class ScopedComApartment {
 public:
  ScopedComApartment()
      : entered_(win::Succeeded(win::CoInitializeEx(nullptr, win::kCoinitApartmentThreaded))) {}
  ScopedComApartment(const ScopedComApartment&) = delete;
  ScopedComApartment& operator=(const ScopedComApartment&) = delete;
  ~ScopedComApartment() {
    if (entered_) win::CoUninitialize();
  }
  bool entered() const { return entered_; }

 private:
  const bool entered_;
};

}  // namespace app

#endif  // APP_HOST_SCOPED_COM_APARTMENT_H_
