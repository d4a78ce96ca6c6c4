// Property values and property stores of the shell in our Windows layer.
//
//   win::PROPVARIANT value = {};
//   value.vt = win::kVtBool;
//   value.boolVal = win::kVariantTrue;
//   store->SetValue(win::kPkeyAppUserModelIsDualMode, value);
//   store->Commit();
//   win::PropVariantClear(&value);
//
// A PROPVARIANT owns what it points to (wide texts come from the task allocator,
// win/com/com_memory.h); PropVariantClear frees it and leaves the value empty. The keys of the
// application identity are the system's own. Values belong to one thread at a time.

#ifndef WIN_COM_PROPERTY_STORE_H_
#define WIN_COM_PROPERTY_STORE_H_

#include <cstdint>

#include "win/com/com_object.h"

namespace win {

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;

inline constexpr VARTYPE kVtEmpty = 0;    // VT_EMPTY
inline constexpr VARTYPE kVtBool = 11;    // VT_BOOL
inline constexpr VARTYPE kVtLpwstr = 31;  // VT_LPWSTR
inline constexpr VARIANT_BOOL kVariantTrue = -1;
inline constexpr VARIANT_BOOL kVariantFalse = 0;

struct PROPVARIANT {
  VARTYPE vt;
  std::uint16_t wReserved1;
  std::uint16_t wReserved2;
  std::uint16_t wReserved3;
  union {
    VARIANT_BOOL boolVal;
    char16_t* pwszVal;
    std::int64_t hVal;
    struct {
      std::uint32_t cbSize;
      std::uint8_t* pBlobData;
    } blob;
  };
};
static_assert(sizeof(PROPVARIANT) == 24);

struct PROPERTYKEY {
  GUID fmtid;
  DWORD pid;
};

constexpr bool IsEqualPropertyKey(const PROPERTYKEY& a, const PROPERTYKEY& b) {
  return IsEqualGUID(a.fmtid, b.fmtid) && a.pid == b.pid;
}

// The application identity of shortcuts and windows, and whether it is a dual-mode application.
inline constexpr GUID kAppUserModelFormat = {
    0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}};
inline constexpr PROPERTYKEY kPkeyAppUserModelId = {kAppUserModelFormat, 5};
inline constexpr PROPERTYKEY kPkeyAppUserModelIsDualMode = {kAppUserModelFormat, 11};

// Frees what the value owns and makes it empty. kEInvalidArg (nothing changed) for a null value.
HRESULT PropVariantClear(PROPVARIANT* value);
// A deep copy (wide texts copied into the task allocator).
HRESULT PropVariantCopy(PROPVARIANT* destination, const PROPVARIANT* source);

inline constexpr IID kIidIPropertyStore = {
    0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};

class IPropertyStore : public IUnknown {
 public:
  virtual HRESULT GetCount(DWORD* count) = 0;
  virtual HRESULT GetAt(DWORD index, PROPERTYKEY* key) = 0;
  // An absent property gives success with an empty value.
  virtual HRESULT GetValue(const PROPERTYKEY& key, PROPVARIANT* value) = 0;
  virtual HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) = 0;
  virtual HRESULT Commit() = 0;

 protected:
  ~IPropertyStore() = default;
};

}  // namespace win

#endif  // WIN_COM_PROPERTY_STORE_H_
