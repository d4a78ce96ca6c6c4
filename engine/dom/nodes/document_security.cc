// The security context of a document: its origin and sandbox flags set up at construction, the
// secure-context and script tests, document.cookie and name-resolution prefetching.

#include <string>
#include <utility>

#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {

namespace {

RefString Utf8ToRefString(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

}  // namespace

void Document::InitSecurityContext(const DocumentInit& init) {
  // Without a frame (a document made by script or by the frame layer before it shows it): the
  // origin given, else a unique one, and no cookies.
  if (init.frame == nullptr) {
    // (A null origin makes a unique one.)
    security_state_.SetOriginAndPolicySelf(OriginRef::Adopt(OriginRecord::ForOrigin(init.origin)));
    cookie_url_ = runtime_base::ParsedUrl();
    return;
  }
  EnforceSandboxFlags(init.sandbox_flags);
  insecure_request_policy_ = init.insecure_request_policy;
  for (uint32_t hash : init.insecure_navigations_to_upgrade) AddInsecureNavigationToUpgrade(hash);

  runtime_base::ParsedUrl document_url(url_);
  Document* owner = init.owner_document;
  if (IsSandboxed(kSandboxOrigin)) {
    cookie_url_ = document_url;
    security_state_.SetOrigin(OriginRef::Adopt(OriginRecord::CreateOpaque()));
    // A sandboxed frame keeps what its owner's origin was trusted with.
    runtime_base::SecurityOrigin* own = security_state_.security_origin().get();
    if (owner != nullptr && owner->origin().IsPotentiallyTrustworthy())
      own->MarkUniqueAsPotentiallyTrustworthy();
    if (owner != nullptr && owner->origin().can_load_local_resources())
      own->GrantLoadLocalResources();
  } else if (owner != nullptr) {
    // An inheriting document shares the owner's very origin record: a later domain change of
    // either is seen by both.
    cookie_url_ = owner->cookie_url_;
    security_state_.SetOrigin(owner->security_state_.origin_ref());
  } else {
    cookie_url_ = document_url;
    security_state_.SetOrigin(OriginRef::Adopt(OriginRecord::ForOrigin(
        init.origin ? init.origin : runtime_base::SecurityOrigin::ForUrl(document_url))));
  }

  // A document of an import tree enforces its master's policies.
  if (imports_master_ != nullptr) {
    security_state_.CopyPolicy(imports_master_->policy());
  } else {
    InitContentSecurityPolicy(nullptr);
  }

  if (init.hosted_in_reserved_ip_range) {
    address_space_ = origin().IsLocalhost() ? kAddressSpaceLocal : kAddressSpacePrivate;
  } else {
    address_space_ = document_url.SchemeIs("file") ? kAddressSpaceLocal : kAddressSpacePublic;
  }

  if (init.parent_document != nullptr && init.treat_as_srcdoc) {
    is_srcdoc_document_ = true;
    base_url_override_ = init.parent_document->base_url_;
    UpdateBaseUrl();
  }

  if (origin().IsUnique() && document_url.is_valid() &&
      runtime_base::SecurityOrigin::ForUrl(document_url)->IsPotentiallyTrustworthy()) {
    security_state_.security_origin()->MarkUniqueAsPotentiallyTrustworthy();
  }
}

void Document::InitContentSecurityPolicy(const DocumentPolicies* policy) {
  if (policy != nullptr) {
    security_state_.CopyPolicy(*policy);
  } else {
    security_state_.ResetPolicy();
  }
  DocumentPolicies& own = this->policy();
  Document* parent = ParentDocument();
  if (parent == nullptr || parent == this) return;
  runtime_base::ParsedUrl url(url_);
  bool local = url_.empty() || url.SchemeIs("about") || url.SchemeIs("data") ||
               url.SchemeIs("blob") || url.SchemeIs("filesystem");
  if (!local) return;
  // Content of a local scheme is the parent's doing: its policies hold for it too.
  for (const SecurityPolicy& inherited : parent->policy().policies())
    own.policies().push_back(inherited);
  // Note: the delivered policies are shared with the parent, so their reports go to the parent's
  // console.
  if (own.delivered() == nullptr) own.set_delivered(parent->policy().delivered());
}

void Document::EnforceSandboxFlags(uint32_t mask) {
  // The opaque origin sandboxing may give keeps the trust of the tuple origin it replaces (it is
  // marked before the replacement is announced).
  const runtime_base::SecurityOrigin* before = security_state_.security_origin().get();
  keep_trust_when_sandboxed_ =
      before != nullptr && !before->IsUnique() && before->IsPotentiallyTrustworthy();
  security_state_.AddSandboxFlags(mask);
  keep_trust_when_sandboxed_ = false;
}

void Document::DidReplaceOriginBySandbox() {
  if (keep_trust_when_sandboxed_)
    security_state_.security_origin()->MarkUniqueAsPotentiallyTrustworthy();
  DidUpdateSecurityOrigin();
}

DocumentSecurityState::DocumentSecurityState(Document* document) : document_(document) {
  ResetPolicy();
}

void DocumentSecurityState::DidReplaceOriginBySandbox() { document_->DidReplaceOriginBySandbox(); }

void Document::SetSecurityOrigin(base::RefPtr<runtime_base::SecurityOrigin> origin) {
  security_state_.SetOriginAndPolicySelf(
      OriginRef::Adopt(OriginRecord::ForOrigin(std::move(origin))));
  DidUpdateSecurityOrigin();
}

void Document::AddInsecureNavigationToUpgrade(uint32_t host_hash) {
  // 0 and -1 are the empty and deleted keys of the set's table.
  if (host_hash == 0 || host_hash == 0xFFFFFFFFu) return;
  if (ShouldUpgradeInsecureNavigationTo(host_hash)) return;
  insecure_navigations_to_upgrade_.push_back(host_hash);
}

bool Document::ShouldUpgradeInsecureNavigationTo(uint32_t host_hash) const {
  for (uint32_t hash : insecure_navigations_to_upgrade_) {
    if (hash == host_hash) return true;
  }
  return false;
}

bool Document::CanAccessOriginOf(const runtime_base::ParsedUrl& url) const {
  base::RefPtr<runtime_base::SecurityOrigin> target = runtime_base::SecurityOrigin::ForUrl(url);
  return origin().CanAccess(*target);
}

bool Document::ComputeSecureContext(int32_t kind) const {
  if (!origin().IsPotentiallyTrustworthy()) return false;
  if (kind != 0 || frame_ == nullptr) return true;
  for (Document* ancestor = ParentDocument(); ancestor != nullptr;
       ancestor = ancestor->ParentDocument()) {
    if (!ancestor->origin().IsPotentiallyTrustworthy()) return false;
  }
  return true;
}

bool Document::IsSecureContext(int32_t kind) {
  bool secure = ComputeSecureContext(kind);
  CountFeatureUse(secure ? kSecureContextFeature : kInsecureContextFeature);
  if (sandbox_flags() != 0) {
    CountFeatureUse(secure ? kSecureContextSandboxedFeature : kInsecureContextSandboxedFeature);
  }
  return secure;
}

bool Document::IsSecureContextWithMessage(std::string* message, int32_t kind) {
  if (IsSecureContext(kind)) return true;
  *message =
      "Only secure origins are allowed (https, wss, the application's secure schemes and "
      "localhost).";
  return false;
}

bool Document::CanExecuteScripts(int32_t reason) const {
  if (IsSandboxed(kSandboxScripts)) {
    if (reason == kAboutToExecuteScript) {
      ConsoleMessage message;
      message.source = kConsoleSourceSecurity;
      message.level = kConsoleLevelError;
      message.text = "The script of " + url_ +
                     " was not run: the document is sandboxed without 'allow-scripts'.";
      const_cast<Document*>(this)->AddConsoleMessage(std::move(message));
    }
    return false;
  }
  if (!scripts_enabled_) return false;
  // A document in a frame runs script only while the settings of the frame's page allow it.
  return frame_ == nullptr ||
         (DomServices::Current().frame->PageSettingsFlags(frame_) & kPageSettingScriptsOff) == 0;
}

bool Document::AllowInlineEventHandler(Node* node, const std::string& context_url,
                                       int32_t context_line) {
  // The frame's own engine is asked: the thread's current engine may be another one's.
  bool bypass =
      frame_ != nullptr && DomServices::Current().frame->RunningScriptHasOwnPolicy(frame_);
  if (!bypass && !policy().AllowsInlineScript(context_url, context_line)) return false;
  InProcessFrame* executing = frame_;
  if (executing == nullptr && imports_master_ != nullptr) executing = imports_master_->frame_;
  if (executing == nullptr) return false;
  Document* context = context_document_ != nullptr ? context_document_ : this;
  if (!context->CanExecuteScripts(1)) return false;
  Document* owner = node != nullptr ? node->document() : nullptr;
  if (owner != nullptr && owner != this &&
      !owner->AllowInlineEventHandler(node, context_url, context_line)) {
    return false;
  }
  return true;
}

namespace {

// The common refusals of cookie reads and writes: true when the document may use cookies.
bool MayUseCookies(const Document& document, BindingErrorState* errors) {
  if (document.origin().IsUnique()) {
    if (document.IsSandboxed(kSandboxOrigin)) {
      errors->ThrowSecurityError(
          "A sandboxed document has no cookies unless its sandbox allows the same origin.",
          "A sandboxed document has no cookies unless its sandbox allows the same origin.");
    } else if (runtime_base::ParsedUrl(document.url()).SchemeIs("data")) {
      errors->ThrowSecurityError("A document from a data: URL has no cookies.",
                                 "A document from a data: URL has no cookies.");
    } else {
      errors->ThrowSecurityError("A document of an opaque origin has no cookies.",
                                 "A document of an opaque origin has no cookies.");
    }
    return false;
  }
  return !document.cookie_url().is_empty();
}

}  // namespace

// Cookies go through the frame showing the document; a document no frame shows has none.
RefString Document::Cookie(BindingErrorState* errors) const {
  if (!MayUseCookies(*this, errors)) return RefString();
  InProcessFrame* frame = this->frame();
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (frame == nullptr || frames.DocumentOfFrame(frame) != this) return Utf8ToRefString("");
  return Utf8ToRefString(frames.DocumentCookies(frame, *this));
}

void Document::SetCookie(const RefString& value, BindingErrorState* errors) {
  if (!MayUseCookies(*this, errors)) return;
  InProcessFrame* frame = this->frame();
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (frame == nullptr || frames.DocumentOfFrame(frame) != this) return;
  frames.SetDocumentCookie(frame, *this, RefStringToUtf8(value));
}

void Document::InitDnsPrefetch() {
  dns_prefetch_explicitly_disabled_ = false;
  dns_prefetch_enabled_ = origin_ref() != nullptr && origin().scheme() == "http";
  Document* parent = ParentDocument();
  if (parent != nullptr && !parent->dns_prefetch_enabled_) dns_prefetch_enabled_ = false;
}

void Document::ParseDnsPrefetchControl(const RefString& value) {
  std::string text = RefStringToUtf8(value);
  bool on = text.size() == 2 && (text[0] | 0x20) == 'o' && (text[1] | 0x20) == 'n';
  if (on && !dns_prefetch_explicitly_disabled_) {
    dns_prefetch_enabled_ = true;
    return;
  }
  dns_prefetch_enabled_ = false;
  dns_prefetch_explicitly_disabled_ = true;
}

}  // namespace engine
