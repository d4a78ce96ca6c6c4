// The frame-tree agent's frame and resource records, and a resource's content as text or Base64.
#include <stdint.h>

#include <memory>
#include <string>
#include <utility>

#include "base/text/base64.h"
#include "engine/dom/names/document_mime_types.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/examined_frames.h"
#include "engine/inspector/frame_tree_agent.h"
#include "engine/inspector/loader_id_registry.h"
#include "engine/inspector/markup_patcher.h"
#include "engine/inspector/node_editor.h"
#include "engine/inspector/script_debugger.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {
namespace {

constexpr const char* kResourceKindTexts[kFrameTreeResourceKindCount] = {
    "document", "style", "image",        "font",   "media",    "script", "text-track",
    "request",  "fetch", "event-stream", "socket", "manifest", "other"};

// The encoding of a text resource whose response named none: the one a page's document is
// decoded in by default, so that its source reads as the page shows it.
constexpr char kDefaultResourceEncoding[] = "UTF-8";
// The encodings of script and JSON resources, and of other text resources.
constexpr char kScriptResourceEncoding[] = "UTF-8";
constexpr char kTextResourceEncoding[] = "windows-1252";
constexpr char kPlainTextLabel[] = "text/plain";
constexpr char kXmlLabel[] = "application/xml";
// Decoded as markup, its label its own.
constexpr char kMarkupMimeType[] = "text/html";

bool IsTextKind(int32_t kind) {
  return kind == kResourceKindMainDocument || kind == kResourceKindStyleSheet ||
         kind == kResourceKindScript || kind == kResourceKindRaw ||
         kind == kResourceKindTransformSheet || kind == kResourceKindImportDocument;
}

// Well-formed UTF-16: every surrogate is one of a pair.
bool ConvertsStrictly(const RefString& text) {
  if (text.Is8Bit()) return true;
  const uint32_t length = text.Length();
  for (uint32_t i = 0; i < length; ++i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        ++i;
        continue;
      }
      return false;
    }
    if (c >= 0xDC00 && c <= 0xDFFF) return false;
  }
  return true;
}

RefString Base64Of(const std::string& bytes) {
  return MakeProtocolText(base::EncodeBase64(bytes.data(), bytes.size()).c_str());
}

std::unique_ptr<ByteStreamTextDecoder> MakeDecoderWithEncoding(const char* label,
                                                               const std::string& encoding) {
  runtime_base::TextEncoding found = runtime_base::FindTextEncoding(encoding);
  auto decoder = std::make_unique<ByteStreamTextDecoder>(
      label, found.IsValid() ? found : runtime_base::Utf8Encoding(), kDetectOnlyUtf8Mark,
      std::string());
  if (found.IsValid()) decoder->SetEncoding(found, kEncodingFromCaller);
  return decoder;
}

bool EqualsIgnoringAsciiCaseText(const RefString& text, const char* wanted) {
  std::string utf8 = RefStringToUtf8(text);
  std::string other(wanted);
  if (utf8.size() != other.size()) return false;
  for (size_t i = 0; i < utf8.size(); ++i) {
    char a = utf8[i] >= 'A' && utf8[i] <= 'Z' ? utf8[i] + 32 : utf8[i];
    if (a != other[i]) return false;
  }
  return true;
}

bool IsScriptMimeType(const RefString& type) {
  std::string lower = RefStringToUtf8(type);
  for (char& c : lower) c = c >= 'A' && c <= 'Z' ? c + 32 : c;
  return IsJavaScriptMimeType(lower);
}

// The decoder for a resource's bytes; null when its type is not text.
std::unique_ptr<ByteStreamTextDecoder> MakeResourceTextDecoder(const RefString& mime_type,
                                                               const RefString& encoding_name) {
  if (!encoding_name.IsEmpty()) {
    return MakeDecoderWithEncoding(kPlainTextLabel, RefStringToUtf8(encoding_name));
  }
  if (IsXmlMimeType(mime_type)) {
    return std::make_unique<ByteStreamTextDecoder>(kXmlLabel, runtime_base::Utf8Encoding(),
                                                   kDetectNoContentDetection, std::string());
  }
  if (EqualsIgnoringAsciiCaseText(mime_type, kMarkupMimeType)) {
    return MakeDecoderWithEncoding(kMarkupMimeType, kScriptResourceEncoding);
  }
  if (IsScriptMimeType(mime_type) || IsJsonMimeType(mime_type)) {
    return MakeDecoderWithEncoding(kPlainTextLabel, kScriptResourceEncoding);
  }
  if (IsTextMimeType(mime_type))
    return MakeDecoderWithEncoding(kPlainTextLabel, kTextResourceEncoding);
  return nullptr;
}

