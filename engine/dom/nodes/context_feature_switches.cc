#include "engine/dom/nodes/context_feature_switches.h"

#include "base/check/check.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

void ContextFeatureCache::Revalidate(Document& document) {
  RefString domain;
  MakeRefStringFromUtf8(&domain, document.domain().data(), document.domain().size());
  if (!domain_.IsNull() && domain_ == domain) return;
  domain_ = domain;
  entries_[0] = Entry();
  entries_[1] = Entry();
}

ContextFeatureSwitches* ContextFeatureSwitches::Default() {
  // Note: the client is a static object, not owned memory: collected memory is not scanned for
  // leaks, so memory only it references would read as lost.
  static EmptyContextFeatureClient client;
  static GcRootHandle<ContextFeatureSwitches>* root = new GcRootHandle<ContextFeatureSwitches>(
      new (GcAllocate<ContextFeatureSwitches>()) ContextFeatureSwitches(&client));
  return root->Get();
}

bool ContextFeatureSwitches::IsEnabled(Document& document, int32_t type, bool default_value) {
  KILN_CHECK(type == 0 || type == 1, "an unknown context feature type");
  ContextFeatureCache::Entry& entry = document.EnsureContextFeatureCache()->entry(type);
  if (entry.state != ContextFeatureCache::kStale && entry.default_value == default_value) {
    return entry.state == ContextFeatureCache::kEnabled;
  }
  bool answer = default_value;
  // Note: the frame client decides type 1 when it has settings; the switches' own client is not
  // asked.
  if (type == 1 && document.frame() != nullptr) {
    int32_t setting =
        DomServices::Current().frame->FrameFeatureSetting(document.frame(), default_value);
    if (setting >= 0) answer = setting != 0;
  }
  entry.default_value = default_value;
  entry.state = answer ? ContextFeatureCache::kEnabled : ContextFeatureCache::kDisabled;
  return answer;
}

void ContextFeatureSwitches::OnUrlChanged(Document& document) {
  document.EnsureContextFeatureCache()->Revalidate(document);
}

}  // namespace engine
