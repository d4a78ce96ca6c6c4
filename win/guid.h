// GUID: the 128-bit identifiers of classes, interfaces and known folders in our Windows layer.
//
//   constexpr win::GUID kId = {0x374DE290, 0x123F, 0x4565, {0x91, 0x64, 0x39, 0xC4, 0x92, 0x5E,
//                                                          0x46, 0x7B}};
//   if (win::IsEqualGUID(id, kId)) ...
//
// A plain value in the system's layout (16 bytes).

#ifndef WIN_GUID_H_
#define WIN_GUID_H_

#include <cstdint>

namespace win {

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;

constexpr bool IsEqualGUID(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}

}  // namespace win

#endif  // WIN_GUID_H_
