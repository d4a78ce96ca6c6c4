// ItemObject: the script object (class FileTransfer) of one item of a partition's item manager
// (runtime_base/loader/item_manager.h): members that query and control the item, a save path
// chosen by script, and an event for every change: "updated" (with the state name) while the
// item runs, then one "done" when it finishes, after which the object deletes itself in a
// posted task.
//
//   auto [wrapper, object] = app::ItemObject::GetOrCreate(isolate, item);   // same object again
//   // script: item.on('updated', (event, state) => ...); item.on('done', (event, state) => ...);
//
// Scripts never construct these objects: the class function is exported, but an object made with
// it has no native object and its members throw the holder error. The object observes its item;
// when the item goes first the object is deleted at once without touching it; when the object
// goes first (its posted deletion, or the application host's shutdown) it stops observing and
// removes the item. A keep-alive handle holds the wrapper for the object's whole life. Main
// thread only.

#ifndef APP_API_PARTITION_ITEM_OBJECT_H_
#define APP_API_PARTITION_ITEM_OBJECT_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include "app/api/binding/registered_script_object.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "runtime_base/loader/item_manager.h"

namespace app {

class ItemObject final : public RegisteredScriptObject<ItemObject>,
                         private runtime_base::ItemObserver {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "FileTransfer";
  static constexpr char kModuleName[] = "items";
  static constexpr char kUpdatedEvent[] = "updated";
  static constexpr char kDoneEvent[] = "done";
  static constexpr char kDefaultFileName[] = "download";
  static constexpr char kSavePathMessage[] =
      "The save path must be absolute and must not contain '..'";

  // The script name of a state code; "" for an unknown code.
  static const char* StateToScriptText(int32_t state);
  // Seconds since 1970 of a time in microseconds since 1601: 0 for 0, infinity for the largest.
  static double StartTimeSeconds(int64_t microseconds_since_1601);

  static std::pair<v8::Local<v8::Object>, ItemObject*> GetOrCreate(v8::Isolate* isolate,
                                                                   runtime_base::Item* item);
  // The object of the item, or null.
  static ItemObject* FindForItem(v8::Isolate* isolate, const runtime_base::Item* item);

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);
  static void RegisterModule();

  ~ItemObject() override;

  runtime_base::Item* item() const { return item_; }
  const std::u16string& GetSavePath() const { return save_path_; }
  // Stores the path as it stands (native callers: the partition's item handler).
  void SetSavePathText(std::u16string path) { save_path_ = std::move(path); }

  // Members.
  void Pause();
  bool IsPaused();
  void Resume();
  bool CanResume();
  void Cancel();
  double GetReceivedBytes();
  double GetTotalBytes();
  std::string GetMimeType();
  bool HasUserGesture();
  std::string GetFileName();
  std::string GetContentDisposition();
  std::string GetUrl();
  std::vector<std::string> GetUrlChain();
  std::string GetState();
  bool IsDone();
  void SetSavePath(const base::FilePath& path);
  std::u16string GetSavePathMember();
  std::string GetLastModifiedTime();
  std::string GetEntityTag();
  double GetStartTime();

 private:
  ItemObject(v8::Isolate* isolate, runtime_base::Item* item);

  // runtime_base::ItemObserver:
  void OnItemUpdated(runtime_base::Item* item) override;
  void OnItemDestroyed(runtime_base::Item* item) override;

  std::u16string save_path_;
  runtime_base::Item* item_;
  base::WeakLinkIssuerFor<ItemObject> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_PARTITION_ITEM_OBJECT_H_
