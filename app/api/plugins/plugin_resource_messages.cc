/*
 * Writes menus, fonts, glyph drawing requests and navigation requests as message fields and reads
 * them back. Each writer has a reader that must take the same fields in the same order, so a
 * change to one side needs the same change on the other. Menus are read level by level into
 * objects that own their strings and submenus, so the pointer records inside stay good while the
 * top object lives. Readers stop at the first bad field and report null or false; a record filled
 * up to that point must then be dropped.
 */
#include "app/api/plugins/plugin_resource_messages.h"

#include <cstring>

namespace app {

namespace {

// The top level is depth 0 and depths above 8 are refused, so submenus can nest eight levels below
// the top. ReadLevel calls itself once per level, so this also bounds its stack use.
constexpr int kMenuReadDepthLimit = 8;
constexpr int32_t kMenuReadItemLimit = 4096;
// The smallest item on the wire: type, has-name, id, enabled, checked, has-submenu.
constexpr uint64_t kMenuItemMinimumSize = 24;

}  // namespace

// One budget is passed by pointer through all levels, so the item limit holds for the whole tree:
// a top level of 4000 items leaves 96 for its submenus together.
std::unique_ptr<PluginMenuData> PluginMenuData::Read(base::MessageReader* reader) {
  int32_t budget = kMenuReadItemLimit;
  return ReadLevel(reader, 0, &budget);
}

std::unique_ptr<PluginMenuData> PluginMenuData::ReadLevel(base::MessageReader* reader, int depth,
                                                          int32_t* budget) {
  if (depth > kMenuReadDepthLimit) return nullptr;
  int32_t count = 0;
  // Checked before the resize below, so a short message cannot claim a large array: 100 items need
  // at least 2400 unread bytes.
  if (!reader->NextInt32(&count) || count < 0 || count > *budget ||
      static_cast<uint64_t>(count) * kMenuItemMinimumSize > reader->remaining()) {
    return nullptr;
  }
  *budget -= count;
  auto data = std::unique_ptr<PluginMenuData>(new PluginMenuData());
  // Sized once and not grown later, so the array address put in description_ stays valid.
  data->items_.resize(static_cast<size_t>(count));
  for (PluginMenuItem& item : data->items_) {
    bool has_name = false;
    bool has_submenu = false;
    if (!reader->NextInt32(&item.type) || !reader->NextBool(&has_name)) return nullptr;
    if (has_name) {
      auto name = std::make_unique<std::string>();
      // The name is passed on as a C string, which a zero byte inside would cut short, so such a
      // name fails the menu.
      if (!reader->NextString8(name.get()) || std::memchr(name->data(), 0, name->size())) {
        return nullptr;
      }
      // The string is boxed so that its characters stay put when names_ grows; a short string held
      // directly in the vector could move and leave item.name dangling.
      item.name = name->c_str();
      data->names_.push_back(std::move(name));
    }
    if (!reader->NextInt32(&item.id) || !reader->NextInt32(&item.enabled) ||
        !reader->NextInt32(&item.checked) || !reader->NextBool(&has_submenu)) {
      return nullptr;
    }
    if (has_submenu) {
      std::unique_ptr<PluginMenuData> submenu = ReadLevel(reader, depth + 1, budget);
      if (submenu == nullptr) return nullptr;
      // The item only borrows the child's description; submenus_ keeps the child alive as long as
      // this level.
      item.submenu = submenu->description();
      data->submenus_.push_back(std::move(submenu));
    }
  }
  data->description_.count = static_cast<uint32_t>(count);
  data->description_.items = count == 0 ? nullptr : data->items_.data();
  return data;
}

void WritePluginMenu(runtime_base::HostMessage* message, const PluginMenuDescription& menu) {
  // A null item array goes out as an empty menu whatever its count says. The reading limits are
  // not applied here: a menu nested too deep is written, but Read gives null for it.
  const uint32_t count = menu.items == nullptr ? 0 : menu.count;
  message->WriteInt32(static_cast<int32_t>(count));
  for (uint32_t i = 0; i < count; ++i) {
    const PluginMenuItem& item = menu.items[i];
    message->WriteInt32(item.type);
    message->WriteInt32(item.name != nullptr);
    if (item.name != nullptr) message->WriteString8(item.name);
    message->WriteInt32(item.id);
    message->WriteInt32(item.enabled);
    message->WriteInt32(item.checked);
    message->WriteInt32(item.submenu != nullptr);
    if (item.submenu != nullptr) WritePluginMenu(message, *item.submenu);
  }
}

void WritePluginFont(runtime_base::HostMessage* message, const PluginFontDescription& font) {
  message->WriteString8(font.face);
  message->WriteInt32(static_cast<int32_t>(font.size));
  message->WriteInt32(font.weight);
  message->WriteInt32(font.italic);
}

bool ReadPluginFont(base::MessageReader* reader, PluginFontDescription* font) {
  int32_t size = 0;
  if (!reader->NextString8(&font->face) || !reader->NextInt32(&size) ||
      !reader->NextInt32(&font->weight) || !reader->NextInt32(&font->italic)) {
    return false;
  }
  font->size = static_cast<uint32_t>(size);
  return true;
}

}  // namespace app

