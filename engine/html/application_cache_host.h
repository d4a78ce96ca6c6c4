// ApplicationCacheHost: the document loader's side of the offline application cache. When the
// parser inserts a document's root element, the root asks its loader's host to pick the cache for
// the document: the one its manifest names, or (when the host has an implementation) the one the
// document was loaded from. The host itself only forwards to its implementation; the loader that
// owns the host owns the implementation and outlives both calls.
//
//   ApplicationCacheHost host(&implementation);
//   host.SelectCacheWithManifest("https://a.example/app.manifest");
//
// Main thread only.

#ifndef ENGINE_HTML_DOCUMENTS_APPLICATION_CACHE_HOST_H_
#define ENGINE_HTML_DOCUMENTS_APPLICATION_CACHE_HOST_H_

#include <string>

namespace engine {

class ApplicationCacheHost {
 public:
  // What picks and loads the caches: supplied by the loader.
  class Implementation {
   public:
    virtual ~Implementation() = default;
    virtual void SelectCacheWithoutManifest() = 0;
    virtual void SelectCacheWithManifest(const std::string& manifest_url) = 0;
  };

  ApplicationCacheHost() = default;
  explicit ApplicationCacheHost(Implementation* implementation) : implementation_(implementation) {}
  ApplicationCacheHost(const ApplicationCacheHost&) = delete;
  ApplicationCacheHost& operator=(const ApplicationCacheHost&) = delete;

  bool has_implementation() const { return implementation_ != nullptr; }
  void set_implementation(Implementation* implementation) { implementation_ = implementation; }

  // Without an implementation both are no-ops.
  void SelectCacheWithoutManifest();
  void SelectCacheWithManifest(const std::string& manifest_url);

 private:
  Implementation* implementation_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_HTML_DOCUMENTS_APPLICATION_CACHE_HOST_H_
