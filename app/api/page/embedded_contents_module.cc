#include "app/api/page/embedded_contents_module.h"

#include <memory>

#include "app/api/binding/builtin_modules.h"
#include "app/api/page/session_zoom.h"
#include "app/host/application_object.h"
#include "base/values/value.h"

namespace app {

namespace {

const BuiltinModuleRecord kEmbeddedContentsModule = {kEmbeddedContentsModuleName,
                                                     &InstallEmbeddedContentsModule};

const char kRegistryGuardKey = 0;

// Kept with each contents the module registers: when the contents go (and their attachments with
// them), every id naming them leaves the registry, which never holds a contents that is gone.
class RegistryGuard final : public runtime_base::PageAttachment {
 public:
  RegistryGuard(EmbeddedContentsRegistry* registry, const runtime_base::PageContents* contents)
      : registry_(registry->GetWeakLink()), contents_(contents) {}
  ~RegistryGuard() override {
    if (registry_) registry_->RemoveContents(contents_);
  }
  bool Guards(const EmbeddedContentsRegistry* registry) const {
    return registry_.get() == registry;
  }

 private:
  base::WeakLink<EmbeddedContentsRegistry> registry_;
  const runtime_base::PageContents* contents_;
};

void GuardContents(EmbeddedContentsRegistry* registry, runtime_base::HostedPageContents* contents) {
  auto* guard = static_cast<RegistryGuard*>(contents->GetAttachment(&kRegistryGuardKey));
  if (guard != nullptr && guard->Guards(registry)) return;
  contents->SetAttachment(&kRegistryGuardKey, std::make_unique<RegistryGuard>(registry, contents));
}

}  // namespace

void RegisterEmbeddedContentsModule() { RegisterBuiltinModule(&kEmbeddedContentsModule); }

void InstallEmbeddedContentsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                   v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, kAddGuestExport, &AddEmbeddedContents);
  SetModuleFunction(context, exports, kRemoveGuestExport, &RemoveEmbeddedContents);
}

EmbeddedContentsRegistry* ChainedVirtualLookup(const PageContentsArgument& embedder) {
  if (embedder.view == nullptr || embedder.view->host() == nullptr) return nullptr;
  ApplicationObject* application = ApplicationObject::Current();
  return application == nullptr ? nullptr : application->embedded_contents();
}

void AddEmbeddedContents(int32_t guest_id, int32_t embedder_local_id,
                         const PageContentsArgument& embedder, const PageContentsArgument& guest,
                         const base::ValueDictionary& options) {
  if (EmbeddedContentsRegistry* registry = ChainedVirtualLookup(embedder)) {
    registry->Add(guest_id, embedder_local_id, embedder.contents, guest.contents);
    GuardContents(registry, embedder.contents);
    GuardContents(registry, guest.contents);
  }
  ApplyGuestOptions(options, EnsurePageZoomRecord(guest.contents, nullptr),
                    FindPagePreferenceRecord(guest.contents));
  // A guest view with a sizer is now shown in its embedder.
  if (guest.view != nullptr)
    guest.view->AttachToEmbedder(embedder.view, /*size_from_embedder=*/false);
}

void RemoveEmbeddedContents(const PageContentsArgument& embedder, int32_t guest_id) {
  if (EmbeddedContentsRegistry* registry = ChainedVirtualLookup(embedder)) {
    registry->Remove(guest_id);
  }
}

void ApplyGuestOptions(const base::ValueDictionary& options, PageZoomRecord* zoom,
                       PagePreferenceRecord* preferences) {
  const base::Value* factor = nullptr;
  double number = 0;
  if (zoom != nullptr && options.LookupPath(kZoomFactorOption, &factor) &&
      factor->AsDouble(&number)) {
    zoom->set_default_factor(number);
  }
  if (preferences != nullptr) preferences->mutable_options()->DeepMerge(options);
}

}  // namespace app
