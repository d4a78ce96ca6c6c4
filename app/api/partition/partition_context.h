// PartitionContext: the script object of one partition (class Session): a named set of browsing
// state held by a session (app/api/session/session_context.h), and the "partition" module whose
// fromPartition finds or makes it.
//
//   const { fromPartition } = process._linkedBinding('partition');
//   const main = fromPartition('persist:main');     // on disk under Partitions/main
//   const scratch = fromPartition('scratch');       // in memory only
//   main.cookies.get({}, (error, list) => ...);
//   main === fromPartition('persist:main');         // true: one object per partition
//
// Names: the empty name and "persist:" alone are the default partition (persistent, named "");
// "persist:" and a rest are the persistent partition of the rest; every other name is an
// in-memory partition of the whole name. fromPartition throws kNotReadyMessage until the
// application has launched, and an options argument that is not an object counts as none.
//
// The object holds one use of its session for its whole life and keeps its wrapper strongly, so
// it is never collected: it goes when the application host deletes its objects at shutdown (or
// with the process). Its accessors cookies, protocol and webRequest make their objects on first
// read and answer the same object afterwards. Constructing the exported class directly gives a
// shell without a native object: its members throw the holder error. Main thread only.

#ifndef APP_API_PARTITION_PARTITION_CONTEXT_H_
#define APP_API_PARTITION_PARTITION_CONTEXT_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>

#include <v8-context.h>
#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-persistent-handle.h>
#include <v8-template.h>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/registered_script_object.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_function_holder.h"
#include "app/api/session/session_context.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

