/*
 * Creates and frees the counted parts of a font description; each part starts with a count of 1,
 * which Create hands to the returned reference.
 */
#include "runtime_base/style/font_description_parts.h"

namespace runtime_base {

FontSettingListRef FontSettingList::Create(std::vector<FontSetting> entries) {
  auto* list = new FontSettingList();
  list->entries_ = std::move(entries);
  return FontSettingListRef::Adopt(list);
}

void FontSettingList::Clear() {
  entries_.clear();
  // Clearing alone keeps the vector's capacity, so this asks for the storage back too.
  entries_.shrink_to_fit();
}

void FontSettingList::Release(FontSettingList* list) {
  if (list == nullptr || --list->count_ != 0) return;
  list->Clear();
  delete list;
}

FontSpecAuxRef FontSpecAuxRecord::Create(std::string text, FontSpecBytes* bytes,
                                         FontSpecObject* object) {
  auto* record = new FontSpecAuxRecord();
  record->text_ = std::move(text);
  // Stored without raising the counts: the caller's references move into the record, and Release
  // gives them back.
  record->bytes_ = bytes;
  record->object_ = object;
  return FontSpecAuxRef::Adopt(record);
}

void FontSpecAuxRecord::Release(FontSpecAuxRecord* record) {
  if (record == nullptr || --record->count_ != 0) return;
  if (FontSpecObject* object = record->object_; object != nullptr && --object->count == 0) {
    delete object;
  }
  if (FontSpecBytes* bytes = record->bytes_; bytes != nullptr && --bytes->count == 0) {
    delete bytes;
  }
  record->text_.clear();
  delete record;
}

}  // namespace runtime_base
