#include "engine/html/elements/link_resource.h"

#include "engine/html/elements/link_element.h"
#include "engine/html/elements/link_import_resource.h"
#include "engine/html/elements/link_style_resource.h"

namespace engine {
namespace {

// The stand-in resources: processing loads nothing, so no outcome is ever reported.
class InertNotifyResource final : public LinkResource {
 public:
  using LinkResource::LinkResource;
  LinkResourceKind Kind() const override { return LinkResourceKind::kOther; }
  void Process() override {}
  bool HasLoaded() const override { return false; }
};

class DefaultLinkResourceFactory final : public LinkResourceFactory {
 public:
  LinkStyleSheetResource* CreateStyleSheetResource(LinkElement& owner) override {
    return LinkStyleResource::Create(owner);
  }
  LinkImportResource* CreateImportResource(LinkElement& owner) override {
    return ImportLinkResource::Create(owner);
  }
  LinkResource* CreateNotifyResource(LinkElement& owner) override {
    return MakeGarbageCollected<InertNotifyResource>(&owner);
  }
};

LinkResourceFactory* g_factory = nullptr;

}  // namespace

void LinkResource::Trace(GcTracer* tracer) const { tracer->TraceMember(owner_); }

LinkResourceFactory& GetLinkResourceFactory() {
  static DefaultLinkResourceFactory* const inert = new DefaultLinkResourceFactory();
  return g_factory != nullptr ? *g_factory : *inert;
}

void SetLinkResourceFactory(LinkResourceFactory* factory) { g_factory = factory; }

}  // namespace engine
