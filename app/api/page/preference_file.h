// PreferenceFile: a partition's preferences kept as one JSON dictionary in a file, with the
// defaults of the keys registered by their users and scoped updates that save the file.
//
//   app::PreferenceFile prefs(folder.AddAsciiComponent("Preferences"));
//   prefs.RegisterDictionary("zoom.levels");
//   {
//     app::PreferenceFile::DictionaryUpdate update(&prefs, "zoom.levels");
//     update->StoreDoubleForKey("example.test", 2.0);
//   }  // written to the file here
//
// Keys are used whole (a '.' in a key is no path). A missing file reads as no preferences; a file
// that is not a JSON dictionary is kept aside as unread (load_error() says why) and is replaced
// at the first save, so a damaged file never stops the partition. Saves are atomic writes. Main
// thread only.

#ifndef APP_API_PAGE_PREFERENCE_FILE_H_
#define APP_API_PAGE_PREFERENCE_FILE_H_

#include <map>
#include <memory>
#include <string>

#include "base/path/file_path.h"
#include "base/values/value_dictionary.h"

namespace app {

class PreferenceFile {
 public:
  explicit PreferenceFile(base::FilePath path);
  PreferenceFile(const PreferenceFile&) = delete;
  PreferenceFile& operator=(const PreferenceFile&) = delete;

  // Registers `key` with an empty dictionary as its default.
  void RegisterDictionary(const std::string& key);
  // The stored value of `key`, else its registered default, else null.
  const base::Value* Get(const std::string& key) const;

  // Writes every stored preference; false when the file could not be written.
  bool Save();
  const std::string& load_error() const { return load_error_; }

  // The dictionary stored under a key, made from the default (or empty) when the stored value is
  // missing or no dictionary; the file is saved when the update ends.
  class DictionaryUpdate {
   public:
    DictionaryUpdate(PreferenceFile* file, const std::string& key);
    ~DictionaryUpdate();
    DictionaryUpdate(const DictionaryUpdate&) = delete;
    DictionaryUpdate& operator=(const DictionaryUpdate&) = delete;

    base::ValueDictionary* Get() { return dictionary_; }
    base::ValueDictionary* operator->() { return dictionary_; }

   private:
    PreferenceFile* file_;
    base::ValueDictionary* dictionary_;
  };

 private:
  base::FilePath path_;
  base::ValueDictionary stored_;
  std::map<std::string, std::unique_ptr<base::Value>> defaults_;
  std::string load_error_;
};

}  // namespace app

#endif  // APP_API_PAGE_PREFERENCE_FILE_H_
