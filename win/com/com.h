// Apartment initialisation of the component object model in our Windows layer.
//
//   const long hr = win::CoInitializeEx(nullptr, win::kCoinitApartmentThreaded);
//   ...
//   if (win::Succeeded(hr)) win::CoUninitialize();
//
// There are no out-of-process objects on this platform, so an apartment is only bookkeeping: each
// thread counts its initialisations and remembers its apartment kind, answering as the system
// does (S_OK first, S_FALSE again, RPC_E_CHANGED_MODE for the other kind). A single-threaded
// apartment has no hidden message pump of its own: threads that hold one dispatch their window
// messages themselves. Per thread; no locking.

#ifndef WIN_COM_COM_H_
#define WIN_COM_COM_H_

#include <cstdint>

namespace win {

// 32 bits, as on the system: failures are negative.
using HRESULT = std::int32_t;

inline constexpr HRESULT kSOk = 0;                                             // S_OK
inline constexpr HRESULT kSFalse = 1;                                          // S_FALSE
inline constexpr HRESULT kRpcEChangedMode = static_cast<HRESULT>(0x80010106);  // RPC_E_CHANGED_MODE
inline constexpr HRESULT kEInvalidArg = static_cast<HRESULT>(0x80070057);      // E_INVALIDARG

inline constexpr unsigned kCoinitMultithreaded = 0x0;      // COINIT_MULTITHREADED
inline constexpr unsigned kCoinitApartmentThreaded = 0x2;  // COINIT_APARTMENTTHREADED

inline bool Succeeded(HRESULT hr) { return hr >= 0; }

// Enters the calling thread into an apartment (`reserved` must be null).
HRESULT CoInitializeEx(void* reserved, unsigned flags);
// Leaves once; the last call ends the thread's apartment. Extra calls are ignored.
void CoUninitialize();

// The calling thread's apartment kind: -1 none, else the flags it was entered with.
int CurrentApartmentKind();

}  // namespace win

#endif  // WIN_COM_COM_H_
