/*
 * Loads a JSON dictionary into memory, answers reads from it and writes it back whole. Get prefers
 * a stored value to a registered default, and Save writes stored values only, not defaults. A
 * DictionaryUpdate points straight into the stored dictionary and saves when it is destroyed, so
 * the PreferenceFile must outlive it.
 */
#include "app/api/page/preference_file.h"

#include <utility>

#include "base/files/atomic_file_write.h"
#include "base/files/whole_file_io.h"
#include "base/values/json_reader.h"
#include "base/values/json_writer.h"

namespace app {

PreferenceFile::PreferenceFile(base::FilePath path) : path_(std::move(path)) {
  std::string text;
  if (!base::ReadWholeFile(path_, &text)) return;  // no file yet: no preferences
  std::unique_ptr<base::Value> read = base::ReadJson(text);
  if (read == nullptr || !read->is_dictionary()) {
    load_error_ = "the preference file is not a JSON dictionary";
    return;
  }
  // Reached only with a parsed dictionary; after either early return stored_ stays empty.
  stored_.ExchangeStorage(read.get());
}

void PreferenceFile::RegisterDictionary(const std::string& key) {
  defaults_[key] = std::make_unique<base::ValueDictionary>();
}

const base::Value* PreferenceFile::Get(const std::string& key) const {
  const base::Value* value = nullptr;
  if (stored_.LookupForKey(key, &value)) return value;
  auto found = defaults_.find(key);
  return found == defaults_.end() ? nullptr : found->second.get();
}

bool PreferenceFile::Save() {
  std::string json;
  if (!base::JsonWriter::WriteWithFlags(stored_, base::JsonSkipBinaryValues, &json)) return false;
  return base::WriteFileAtomically(path_, json);
}

PreferenceFile::DictionaryUpdate::DictionaryUpdate(PreferenceFile* file, const std::string& key)
    : file_(file), dictionary_(nullptr) {
  // A value of another type is replaced by an empty dictionary, and the second lookup fetches the
  // pointer to the one stored_ now owns.
  if (!file_->stored_.LookupDictionaryForKey(key, &dictionary_)) {
    file_->stored_.StoreForKey(key, std::make_unique<base::ValueDictionary>());
    file_->stored_.LookupDictionaryForKey(key, &dictionary_);
  }
}

PreferenceFile::DictionaryUpdate::~DictionaryUpdate() { file_->Save(); }

}  // namespace app