// A copied URL's text after the fragment is dropped.
RefString UrlText(const std::string& url) {
  size_t hash = url.find('#');
  return MakeProtocolTextFromUtf8(hash == std::string::npos ? url : url.substr(0, hash));
}

RefString TextOrEmpty(const RefString& text) { return text.IsNull() ? MakeProtocolText("") : text; }

}  // namespace

int32_t ResourceKindIndex(const InspectedResource& resource) {
  switch (resource.kind) {
    case kResourceKindMainDocument:
    case kResourceKindImportDocument:
      return 0;
    case kResourceKindStyleSheet:
    case kResourceKindTransformSheet:
      return 1;
    case kResourceKindImage:
      return 2;
    case kResourceKindFont:
      return 3;
    case kResourceKindMedia:
      return 4;
    case kResourceKindScript:
      return 5;
    case kResourceKindTextTrack:
      return 6;
    case kResourceKindManifest:
      return 11;
    default:
      return 12;
  }
}

RefString ResourceKindText(int32_t index) {
  if (index < 0 || index >= kFrameTreeResourceKindCount) index = kFrameTreeResourceKindCount - 1;
  return MakeProtocolText(kResourceKindTexts[index]);
}

void EncodeTextContent(const RefString& text, const std::string* bytes, RefString* out,
                       bool* base64) {
  if (!text.IsNull() && ConvertsStrictly(text)) {
    *out = text;
    *base64 = false;
  } else if (bytes != nullptr) {
    *out = Base64Of(*bytes);
    *base64 = true;
  } else if (!text.IsNull()) {
    *out = Base64Of(RefStringToUtf8(text));
    *base64 = true;
  } else {
    *out = MakeProtocolText("");
    *base64 = false;
  }
}

bool DecodeResourceBytes(const std::string* bytes, const RefString& mime_type,
                         const RefString& encoding_name, RefString* text, bool* base64) {
  if (bytes == nullptr) return false;
  RefString decoded;
  if (std::unique_ptr<ByteStreamTextDecoder> decoder =
          MakeResourceTextDecoder(mime_type, encoding_name)) {
    std::vector<RefString> pieces;
    decoder->DecodeInto(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), &pieces);
    decoder->FlushInto(&pieces);
    std::u16string units;
    for (const RefString& piece : pieces) {
      for (uint32_t i = 0; i < piece.Length(); ++i) units.push_back(piece[i]);
    }
    decoded = MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
  }
  // Without a decoder the encoding name is empty, which names no encoding: the text stays null.
  EncodeTextContent(decoded, bytes, text, base64);
  return true;
}

bool GetCachedResourceContent(const InspectedResource* resource, RefString* text, bool* base64) {
  if (resource == nullptr || resource->data_buffering_policy == kResourceDoNotBufferData) {
    return false;
  }
  const bool empty = resource->encoded_size == 0;
  const std::string* bytes = resource->bytes.get();
  if (!IsTextKind(resource->kind)) {
    static const std::string* const kNoBytes = new std::string();
    if (empty) bytes = kNoBytes;
    if (bytes == nullptr) return false;
    *text = Base64Of(*bytes);
    *base64 = true;
    return true;
  }
  if (empty) {
    *text = MakeProtocolText("");
    *base64 = false;
    return true;
  }
  if (resource->kind == kResourceKindStyleSheet) {
    EncodeTextContent(resource->decoded_text, bytes, text, base64);
    return true;
  }
  if (resource->kind == kResourceKindScript) {
    EncodeTextContent(bytes != nullptr ? resource->decoded_text : resource->script_source, bytes,
                      text, base64);
    return true;
  }
  RefString encoding = resource->text_encoding_name;
  if (encoding.IsEmpty() && resource->kind != kResourceKindRaw) {
    encoding = MakeProtocolText(kDefaultResourceEncoding);
  }
  return DecodeResourceBytes(bytes, resource->mime_type, encoding, text, base64);
}

// Records.