class PartitionContext final : public RegisteredScriptObject<PartitionContext>,
                               private runtime_base::ItemManager::Observer {
 public:
  static const ScriptClassTag kScriptClass;
  static constexpr char kClassName[] = "Session";
  static constexpr char kModuleName[] = "partition";
  static constexpr char kFromNameExport[] = "fromPartition";
  static constexpr char kPersistentPrefix[] = "persist:";
  static constexpr char kCookiesName[] = "cookies";
  static constexpr char kProtocolName[] = "protocol";
  static constexpr char kRequestHooksName[] = "webRequest";
  // Emitted with (event, item object, page view or null) for each new item of the partition;
  // a listener that sets the event's handled flag cancels the item and removes it.
  static constexpr char kItemCreatedEvent[] = "item-starting";
  static constexpr char kNotReadyMessage[] = "Cannot use partitions before the app is ready.";

  // The session a partition name asks for.
  static void ChooseBackend(const std::string& name, std::string* backend_name, bool* in_memory);

  // The object of the partition `name`, made (with its session) when there is none; {} when the
  // engine could not make the wrapper.
  static std::pair<v8::Local<v8::Object>, PartitionContext*> GetPartitionContext(
      v8::Isolate* isolate, const std::string& name, const base::ValueDictionary& options);
  // The object of an existing session, made when there is none.
  static std::pair<v8::Local<v8::Object>, PartitionContext*> WrapPartitionBackend(
      v8::Isolate* isolate, SessionContext* backend);

  // The script function fromPartition(name, options).
  static v8::Local<v8::Value> FromName(const std::string& name, ArgumentCursor* cursor);

  static v8::Local<v8::FunctionTemplate> GetTemplate(v8::Isolate* isolate);

  // The module: registered once at start-up; its initializer fills the exports.
  static void RegisterModule();
  static void InitModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                         v8::Local<v8::Context> context);

  ~PartitionContext() override;

  SessionContext* backend() const { return backend_.get(); }
  // A random version-4 identifier naming this object towards its session.
  const std::string& client_id() const { return client_id_; }

  // Members served on the network thread (partition_context_members.cc): each converts its
  // arguments, posts its work there, and answers through the given function on this thread.
  static constexpr char kLookupForUrlName[] = "lookupForUrl";
  static constexpr char kReadStoreStatisticName[] = "getStoreSize";
  static constexpr char kRemoveAllStoreEntriesName[] = "clearStore";
  static constexpr char kSetLookupConfigName[] = "setProxy";
  static constexpr char kSetVerifyHandlerName[] = "setCertificateVerifyCheck";
  static constexpr char kClearContextCacheName[] = "clearRequestHostsCache";
  static constexpr char kRemoveCredentialsName[] = "clearLoginData";
  static constexpr char kSetAuthSettingsTextName[] = "setIntegratedLoginServerFilter";
  static constexpr char kSetClientTextName[] = "setUserAgent";
  static constexpr char kReadBlobBytesName[] = "getBlobData";
  static constexpr char kVerifyHandlerMessage[] = "The handler must be a function or null";
  static constexpr char kRemovalOptionsMessage[] = "The options must be an object";
  static constexpr char kDefaultLanguages[] = "en-US";
  static void InstallRequestThreadMembers(v8::Isolate* isolate,
                                          v8::Local<v8::ObjectTemplate> prototype);

  void ResolveUrl(runtime_base::ParsedUrl url, const base::RefPtr<ScriptFunctionHolder>& callback);
  void ReadStoreStatistic(const base::RefPtr<ScriptFunctionHolder>& callback);
  void RemoveAllStoreEntries(const base::RefPtr<ScriptFunctionHolder>& callback);
  void SetLookupConfig(ArgumentCursor* cursor);
  void SetCertificateVerifyHandler(ArgumentCursor* cursor);
  void ClearContextCache(ArgumentCursor* cursor);
  void RemoveCredentials(ArgumentCursor* cursor);
  void SetAuthSettingsText(const std::string& text);
  void SetClientText(const std::string& text, ArgumentCursor* cursor);
  void ReadBlobBytes(const std::string& id, v8::Local<v8::Value> callback);

  // Members served here on the main thread (partition_context_storage_members.cc): they call the
  // session directly; where work goes on elsewhere (clearing, flushing, the conditions) the
  // session's own services take it there and answer here.
  static constexpr char kClearDataName[] = "eraseStoredData";
  static constexpr char kFlushStorageName[] = "flushStoredData";
  static constexpr char kSetPathPreferenceName[] = "setItemsFolder";
  static constexpr char kEnableConditionsName[] = "emulateConditions";
  static constexpr char kDisableConditionsName[] = "stopEmulatingConditions";
  static constexpr char kSetPermissionHandlerName[] = "setPermissionHandler";
  static constexpr char kGetClientTextName[] = "getUserAgent";
  static constexpr char kCreateRestoredItemName[] = "restoreItem";
  static constexpr char kItemFieldsMessage[] = "Restored items need a path, URLs and a length.";
  static constexpr char kItemOffsetMessage[] = "The offset must be smaller than the length.";
  static void InstallMainThreadMembers(v8::Isolate* isolate,
                                       v8::Local<v8::ObjectTemplate> prototype);
  // Finds the script object of the page view whose page runs in the page process
  // `child_process_id` (empty: none). The page layer installs it at start-up; without one the
  // permission handler is told of no page view.
  using PageViewObjectFinder = v8::Local<v8::Object> (*)(v8::Isolate* isolate,
                                                         int32_t child_process_id);
  static void SetPageViewObjectFinder(PageViewObjectFinder finder);

  void ClearData(ArgumentCursor* cursor);
  void FlushStorage();
  void SetPathPreference(const base::FilePath& path);
  void EnableConditions(const ScriptDictionary& options);
  void DisableConditions();
  void SetPermissionRequestHandler(ArgumentCursor* cursor);
  std::string GetClientText();
  void CreateRestoredItem(const ScriptDictionary& options);

  // The accessors.
  v8::Local<v8::Value> DataAccessObject(v8::Isolate* isolate);
  v8::Local<v8::Value> ServiceObject(v8::Isolate* isolate);
  v8::Local<v8::Value> RequestHooks(v8::Isolate* isolate);

 private:
  explicit PartitionContext(SessionContext* backend);

  // runtime_base::ItemManager::Observer:
  void OnItemCreated(runtime_base::ItemManager* manager, runtime_base::Item* item) override;

  // Answers the cached object, making it with `make` when the cache is empty.
  template <typename Make>
  v8::Local<v8::Value> CachedObject(v8::Isolate* isolate, v8::Global<v8::Object>* cache, Make make);

  // The certificate-verify handler, kept here on the main thread; the network thread's hook
  // reaches it only through a weak link, so the handler is never released off this thread.
  struct VerifyHandlerBox;

  BrowsingContextUse<SessionContext> backend_;
  std::shared_ptr<VerifyHandlerBox> verify_handler_;
  std::string client_id_;
  v8::Global<v8::Object> data_access_;
  v8::Global<v8::Object> service_;
  v8::Global<v8::Object> request_hooks_;
};

// A random identifier in the 8-4-4-4-12 hexadecimal form of version 4.
std::string GenerateRandomGuid();

}  // namespace app

#endif  // APP_API_PARTITION_PARTITION_CONTEXT_H_