namespace runtime_base {

namespace {

void WritePluginRect(HostMessage* m, const PluginRect& rect) {
  m->WriteInt32(rect.x);
  m->WriteInt32(rect.y);
  m->WriteInt32(rect.width);
  m->WriteInt32(rect.height);
}

bool ReadPluginRect(base::MessageReader* r, PluginRect* rect) {
  return r->NextInt32(&rect->x) && r->NextInt32(&rect->y) && r->NextInt32(&rect->width) &&
         r->NextInt32(&rect->height);
}

}  // namespace

void FieldCodec<app::GlyphDrawingParams>::Write(HostMessage* m, const app::GlyphDrawingParams& v) {
  m->WriteInt32(v.image_data);
  app::WritePluginFont(m, v.font);
  m->WriteInt32(static_cast<int32_t>(v.color));
  m->WriteInt32(v.position.x);
  m->WriteInt32(v.position.y);
  WritePluginRect(m, v.clip);
  for (float value : v.transformation) FieldCodec<float>::Write(m, value);
  m->WriteInt32(v.allow_subpixel);
  m->WriteInt32(static_cast<int32_t>(v.glyph_indices.size()));
  for (uint16_t glyph : v.glyph_indices) m->WriteInt32(glyph);
  m->WriteInt32(static_cast<int32_t>(v.glyph_advances.size()));
  for (const PluginPoint& advance : v.glyph_advances) {
    m->WriteInt32(advance.x);
    m->WriteInt32(advance.y);
  }
}

bool FieldCodec<app::GlyphDrawingParams>::Read(base::MessageReader* r, const HostMessage& m,
                                               app::GlyphDrawingParams* out) {
  int32_t color = 0;
  if (!r->NextInt32(&out->image_data) || !app::ReadPluginFont(r, &out->font) ||
      !r->NextInt32(&color) || !r->NextInt32(&out->position.x) || !r->NextInt32(&out->position.y) ||
      !ReadPluginRect(r, &out->clip)) {
    return false;
  }
  out->color = static_cast<uint32_t>(color);
  for (float& value : out->transformation) {
    if (!FieldCodec<float>::Read(r, m, &value)) return false;
  }
  int32_t count = 0;
  // The product is taken in 64 bits because 0x40000000 indices times 4 would wrap to 0 in 32 bits
  // and pass the check.
  if (!r->NextInt32(&out->allow_subpixel) || !r->NextInt32(&count) || count < 0 ||
      static_cast<uint64_t>(count) * 4 > r->remaining()) {
    return false;
  }
  out->glyph_indices.resize(static_cast<size_t>(count));
  for (uint16_t& glyph : out->glyph_indices) {
    int32_t value = 0;
    // Indices travel as 32-bit values; without the range check 65536 would be cut to glyph 0 by
    // the cast.
    if (!r->NextInt32(&value) || value < 0 || value > 0xFFFF) return false;
    glyph = static_cast<uint16_t>(value);
  }
  // An advance takes 8 bytes, two 32-bit values. The advances have a count of their own, so a
  // successful read does not mean that there are as many advances as glyphs.
  if (!r->NextInt32(&count) || count < 0 || static_cast<uint64_t>(count) * 8 > r->remaining()) {
    return false;
  }
  out->glyph_advances.resize(static_cast<size_t>(count));
  for (PluginPoint& advance : out->glyph_advances) {
    if (!r->NextInt32(&advance.x) || !r->NextInt32(&advance.y)) return false;
  }
  return true;
}

void FieldCodec<app::PluginNavigationMessageRecord>::Write(
    HostMessage* m, const app::PluginNavigationMessageRecord& v) {
  m->WriteString8(v.request.url);
  m->WriteString8(v.request.method);
  m->WriteString8(v.request.headers);
  m->WriteString8(v.target);
  m->WriteInt32(v.from_user_action);
}

bool FieldCodec<app::PluginNavigationMessageRecord>::Read(base::MessageReader* r,
                                                          const HostMessage&,
                                                          app::PluginNavigationMessageRecord* out) {
  return r->NextString8(&out->request.url) && r->NextString8(&out->request.method) &&
         r->NextString8(&out->request.headers) && r->NextString8(&out->target) &&
         r->NextBool(&out->from_user_action);
}

}  // namespace runtime_base
