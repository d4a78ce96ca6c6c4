/*
 * Implements script's document.domain and the document's tables of named elements. The accessor
 * callbacks find the native Document behind the script object, and the setter passes its text to
 * SetDomain. That normalizes the text, checks it against the origin's current domain, and only
 * then changes the origin and notifies the observer. Named elements are kept in two maps that are
 * traced, cleaned and searched together.
 */
#include "engine/dom/document.h"

#include <algorithm>
#include <utility>

#include "engine/bindings/interface_template.h"
#include "engine/bindings/script_string_cache.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/url_host.h"

namespace engine {
namespace {

// One observer serves all documents; setting another replaces it, and null turns notification off.
DocumentOriginObserver g_origin_observer = nullptr;

// Returns null unless the holder wraps a Document. The type record is compared by address because
// the static_cast below checks nothing itself.
Document* DocumentOfHolder(v8::Local<v8::Object> holder) {
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &Document::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<Document*>(native);
}

void DomainGetter(v8::Local<v8::Name>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  Document* document = DocumentOfHolder(info.Holder());
  // No return value is set here, so script reads undefined.
  if (document == nullptr) return;
  info.GetReturnValue().Set(EngineStringFromText(info.GetIsolate(), document->domain().c_str()));
}

void DomainSetter(v8::Local<v8::Name>, v8::Local<v8::Value> value,
                  const v8::PropertyCallbackInfo<void>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  Document* document = DocumentOfHolder(info.Holder());
  if (document == nullptr) return;
  BindingErrorState errors(isolate, kSetterContext, "Document", "domain");
  v8::Local<v8::String> text;
  // Conversion can run script and throw. An empty result means an exception is already pending, so
  // the setter just returns and lets it propagate.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return;
  v8::String::Utf8Value domain(isolate, text);
  // Passing the length keeps text with an embedded NUL whole instead of cutting it at that
  // character.
  document->SetDomain(std::string(*domain, domain.length()), &errors);
}

void InstallDocument(v8::Isolate* isolate, const ScriptWorld&, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "Document", {}, 2);
  t->InstanceTemplate()->SetAccessor(MemberName(isolate, "domain"), &DomainGetter, &DomainSetter);
}

// The host form of script's domain text, or empty when it is none.
std::string CanonicalDomain(const std::string& text) {
  // Text that would end the host part of a URL, or carry a port or user, is no host.
  if (text.empty() || text.find_first_of(":/?#@\\[] \t\r\n") != std::string::npos) return {};
  // Lets the URL parser do the normalizing, so "Example.TEST" becomes "example.test". The path and
  // port checks below refuse text that ended up outside the host.
  runtime_base::ParsedUrl url("https://" + text + "/");
  if (!url.is_valid() || url.path() != "/" || !url.port().empty()) return {};
  return url.host();
}

v8::Local<v8::FunctionTemplate> DocumentTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &Document::kWrapperTypeRecord,
                                       &InstallDocument);
}

// Removes one entry per call, so an element added twice under a name needs two removals. A name
// whose last entry goes is dropped from the map.
void Erase(std::map<std::string, std::vector<Document::NamedItem>>& table, const std::string& name,
           WrappableObject* element) {
  auto found = table.find(name);
  if (found == table.end()) return;
  std::vector<Document::NamedItem>& items = found->second;
  auto item = std::find_if(items.begin(), items.end(), [element](const Document::NamedItem& it) {
    return it.element == element;
  });
  if (item != items.end()) items.erase(item);
  if (items.empty()) table.erase(found);
}

}  // namespace

const WrapperTypeRecord Document::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,  &DocumentTemplate, nullptr, nullptr, nullptr, "Document",
    kWrapperClassIdNode << 1};

Document::Document(std::string url, base::RefPtr<runtime_base::SecurityOrigin> origin)
    : url_(std::move(url)), origin_(std::move(origin)) {}

// Both tables report their elements to the collector, so an entry keeps its element alive while
// the document lives.
void Document::Trace(GcTracer* tracer) const {
  for (const auto* table : {&named_items_, &extra_named_items_}) {
    for (const auto& [name, items] : *table) {
      for (const NamedItem& item : items) tracer->TraceMember(item.element);
    }
  }
}

// Lets script relax the origin's domain to itself or a parent domain. Each refusal raises a
// security error and leaves the origin unchanged.
void Document::SetDomain(const std::string& domain, BindingErrorState* errors) {
  // Counted before the checks, so refused assignments count as well.
  if (frame_ != nullptr) CountFeatureUse(kDocumentSetDomainFeature);
  if (origin_->IsUnique()) {
    errors->ThrowSecurityError("Assignment is forbidden for an opaque origin.",
                               "Assignment is forbidden for an opaque origin.");
    return;
  }
  std::string canonical = CanonicalDomain(domain);
  if (canonical.empty()) {
    std::string message = "'" + domain + "' is not a valid domain.";
    errors->ThrowSecurityError(message.c_str(), message.c_str());
    return;
  }
  // The current domain (the host until script set one) is what may be relaxed further.
  const std::string& host = origin_->domain();
  // With host "a.example.test" (14 characters), "example.test" (12) matches from index 2 and index
  // 1 is a dot, so it passes. "ample.test" also matches the end, but the character before it is
  // 'x', so it fails. The size test comes first to keep the subtractions from wrapping.
  bool suffix = !runtime_base::IsIpAddressHost(host) && host.size() > canonical.size() &&
                host.compare(host.size() - canonical.size(), canonical.size(), canonical) == 0 &&
                host[host.size() - canonical.size() - 1] == '.';
  if (canonical != host && !suffix) {
    std::string message = "'" + canonical + "' is not a suffix of '" + host + "'.";
    errors->ThrowSecurityError(message.c_str(), message.c_str());
    return;
  }
  // Refuses a single label such as "test" under "a.example.test", though it is a proper suffix. A
  // host that is itself one label may still be assigned to itself.
  if (canonical != host && canonical.find('.') == std::string::npos) {
    std::string message = "'" + canonical + "' is a top-level domain.";
    errors->ThrowSecurityError(message.c_str(), message.c_str());
    return;
  }
  // Without a frame the checks above still raise their errors, but an accepted value has no
  // effect.
  if (frame_ == nullptr) return;
  // Also reached when the value equals the current domain, so such an assignment still goes to the
  // origin and the observer. The observer runs last and finds the origin already updated.
  origin_->SetDomainFromDom(std::move(canonical));
  if (g_origin_observer != nullptr) g_origin_observer(this);
}

bool Document::CanExecuteScripts(int32_t) const { return scripts_enabled_; }

void Document::AddNamedItem(const std::string& name, WrappableObject* element,
                            LocalFrame* content_frame) {
  named_items_[name].push_back({element, content_frame});
}

void Document::AddExtraNamedItem(const std::string& name, WrappableObject* element) {
  extra_named_items_[name].push_back({element, nullptr});
}

void Document::RemoveNamedItem(const std::string& name, WrappableObject* element) {
  Erase(named_items_, name, element);
  Erase(extra_named_items_, name, element);
}

// Returns a copy, with entries of the main table before the extra ones. An element present in both
// tables appears twice, and an unknown name gives an empty vector.
std::vector<Document::NamedItem> Document::NamedItemsOf(const std::string& name) const {
  std::vector<NamedItem> items;
  for (const auto* table : {&named_items_, &extra_named_items_}) {
    auto found = table->find(name);
    if (found != table->end())
      items.insert(items.end(), found->second.begin(), found->second.end());
  }
  return items;
}

void SetDocumentOriginObserver(DocumentOriginObserver observer) { g_origin_observer = observer; }

}  // namespace engine