std::unique_ptr<FrameTreeFrameRecord> FrameTreeAgent::BuildFrameRecord(InProcessFrame* frame) {
  auto record = std::make_unique<FrameTreeFrameRecord>();
  Document* document = frame->document();
  record->id = ProtocolIdOfFrame(frame);
  record->loader_id = document != nullptr ? MakeProtocolIdentifier(static_cast<uint32_t>(
                                                LoaderIdRegistry::Instance().IdForLoader(document)))
                                          : MakeProtocolText("");
  record->url = document != nullptr ? UrlText(document->url()) : MakeProtocolText("");
  record->security_origin = document != nullptr && document->origin_ref() != nullptr
                                ? MakeProtocolTextFromUtf8(document->origin_ref()->ToString())
                                : MakeProtocolText("");
  RefString mime;
  if (document != nullptr) {
    mime = resource_source_ != nullptr ? resource_source_->LoaderMimeType(document)
                                       : document->ContentType();
  }
  record->mime_type = TextOrEmpty(mime);
  if (InProcessFrame* parent = InProcessFrame::InProcessOrNull(frame->Parent())) {
    record->parent_id = ProtocolIdOfFrame(parent);
  }
  if (frame->owner() != nullptr && frame->owner()->IsElement()) {
    if (Element* owner = frame->owner()->OwnerElement()) {
      RefString name = owner->GetAttributeByName(MakeProtocolText("name"));
      if (name.IsEmpty()) name = owner->GetAttributeByName(MakeProtocolText("id"));
      record->name = TextOrEmpty(name);
    }
  }
  return record;
}

void FrameTreeAgent::CollectDocumentResources(Document* document,
                                              std::vector<const InspectedResource*>* list) {
  if (resource_source_ == nullptr || document == nullptr) return;
  for (const InspectedResource* resource : resource_source_->DocumentResources(document)) {
    if (resource != nullptr && resource->load_status > kResourceNotStarted &&
        resource->kind != kResourceKindRaw) {
      list->push_back(resource);
    }
  }
}

std::vector<Document*> FrameTreeAgent::CollectImportedDocuments(InProcessFrame* frame) {
  std::vector<Document*> documents;
  if (resource_source_ == nullptr || frame->document() == nullptr) return documents;
  for (Document* document : resource_source_->ImportedDocuments(frame->document())) {
    if (document != nullptr) documents.push_back(document);
  }
  return documents;
}

std::vector<const InspectedResource*> FrameTreeAgent::CollectFrameResources(InProcessFrame* frame) {
  std::vector<const InspectedResource*> list;
  CollectDocumentResources(frame->document(), &list);
  for (Document* imported : CollectImportedDocuments(frame)) {
    CollectDocumentResources(imported, &list);
  }
  return list;
}

std::unique_ptr<FrameTreeResourceNode> FrameTreeAgent::BuildResourceNode(InProcessFrame* frame) {
  auto node = std::make_unique<FrameTreeResourceNode>();
  node->frame = BuildFrameRecord(frame);
  node->resources = std::make_unique<std::vector<std::unique_ptr<FrameTreeResourceRecord>>>();
  for (const InspectedResource* resource : CollectFrameResources(frame)) {
    auto record = std::make_unique<FrameTreeResourceRecord>();
    record->url = UrlText(resource->url);
    record->type = ResourceKindText(ResourceKindIndex(*resource));
    record->mime_type = TextOrEmpty(resource->mime_type);
    record->content_size = static_cast<double>(resource->content_length);
    if (!std::isnan(resource->last_modified)) record->last_modified = resource->last_modified;
    if (resource->canceled) {
      record->canceled = true;
    } else if (resource->load_status == kResourceLoadError) {
      record->failed = true;
    }
    node->resources->push_back(std::move(record));
  }
  for (Document* imported : CollectImportedDocuments(frame)) {
    auto record = std::make_unique<FrameTreeResourceRecord>();
    record->url = UrlText(imported->url());
    record->type = ResourceKindText(0);
    record->mime_type = TextOrEmpty(imported->ContentType());
    node->resources->push_back(std::move(record));
  }
  for (InProcessFrame* child = frame->first_child(); child != nullptr;
       child = child->next_sibling()) {
    if (node->child_frames == nullptr) {
      node->child_frames = std::make_unique<std::vector<std::unique_ptr<FrameTreeResourceNode>>>();
    }
    node->child_frames->push_back(BuildResourceNode(child));
  }
  return node;
}

const InspectedResource* FrameTreeAgent::FindCachedResource(InProcessFrame* frame,
                                                            const std::string& url) {
  Document* document = frame->document();
  if (document == nullptr || resource_source_ == nullptr) return nullptr;
  if (const InspectedResource* found = resource_source_->FetcherResource(document, url)) {
    return found;
  }
  for (Document* imported : CollectImportedDocuments(frame)) {
    if (const InspectedResource* found = resource_source_->FetcherResource(imported, url)) {
      return found;
    }
  }
  return resource_source_->MemoryCacheEntry(document, url);
}

// Commands.

