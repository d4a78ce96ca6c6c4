/*
 * Creates drawing contexts and the objects selected into them as heap records whose addresses
 * serve as the handles, and copies or blends pixels between two contexts' bitmaps. Creation enters
 * an address in one locked table, deletion removes it, and entry points look a handle up there
 * before they read through it. The lock covers the lookup alone, so a context's fields rely on
 * their caller using it from one thread at a time. Both copy functions first let PlanCopy clip the
 * request, then walk the rows it settled. They consult the selected bitmaps, the transforms and
 * the destination's clip; the colours, modes and brush origin are just stored and returned.
 */
#include "win/desktop/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "win/kernel/file_mapping.h"
#include "win/desktop/system_metrics.h"

namespace win {

// One record serves every object kind, and `kind` tells which group of fields has meaning. Code
// must check it before using a handle, because the handle aliases are all the same pointer type
// and the compiler cannot tell a brush from a bitmap.
struct GdiObject {
  enum class Kind { kBitmap, kRegion, kBrush, kFont } kind;
  // Bitmaps.
  LONG width = 0;
  LONG height = 0;
  std::uint8_t* bits = nullptr;  // null for the stock bitmap
  // Decides how DeleteObject releases `bits`: memory from calloc goes to free, a section's view
  // goes to UnmapViewOfFile.
  bool owns_memory = false;      // else a view of a section
  bool stock = false;
  // The one context holding this bitmap, or null. It is kept for bitmaps other than the stock one;
  // fonts never set it, which is why a selected font can be deleted and a selected bitmap cannot.
  HDC selected_in = nullptr;
  // Regions.
  RECT rect = {};
  // Brushes.
  COLORREF color = 0;
  // Fonts (win/gdi_text.h).
  LOGFONTW font = {};
};

struct DeviceContext {
  // Never null once CreateCompatibleDC has returned, so users read through it unchecked. It cannot
  // dangle either, since DeleteObject refuses a bitmap that is selected.
  GdiObject* bitmap = nullptr;
  // May point to a font deleted since it was selected, so it must pass IsLive before use;
  // SelectObject and GetCurrentObject fall back to the stock font otherwise.
  GdiObject* font = nullptr;  // null: the system font
  bool has_clip = false;
  // In device pixels, not moved by the transform, and meaningful only while `has_clip` is set.
  RECT clip = {};
  int graphics_mode = kGmCompatible;
  int stretch_mode = kBlackOnWhite;
  POINT brush_origin = {0, 0};
  int arc_direction = kAdCounterClockwise;
  COLORREF background = 0xFFFFFF;
  COLORREF text = 0;
  COLORREF brush = 0xFFFFFF;
  COLORREF pen = 0;
  int background_mode = kOpaque;
  int rop2 = kR2CopyPen;
  XFORM transform = {1, 0, 0, 1, 0, 0};
};

namespace {

// The limit is inclusive. At 4 bytes a pixel, 23170 x 23170 takes 2147395600 bytes and passes,
// while 23171 x 23171 takes 2147580964 and is refused.
constexpr std::uint64_t kMaxDibBytes = std::uint64_t{1} << 31;

// Contexts and objects share this one set of addresses, so membership shows that a handle is live
// but not what it points to.
struct Table {
  std::mutex lock;
  std::unordered_set<const void*> live;
};

// Allocated once and never destroyed, so the table can still be used while other static objects
// are being torn down at exit.
Table& Objects() {
  static auto* table = new Table();
  return *table;
}

// The placeholder that every new context starts with. Any number of contexts may hold it at once,
// so `selected_in` is not kept for it, and its null `bits` make copies to or from it fail.
GdiObject& StockBitmap() {
  static auto* stock = [] {
    auto* object = new GdiObject{GdiObject::Kind::kBitmap};
    object->width = object->height = 1;
    object->stock = true;
    return object;
  }();
  return *stock;
}

// The font a context uses before one is selected: the message font of the non-client metrics.
GdiObject& StockFont() {
  static auto* stock = [] {
    auto* object = new GdiObject{GdiObject::Kind::kFont};
    object->stock = true;
    // A negative height in a LOGFONTW asks for the character height rather than the cell height,
    // so this is a 12-pixel em.
    object->font.lfHeight = -12;
    object->font.lfWeight = 400;
    return object;
  }();
  return *stock;
}

// Compares addresses without reading through them, so a pointer to freed memory can be asked
// about. The two stock objects are not in the table and are matched first.
bool IsLive(const void* handle) {
  if (handle == &StockBitmap() || handle == &StockFont()) return true;
  std::lock_guard<std::mutex> hold(Objects().lock);
  return Objects().live.count(handle) != 0;
}

void Track(const void* handle) {
  std::lock_guard<std::mutex> hold(Objects().lock);
  Objects().live.insert(handle);
}

// Must run before the record is deleted. Were the memory freed first, another thread could be
// given the same address and track it, and this erase would then drop the new object's entry.
void Forget(const void* handle) {
  std::lock_guard<std::mutex> hold(Objects().lock);
  Objects().live.erase(handle);
}

DeviceContext* Context(HDC dc) {
  if (dc == nullptr || !IsLive(dc)) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  return dc;
}

// The order of the tests matters: `kind` is read only after the null and table checks have passed.
GdiObject* Object(HGDIOBJ object, GdiObject::Kind kind) {
  if (object == nullptr || !IsLive(object) || object->kind != kind) {
    SetLastError(kErrorInvalidHandle);
    return nullptr;
  }
  return object;
}

// Right and bottom edges are exclusive, and any empty result becomes all zeros. For example {0, 0,
// 10, 10} and {10, 0, 20, 10} only touch at 10, so the result is {0, 0, 0, 0}.
RECT Intersect(const RECT& a, const RECT& b) {
  RECT out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
  if (out.left >= out.right || out.top >= out.bottom) return {0, 0, 0, 0};
  return out;
}

// The translation of a context's transform, or false when it does more than translate.
bool Translation(const DeviceContext& dc, int* dx, int* dy) {
  const XFORM& t = dc.transform;
  if (t.eM11 != 1 || t.eM12 != 0 || t.eM21 != 0 || t.eM22 != 1) return false;
  *dx = static_cast<int>(t.eDx);
  *dy = static_cast<int>(t.eDy);
  // The round trip through int refuses fractional shifts: 3.0 gives 3 and passes, 2.5 gives 2 and
  // fails, so copies need no resampling.
  return static_cast<float>(*dx) == t.eDx && static_cast<float>(*dy) == t.eDy;
}

// Settles the device rectangles of a copy between two contexts: `count` rows of `columns` pixels
// from (sx, sy) in the source to (dx, dy) in the destination. False when nothing can be copied
// for a reason that is a failure (no DIB, a transform beyond translation).
struct CopyPlan {
  // Start positions are device pixels in the respective bitmap. All zeros means that nothing is
  // left after clipping, which counts as success.
  int dx, dy, sx, sy, columns, rows;
};

bool PlanCopy(DeviceContext* destination, int x, int y, int width, int height,
              DeviceContext* source, int source_x, int source_y, CopyPlan* plan) {
  if (destination->bitmap->bits == nullptr || source->bitmap->bits == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  int tdx = 0, tdy = 0, tsx = 0, tsy = 0;
  if (!Translation(*destination, &tdx, &tdy) || !Translation(*source, &tsx, &tsy)) {
    SetLastError(kErrorNotSupported);
    return false;
  }
  if (width < 0 || height < 0) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  // The sums are made in 64 bits because a position near the int limit plus a shift or a width
  // would overflow int. The results fit int again once they are clipped to the bitmaps.
  const long long ox = static_cast<long long>(x) + tdx, oy = static_cast<long long>(y) + tdy;
  const long long osx = static_cast<long long>(source_x) + tsx;
  const long long osy = static_cast<long long>(source_y) + tsy;
  // The destination area allowed: its bitmap and its clip, both in device pixels.
  RECT allowed = {0, 0, destination->bitmap->width, destination->bitmap->height};
  if (destination->has_clip) allowed = Intersect(allowed, destination->clip);
  long long left = std::max<long long>(ox, allowed.left);
  long long top = std::max<long long>(oy, allowed.top);
  long long right = std::min<long long>(ox + width, allowed.right);
  long long bottom = std::min<long long>(oy + height, allowed.bottom);
  // Then the source bitmap, mapped into destination coordinates.
  left = std::max<long long>(left, ox - osx);
  top = std::max<long long>(top, oy - osy);
  right = std::min<long long>(right, ox - osx + source->bitmap->width);
  bottom = std::min<long long>(bottom, oy - osy + source->bitmap->height);
  *plan = {0, 0, 0, 0, 0, 0};
  if (left >= right || top >= bottom) return true;
  plan->dx = static_cast<int>(left);
  plan->dy = static_cast<int>(top);
  plan->sx = static_cast<int>(left - ox + osx);
  plan->sy = static_cast<int>(top - oy + osy);
  plan->columns = static_cast<int>(right - left);
  plan->rows = static_cast<int>(bottom - top);
  return true;
}

// Rows are packed at 4 bytes a pixel with no padding, so the stride is the width. Nothing is
// checked here: (x, y) must lie inside a bitmap that has pixels, which a non-empty CopyPlan
// ensures.
std::uint32_t* Row(const GdiObject& bitmap, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(bitmap.bits) +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.width) + x;
}

// Source-over for premultiplied pixels, with each division by 255 rounded to nearest. The constant
// scales the source's colour as well as its alpha: 0xFFFFFFFF at constant 128 gives 128 in every
// channel, so over 0 the result is 0x80808080. Alpha goes through the same loop as the colours.
std::uint32_t Blend(std::uint32_t source, std::uint32_t destination, unsigned constant) {
  auto channel = [](std::uint32_t word, int shift) { return (word >> shift) & 0xFF; };
  std::uint32_t out = 0;
  const unsigned alpha = (channel(source, 24) * constant + 127) / 255;
  for (int shift = 0; shift < 32; shift += 8) {
    const unsigned s = (channel(source, shift) * constant + 127) / 255;
    const unsigned d = channel(destination, shift);
    // The cap matters when a source colour exceeds its own alpha; the sum could then pass 255 and
    // spill into the next channel's bits.
    out |= std::min(255u, s + (d * (255 - alpha) + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

HDC CreateCompatibleDC(HDC model) {
  // A live context is accepted as the model too, but nothing is taken from it.
  if (model != nullptr && Context(model) == nullptr) return nullptr;
  auto* dc = new DeviceContext();
  dc->bitmap = &StockBitmap();
  Track(dc);
  return dc;
}

BOOL DeleteDC(HDC dc) {
  if (Context(dc) == nullptr) return 0;
  // Without this the bitmap would keep pointing to a deleted context, and could then neither be
  // deleted nor selected into another one.
  if (!dc->bitmap->stock) dc->bitmap->selected_in = nullptr;
  Forget(dc);
  delete dc;
  return 1;
}

HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
  // Cleared before any check, so a caller that tests `bits` sees null after every failure.
  if (bits != nullptr) *bits = nullptr;
  if (dc != nullptr && Context(dc) == nullptr) return nullptr;
  const BITMAPINFOHEADER* header = info == nullptr ? nullptr : &info->bmiHeader;
  // INT32_MIN is refused separately because its negation below does not fit a LONG.
  if (header == nullptr || usage != kDibRgbColors || header->biSize != 40 || header->biWidth <= 0 ||
      header->biHeight >= 0 || header->biHeight == INT32_MIN || header->biPlanes != 1 ||
      header->biBitCount != 32 || header->biCompression != kBiRgb) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  const LONG width = header->biWidth, height = -header->biHeight;
  // Widened before multiplying: the largest sides give 4 * (2^31 - 1)^2, which still fits 64 bits,
  // so the limit test sees the true size. A 64 x -32 header gives 8192.
  const std::uint64_t bytes =
      std::uint64_t{4} * static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  if (bytes > kMaxDibBytes) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  std::uint8_t* memory = nullptr;
  if (section != kNullHandle) {
    memory = static_cast<std::uint8_t*>(
        MapViewOfFile(section, kFileMapWrite | kFileMapRead, 0, offset, bytes));
    if (memory == nullptr) return nullptr;
  } else {
    memory = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (memory == nullptr) {
      SetLastError(kErrorNotEnoughMemory);
      return nullptr;
    }
  }
  auto* bitmap = new GdiObject{GdiObject::Kind::kBitmap};
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bits = memory;
  bitmap->owns_memory = section == kNullHandle;
  Track(bitmap);
  if (bits != nullptr) *bits = memory;
  return bitmap;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  auto* region = new GdiObject{GdiObject::Kind::kRegion};
  region->rect = {std::min(left, right), std::min(top, bottom), std::max(left, right),
                  std::max(top, bottom)};
  Track(region);
  return region;
}

BOOL DeleteObject(HGDIOBJ object) {
  // `stock` and `selected_in` are read only once the handle is known to be live. Regions, brushes
  // and fonts pass the last test because they never set `selected_in`.
  if (object == nullptr || !IsLive(object) || object->stock || object->selected_in != nullptr) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  Forget(object);
  if (object->kind == GdiObject::Kind::kBitmap) {
    if (object->owns_memory) {
      std::free(object->bits);
    } else {
      UnmapViewOfFile(object->bits);
    }
  }
  delete object;
  return 1;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  // A font is tried first and any other kind falls through to the bitmap path. Fonts are not tied
  // to one context, so the same font may be selected into several.
  if (Context(dc) != nullptr && Object(object, GdiObject::Kind::kFont) != nullptr) {
    GdiObject* previous = dc->font != nullptr && IsLive(dc->font) ? dc->font : &StockFont();
    dc->font = object;
    return previous;
  }
  if (Context(dc) == nullptr || Object(object, GdiObject::Kind::kBitmap) == nullptr) {
    return nullptr;
  }
  if (!object->stock && object->selected_in != nullptr && object->selected_in != dc) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  GdiObject* previous = dc->bitmap;
  // Release comes before claim so that selecting the bitmap already held here works: its
  // `selected_in` is cleared and then set again. In the other order it would end up marked as free
  // while still selected.
  if (!previous->stock) previous->selected_in = nullptr;
  if (!object->stock) object->selected_in = dc;
  dc->bitmap = object;
  return previous;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type) {
  if (Context(dc) != nullptr && type == kObjFont) {
    return dc->font != nullptr && IsLive(dc->font) ? dc->font : &StockFont();
  }
  if (Context(dc) == nullptr || type != kObjBitmap) return nullptr;
  return dc->bitmap;
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (font == nullptr) {
    SetLastError(kErrorInvalidParameter);
    return nullptr;
  }
  auto* object = new GdiObject{GdiObject::Kind::kFont};
  object->font = *font;
  Track(object);
  return object;
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto* brush = new GdiObject{GdiObject::Kind::kBrush};
  // Drops the top byte: 0x12345678 is stored as 0x00345678.
  brush->color = color & 0x00FFFFFF;
  Track(brush);
  return brush;
}

bool GetSolidBrushColor(HBRUSH brush, COLORREF* color) {
  if (brush == nullptr || !IsLive(brush) || brush->kind != GdiObject::Kind::kBrush) return false;
  *color = brush->color;
  return true;
}

// A short buffer receives a truncated record rather than an error: a `size` of 10 copies the first
// 10 bytes and returns 10. Sizes of zero or less are turned away before the conversion to size_t,
// where a negative one would become huge.
int GetObjectW(HGDIOBJ object, int size, void* buffer) {
  if (object != nullptr && IsLive(object) && object->kind == GdiObject::Kind::kFont) {
    if (buffer == nullptr) return static_cast<int>(sizeof(LOGFONTW));
    if (size <= 0) return 0;
    const int written = std::min(size, static_cast<int>(sizeof(LOGFONTW)));
    std::memcpy(buffer, &object->font, static_cast<std::size_t>(written));
    return written;
  }
  if (object != nullptr && IsLive(object) && object->kind == GdiObject::Kind::kBrush) {
    if (buffer == nullptr) return static_cast<int>(sizeof(LOGBRUSH));
    if (size <= 0) return 0;
    const LOGBRUSH record = {kBsSolid, object->color, 0};
    const int written = std::min(size, static_cast<int>(sizeof(record)));
    std::memcpy(buffer, &record, static_cast<std::size_t>(written));
    return written;
  }
  if (Object(object, GdiObject::Kind::kBitmap) == nullptr) return 0;
  if (buffer == nullptr) return static_cast<int>(sizeof(BITMAP));
  if (size <= 0) return 0;
  // The stock bitmap is described as 1 bit per pixel with 2-byte rows, as scan lines here are
  // padded to 16 bits; a DIB reports 4 bytes per pixel and its pixel address.
  BITMAP record = {0,
                   object->width,
                   object->height,
                   object->stock ? 2 : object->width * 4,
                   1,
                   static_cast<WORD>(object->stock ? 1 : 32),
                   object->bits};
  const int written = std::min(size, static_cast<int>(sizeof(record)));
  std::memcpy(buffer, &record, static_cast<std::size_t>(written));
  return written;
}

int SelectClipRgn(HDC dc, HRGN region) {
  if (Context(dc) == nullptr) return kRegionError;
  if (region == nullptr) {
    dc->has_clip = false;
    return kSimpleRegion;
  }
  if (Object(region, GdiObject::Kind::kRegion) == nullptr) return kRegionError;
  // An empty region still counts as a clip and blocks all copying into the context, unlike a null
  // region, which lifts the clip.
  dc->has_clip = true;
  dc->clip = region->rect;
  return RectWidth(dc->clip) > 0 && RectHeight(dc->clip) > 0 ? kSimpleRegion : kNullRegion;
}

int GetClipBox(HDC dc, RECT* box) {
  if (Context(dc) == nullptr || box == nullptr) return kRegionError;
  *box = {0, 0, dc->bitmap->width, dc->bitmap->height};
  if (dc->has_clip) *box = Intersect(*box, dc->clip);
  // Testing the width is enough, because Intersect turns a result empty in either direction into
  // all zeros.
  return RectWidth(*box) > 0 ? kSimpleRegion : kNullRegion;
}

namespace {

// Shared body of the setters: the member pointer names the field to swap. Range checks belong in
// the callers, since any value given here is stored.
template <typename T>
T Exchange(HDC dc, T DeviceContext::*field, T value, T failure) {
  if (Context(dc) == nullptr) return failure;
  T previous = dc->*field;
  dc->*field = value;
  return previous;
}

template <typename T>
T Read(HDC dc, T DeviceContext::*field, T failure) {
  return Context(dc) == nullptr ? failure : dc->*field;
}

}  // namespace

int SetGraphicsMode(HDC dc, int mode) {
  if (mode != kGmCompatible && mode != kGmAdvanced) return 0;
  return Exchange(dc, &DeviceContext::graphics_mode, mode, 0);
}
int GetGraphicsMode(HDC dc) { return Read(dc, &DeviceContext::graphics_mode, 0); }
// Modes run from 1 to kHalftone (4). Zero is never valid, which leaves it free to signal failure
// in the return value.
int SetStretchBltMode(HDC dc, int mode) {
  if (mode < 1 || mode > kHalftone) return 0;
  return Exchange(dc, &DeviceContext::stretch_mode, mode, 0);
}
int GetStretchBltMode(HDC dc) { return Read(dc, &DeviceContext::stretch_mode, 0); }
BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous) {
  if (Context(dc) == nullptr) return 0;
  if (previous != nullptr) *previous = dc->brush_origin;
  dc->brush_origin = {x, y};
  return 1;
}
BOOL GetBrushOrgEx(HDC dc, POINT* origin) {
  if (Context(dc) == nullptr || origin == nullptr) return 0;
  *origin = dc->brush_origin;
  return 1;
}
int SetArcDirection(HDC dc, int direction) {
  if (direction != kAdClockwise && direction != kAdCounterClockwise) return 0;
  return Exchange(dc, &DeviceContext::arc_direction, direction, 0);
}
int GetArcDirection(HDC dc) { return Read(dc, &DeviceContext::arc_direction, 0); }
COLORREF SetBkColor(HDC dc, COLORREF c) {
  return Exchange(dc, &DeviceContext::background, c, kClrInvalid);
}
COLORREF GetBkColor(HDC dc) { return Read(dc, &DeviceContext::background, kClrInvalid); }
COLORREF SetTextColor(HDC dc, COLORREF c) {
  return Exchange(dc, &DeviceContext::text, c, kClrInvalid);
}
COLORREF GetTextColor(HDC dc) { return Read(dc, &DeviceContext::text, kClrInvalid); }
COLORREF SetDCBrushColor(HDC dc, COLORREF c) {
  return Exchange(dc, &DeviceContext::brush, c, kClrInvalid);
}
COLORREF GetDCBrushColor(HDC dc) { return Read(dc, &DeviceContext::brush, kClrInvalid); }
COLORREF SetDCPenColor(HDC dc, COLORREF c) {
  return Exchange(dc, &DeviceContext::pen, c, kClrInvalid);
}
COLORREF GetDCPenColor(HDC dc) { return Read(dc, &DeviceContext::pen, kClrInvalid); }
int SetBkMode(HDC dc, int mode) {
  if (mode != kTransparent && mode != kOpaque) return 0;
  return Exchange(dc, &DeviceContext::background_mode, mode, 0);
}
int GetBkMode(HDC dc) { return Read(dc, &DeviceContext::background_mode, 0); }
int SetROP2(HDC dc, int mode) {
  if (mode < 1 || mode > 16) return 0;
  return Exchange(dc, &DeviceContext::rop2, mode, 0);
}
int GetROP2(HDC dc) { return Read(dc, &DeviceContext::rop2, 0); }

// Any matrix is stored, even one that scales or rotates; it is BitBlt and AlphaBlend that later
// fail with kErrorNotSupported through PlanCopy.
BOOL SetWorldTransform(HDC dc, const XFORM* transform) {
  if (Context(dc) == nullptr || transform == nullptr || dc->graphics_mode != kGmAdvanced) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  dc->transform = *transform;
  return 1;
}

BOOL GetWorldTransform(HDC dc, XFORM* transform) {
  if (Context(dc) == nullptr || transform == nullptr) return 0;
  *transform = dc->transform;
  return 1;
}

// All four bytes of each pixel are copied, alpha included. A request clipped away entirely copies
// no rows and still returns 1.
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
            int source_y, DWORD rop) {
  if (Context(destination) == nullptr || Context(source) == nullptr) return 0;
  if (rop != kSrcCopy) {
    SetLastError(kErrorNotSupported);
    return 0;
  }
  CopyPlan plan;
  if (!PlanCopy(destination, x, y, width, height, source, source_x, source_y, &plan)) return 0;
  for (int row = 0; row < plan.rows; ++row) {
    std::memmove(Row(*destination->bitmap, plan.dx, plan.dy + row),
                 Row(*source->bitmap, plan.sx, plan.sy + row),
                 static_cast<std::size_t>(plan.columns) * 4);
  }
  return 1;
}

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int source_x,
                int source_y, int source_width, int source_height, BLENDFUNCTION blend) {
  if (Context(destination) == nullptr || Context(source) == nullptr) return 0;
  // Sizes are compared as requested, before clipping, so one plan can serve both sides pixel for
  // pixel.
  if (blend.BlendOp != kAcSrcOver || blend.BlendFlags != 0 || blend.AlphaFormat != kAcSrcAlpha ||
      source_width != width || source_height != height) {
    SetLastError(kErrorInvalidParameter);
    return 0;
  }
  CopyPlan plan;
  if (!PlanCopy(destination, x, y, width, height, source, source_x, source_y, &plan)) return 0;
  for (int row = 0; row < plan.rows; ++row) {
    std::uint32_t* to = Row(*destination->bitmap, plan.dx, plan.dy + row);
    const std::uint32_t* from = Row(*source->bitmap, plan.sx, plan.sy + row);
    for (int column = 0; column < plan.columns; ++column) {
      to[column] = Blend(from[column], to[column], blend.SourceConstantAlpha);
    }
  }
  return 1;
}

}  // namespace win
