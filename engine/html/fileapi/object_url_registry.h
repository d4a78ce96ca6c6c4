// ObjectUrlRegistry: the object URLs that scripts made in one execution context, so that they can
// be revoked one by one, all at once for one object (by its unique id), and dropped when the
// context is destroyed. BlobUrlTable is the interface of the table that resolves the URLs of one
// kind of object (blobs: the process's BlobUrlRegistry); the registry keeps each table told.
//
//   ObjectUrlRegistry* registry = ObjectUrlRegistry::From(context);     // made on first use
//   RefString url = registry->Register(context, blob, Latin1Text(blob->id()));
//   registry->RevokeUrl(url);                 // the blob's table forgets the URL
//   registry->RevokeUniqueId(id);             // every URL made for that object, in every table
//
// Once the context is destroyed the registry unregisters every URL it recorded and from then on
// only mints URLs (they resolve to nothing). Lives on the collected heap; the context's thread.

#ifndef ENGINE_HTML_FILEAPI_OBJECT_URL_REGISTRY_H_
#define ENGINE_HTML_FILEAPI_OBJECT_URL_REGISTRY_H_

#include <string>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"

namespace engine {

class ObjectUrlRegistrable;

// The URL-to-object table of one kind of object. Its operations may be called from the thread
// of any context; an implementation guards itself.
class BlobUrlTable {
 public:
  virtual void RegisterUrl(const std::string& origin, const std::string& url,
                           ObjectUrlRegistrable* object) = 0;
  virtual void UnregisterUrl(const std::string& url) = 0;

 protected:
  ~BlobUrlTable() = default;
};

// An object that may get object URLs: it names the table its URLs resolve in.
class ObjectUrlRegistrable {
 public:
  virtual BlobUrlTable* UrlTable() const = 0;

 protected:
  ~ObjectUrlRegistrable() = default;
};

class ObjectUrlRegistry final : public ContextAttachment, public LifecycleObserver {
  KILN_GC_MIXIN(ObjectUrlRegistry)

 public:
  // The registry of `context`, made (empty, observing the context) on first use.
  static ObjectUrlRegistry* From(ExecutionContext* context);
  // Null when the context never made one.
  static ObjectUrlRegistry* FromIfExists(const ExecutionContext* context);

  explicit ObjectUrlRegistry(ExecutionContext* context);
  ~ObjectUrlRegistry() override;

  // A new URL of the context's origin for `object`, recorded under `unique_id` and registered in
  // the object's table; after the context's destruction the URL is returned but not recorded.
  RefString Register(ExecutionContext* context, ObjectUrlRegistrable* object,
                     const RefString& unique_id);
  // Unregisters `url` (a URL text this registry recorded); any other text changes nothing.
  void RevokeUrl(const RefString& url);
  // Unregisters every URL recorded for `unique_id`, in every table; the others stay.
  void RevokeUniqueId(const RefString& unique_id);

  void OnContextDestroyed() override;

  bool stopped() const { return stopped_; }
  // How many URLs are recorded (all tables).
  uint32_t UrlCount() const;
  void Trace(GcTracer*) const {}

 private:
  // URL text -> the unique id of the object it was made for.
  using UrlMap = StringPairTable;
  using TableMap = OpenHashTable<PointerKeyTraits<BlobUrlTable>, UrlMap>;

  TableMap map_;
  bool stopped_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_FILEAPI_OBJECT_URL_REGISTRY_H_