ResponseStatus FrameTreeAgent::GetFrameResourceTree(
    std::unique_ptr<FrameTreeResourceNode>* out_tree) {
  if (frames_->root() == nullptr) return ResponseStatus::ServerError(kNoFrameWithIdMessage);
  *out_tree = BuildResourceNode(frames_->root());
  return ResponseStatus::Success();
}

ResponseStatus FrameTreeAgent::ResourceContent(const RefString& frame_id, const RefString& url,
                                               RefString* text, bool* base64) {
  InProcessFrame* frame = ParseProtocolIdentifier(*frames_, frame_id);
  if (frame == nullptr) return ResponseStatus::ServerError(kNoFrameWithIdMessage);
  const InspectedResource* resource = FindCachedResource(frame, RefStringToUtf8(url));
  if (!GetCachedResourceContent(resource, text, base64)) {
    return ResponseStatus::ServerError(kNoResourceWithUrlMessage);
  }
  return ResponseStatus::Success();
}

void FrameTreeAgent::ReadResourceText(const RefString& frame_id, const RefString& url,
                                      std::unique_ptr<ReadResourceTextCallback> callback) {
  if (!enabled_ || content_loader_ == nullptr) {
    callback->SendFailure(ResponseStatus::ServerError(kDomainNotEnabledMessage));
    return;
  }
  // The task owns the callback; when the agent is gone before it runs, the callback goes
  // without a reply (its dispatcher went with the agent's connection).
  std::shared_ptr<ReadResourceTextCallback> owned(callback.release());
  content_loader_->EnsureLoaded(content_loader_client_id_, [self = self_, owned, frame_id, url]() {
    FrameTreeAgent* agent = *self;
    if (agent == nullptr) return;
    RefString text;
    bool base64 = false;
    ResponseStatus status = agent->ResourceContent(frame_id, url, &text, &base64);
    if (status.IsSuccess()) {
      owned->SendSuccess(text, base64);
    } else {
      owned->SendFailure(status);
    }
  });
}

void FrameTreeAgent::SearchResourceText(const RefString& frame_id, const RefString& url,
                                        const RefString& query, std::optional<bool> case_sensitive,
                                        std::optional<bool> is_pattern,
                                        std::unique_ptr<SearchResourceTextCallback> callback) {
  if (!enabled_ || content_loader_ == nullptr) {
    callback->SendFailure(ResponseStatus::ServerError(kDomainNotEnabledMessage));
    return;
  }
  std::shared_ptr<SearchResourceTextCallback> owned(callback.release());
  const bool exact = case_sensitive.value_or(false);
  const bool pattern = is_pattern.value_or(false);
  content_loader_->EnsureLoaded(
      content_loader_client_id_, [self = self_, owned, frame_id, url, query, exact, pattern]() {
        FrameTreeAgent* agent = *self;
        if (agent == nullptr) return;
        RefString text;
        bool base64 = false;
        ResponseStatus status = agent->ResourceContent(frame_id, url, &text, &base64);
        if (!status.IsSuccess()) {
          owned->SendFailure(status);
          return;
        }
        auto matches = std::make_unique<FrameTreeSearchMatchList>(
            agent->debugger_ != nullptr
                ? agent->debugger_->SearchTextLines(text, query, exact, pattern)
                : ScriptDebugger::SearchTextLinesOf(text, query, exact, pattern));
        owned->SendSuccess(std::move(matches));
      });
}

ResponseStatus FrameTreeAgent::ReplaceDocumentMarkup(const RefString& frame_id,
                                                     const RefString& markup) {
  InProcessFrame* frame = ParseProtocolIdentifier(*frames_, frame_id);
  if (frame == nullptr) return ResponseStatus::ServerError(kNoFrameWithIdMessage);
  Document* document = frame->document();
  if (document == nullptr) return ResponseStatus::ServerError(kFrameHasNoDocumentMessage);
  if (patcher_) return patcher_(document, markup);
  GcRootHandle<EditHistory> history(MakeGarbageCollected<EditHistory>());
  GcRootHandle<NodeEditor> editor(MakeGarbageCollected<NodeEditor>(history.Get()));
  MarkupPatcher patcher(editor.Get(), document);
  BindingErrorState errors;
  if (patcher.PatchDocumentFromMarkup(markup, &errors)) return ResponseStatus::Success();
  // The patcher's error is the answer: a failed patch is not reported as done.
  ResponseStatus status = StatusFromEditErrorState(errors);
  return status.IsSuccess() ? ResponseStatus::InternalError() : status;
}

}  // namespace engine
