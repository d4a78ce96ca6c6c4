// Objects of the component object model in our Windows layer: IUnknown, the result codes the
// shell objects give, and creating objects of registered in-process classes.
//
//   win::IShellLinkW* link = nullptr;
//   if (win::Succeeded(win::CoCreateInstance(win::kClsidShellLink, nullptr,
//                                            win::kClsctxInprocServer, win::kIidIShellLinkW,
//                                            reinterpret_cast<void**>(&link)))) {
//     ...
//     link->Release();
//   }
//
// Interfaces are C++ classes whose virtual operations follow the system's order, IUnknown first.
// Objects count their references atomically and destroy themselves at the last Release. The
// classes this layer implements (the shell link, the taskbar list, ...) are known from the start;
// others can be registered. The class table and the two calls below are defined above the folders
// of those classes (win/shell/com_class_table.cc). Any thread may create objects.

#ifndef WIN_COM_COM_OBJECT_H_
#define WIN_COM_COM_OBJECT_H_

#include <cstdint>

#include "win/com/com.h"
#include "win/guid.h"
#include "win/last_error.h"

namespace win {

using ULONG = std::uint32_t;

inline constexpr HRESULT kENotImpl = static_cast<HRESULT>(0x80004001);      // E_NOTIMPL
inline constexpr HRESULT kENoInterface = static_cast<HRESULT>(0x80004002);  // E_NOINTERFACE
inline constexpr HRESULT kEPointer = static_cast<HRESULT>(0x80004003);      // E_POINTER
inline constexpr HRESULT kEFail = static_cast<HRESULT>(0x80004005);         // E_FAIL
inline constexpr HRESULT kEOutOfMemory = static_cast<HRESULT>(0x8007000E);  // E_OUTOFMEMORY
inline constexpr HRESULT kClassENoAggregation = static_cast<HRESULT>(0x80040110);
inline constexpr HRESULT kRegdbEClassNotReg = static_cast<HRESULT>(0x80040154);
// The result for a failed file access: HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
inline constexpr HRESULT kHresultFileNotFound = static_cast<HRESULT>(0x80070002);

inline constexpr DWORD kClsctxInprocServer = 0x1;  // CLSCTX_INPROC_SERVER
inline constexpr DWORD kClsctxAll = 0x17;          // CLSCTX_ALL

inline constexpr IID kIidIUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Makes a new object of the class and gives its `iid` interface (one reference).
using ClassFactoryFunction = HRESULT (*)(const IID& iid, void** object);

// Registers the factory of a class (a later registration of the same class replaces it).
void RegisterComClass(const CLSID& clsid, ClassFactoryFunction factory);

// An object of a registered in-process class; kRegdbEClassNotReg for an unknown class,
// kClassENoAggregation with an outer object, kEInvalidArg without in-process context.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD context, const IID& iid,
                         void** object);

}  // namespace win

#endif  // WIN_COM_COM_OBJECT_H_
