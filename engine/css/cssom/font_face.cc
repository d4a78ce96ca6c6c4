/*
 * Makes font faces from source text, raw bytes or a rule's declarations and takes them from
 * unloaded through loading to loaded or error. Descriptors are stored first, because building the
 * core copies the unicode ranges and display code out of them. Load walks the sources in order:
 * local fonts are settled within the walk, while a download suspends it until DidFetchSource
 * accepts the result or goes on to the next source. SetLoadStatus is the common end of these
 * paths: it drops the registered family's font data, settles waiting promises and posts the load
 * callbacks.
 */
#include "engine/css/cssom/font_face.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include "base/callback/bind.h"
#include "base/metrics/histogram.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/css/cssom/font_face_set.h"
#include "engine/css/cssom/remote_font_face_source.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/parser/style_property_parser.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/style_tokenizer.h"
#include "engine/css/values/font_face_source_value.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "win/desktop/font_service.h"

namespace engine {

namespace {

// Off by default. While it is off the constructor does not read the display descriptor at all, so
// even an invalid one causes no error.
std::atomic<bool> g_display_descriptor_enabled{false};
// The error of a face that failed with no error given.
constexpr int32_t kFaceLoadErrorCode = 16;
// How often each display code (0..4) was asked for by a face with a display descriptor.
std::atomic<int64_t> g_display_samples[5];

// Null for a missing context or one that is not a document; callers then go without what needs a
// document, such as url sources and the family registry.
Document* DocumentOf(ExecutionContext* context) {
  return context != nullptr && context->IsDocument() ? static_cast<Document*>(context) : nullptr;
}

// Whether the document may download font files: not when the page settings of its frame turn
// downloadable fonts off. A document without page settings (made outside any frame) keeps the
// switch's default, on, so the font fetcher installed for it decides alone.
bool MayDownloadFonts(Document& document) {
  InProcessFrame* frame = document.frame();
  DomFrameHooks* frames = frame != nullptr ? DomServices::Current().frame : nullptr;
  StyleBuildingSettings settings;
  if (frames != nullptr) (void)frames->GetStyleBuildingSettings(frame, &settings);
  return settings.downloadable_fonts_enabled;
}

RefString FromUtf8(const std::string& utf8) {
  RefString out;
  MakeRefStringFromUtf8(&out, utf8.data(), utf8.size());
  return out;
}

// The descriptor `property_id` parsed from `text` against the document's base address (a plain
// context without a document); null when it does not parse.
const StyleValue* ParseFontFaceDescriptorText(Document* document, const RefString& text,
                                              int32_t property_id) {
  // An empty text is refused before the parser sees it, so a descriptor given as an empty string
  // is invalid, while a null one counts as left out.
  if (text.IsEmpty()) return nullptr;
  const StyleParserContext* context = document != nullptr
                                          ? StyleParserContext::ForDocument(*document)
                                          : StyleParserContext::Create(0, 0, nullptr);
  StyleTokenizer tokenizer(text);
  PropertySetEntryVector parsed;
  if (!StylePropertyParser::ParseDeclarationValue(property_id, false, tokenizer.Range(), *context,
                                                  &parsed, kRuleTypeFontFace)) {
    return nullptr;
  }
  // A descriptor field holds a single value, so a text that the parser turns into no entry or into
  // several is treated as one that did not parse.
  return parsed.size() == 1 ? parsed[0].value : nullptr;
}

// Relies on the list classes standing at kList and after it in StyleValueClass. The casts to
// StyleValueList further down rest on this test, so a class of another layout must not be placed
// there.
bool IsListValue(const StyleValue* value) {
  return static_cast<int32_t>(value->value_class()) >= static_cast<int32_t>(StyleValueClass::kList);
}

// The cast is unchecked: callers must already know that the value is an identifier.
int32_t KeywordOf(const StyleValue* value) {
  return static_cast<const IdentifierStyleValue*>(value)->keyword();
}

// Null for a keyword that is not a generic family, which makes SetFamilyFromValue refuse it.
const char* GenericFamilyName(int32_t keyword) {
  switch (keyword) {
    case kKeywordSerif:
      return "serif";
    case kKeywordSansSerif:
      return "sans-serif";
    case kKeywordCursive:
      return "cursive";
    case kKeywordFantasy:
      return "fantasy";
    case kKeywordMonospace:
      return "monospace";
    case kKeywordWebkitPictograph:
      return "pictograph";
    default:
      return nullptr;
  }
}

// Fills the two lowest bits of the traits. The local font lookup only asks whether they are
// nonzero, so oblique and italic make the same request there.
uint32_t StyleClass(int32_t keyword) {
  if (keyword == kKeywordOblique) return 1;
  if (keyword == kKeywordItalic) return 2;
  return 0;
}

// The weight in hundreds less one: 100 gives 0 and 900 gives 8. A keyword not listed here counts
// as 3, which LoadNextSource turns back into (3 + 1) * 100 = 400.
uint32_t WeightClass(int32_t keyword) {
  switch (keyword) {
    case kKeywordN100:
      return 0;
    case kKeywordN200:
      return 1;
    case kKeywordN300:
      return 2;
    case kKeywordN500:
      return 4;
    case kKeywordN600:
      return 5;
    case kKeywordBold:
    case kKeywordN700:
      return 6;
    case kKeywordN800:
      return 7;
    case kKeywordN900:
      return 8;
    default:
      return 3;
  }
}

// Classes run from 1 to 9, with 5 as the normal width. The subtraction needs the keywords of each
// group to have consecutive ids in widening order: ultra-condensed gives 0 + 1 = 1 and
// semi-expanded gives 0 + 6 = 6. The result is never 0, and the error value of Traits depends on
// that.
uint32_t StretchClass(int32_t keyword) {
  if (keyword >= kKeywordUltraCondensed && keyword <= kKeywordSemiCondensed) {
    return static_cast<uint32_t>(keyword - kKeywordUltraCondensed) + 1;
  }
  if (keyword >= kKeywordSemiExpanded && keyword <= kKeywordUltraExpanded) {
    return static_cast<uint32_t>(keyword - kKeywordSemiExpanded) + 6;
  }
  return 5;
}

}  // namespace

void SetFontDisplayDescriptorEnabled(bool enabled) { g_display_descriptor_enabled = enabled; }
bool FontDisplayDescriptorEnabled() { return g_display_descriptor_enabled; }

// A code outside 0 to 4 answers 0 instead of reading beyond the array.
int64_t FontDisplaySampleCount(int32_t code) {
  return code >= 0 && code < 5 ? g_display_samples[code].load() : 0;
}

// The result also indexes g_display_samples, so it must stay within 0 to 4. No value, a value that
// is not a keyword, and an unlisted keyword all give 0.
int32_t FontDisplayCode(const StyleValue* value) {
  if (value == nullptr || !value->IsA(StyleValueClass::kIdentifier)) return 0;
  switch (KeywordOf(value)) {
    case kKeywordBlock:
      return 1;
    case kKeywordSwap:
      return 2;
    case kKeywordFallback:
      return 3;
    case kKeywordOptional:
      return 4;
    default:
      return 0;
  }
}

void FontFaceCore::Trace(GcTracer* tracer) const {
  tracer->TraceMember(face_);
  for (const FontFaceSource& source : sources_) {
    tracer->TraceMember(source.value);
    tracer->TraceMember(source.remote);
  }
}

// No ranges means no restriction, so the face covers every code point. Both ends of a range are
// included: with 0x30 to 0x39, 0x39 is covered and 0x3A is not.
bool FontFaceCore::Covers(uint32_t code_point) const {
  if (ranges_.empty()) return true;
  for (const Range& range : ranges_) {
    if (code_point >= range.first && code_point <= range.last) return true;
  }
  return false;
}

FontFace::FontFace(ExecutionContext* context) { SetContext(context); }

// The family is taken as given, without parsing. A bad descriptor does not stop construction; the
// face comes out in the error state, and the factories then give it a core without sources.
FontFace::FontFace(ExecutionContext* context, const RefString& family,
                   const FontFaceDescriptors& descriptors)
    : family_(family) {
  SetContext(context);
  Document* document = DocumentOf(context);
  // Each descriptor is tried even after one fails; the first failure stays the face's error.
  SetDescriptorFromText(document, descriptors.style, kPropertyFontStyle, nullptr);
  SetDescriptorFromText(document, descriptors.weight, kPropertyFontWeight, nullptr);
  SetDescriptorFromText(document, descriptors.stretch, kPropertyFontStretch, nullptr);
  SetDescriptorFromText(document, descriptors.unicode_range, kPropertyUnicodeRange, nullptr);
  SetDescriptorFromText(document, descriptors.variant, kPropertyFontVariant, nullptr);
  SetDescriptorFromText(document, descriptors.feature_settings, kPropertyFontFeatureSettings,
                        nullptr);
  if (FontDisplayDescriptorEnabled()) {
    SetDescriptorFromText(document, descriptors.display, kPropertyFontDisplay, nullptr);
  }
}

FontFace::~FontFace() = default;

FontFace* FontFace::CreateFromSourceText(ExecutionContext* context, const RefString& family,
                                         const RefString& source_text,
                                         const FontFaceDescriptors& descriptors) {
  auto* face = MakeGarbageCollected<FontFace>(context, family, descriptors);
  Document* document = DocumentOf(context);
  const StyleValue* sources = ParseFontFaceDescriptorText(document, source_text, kPropertySrc);
  if (sources == nullptr || !IsListValue(sources)) {
    face->SetError(CreateErrorFromCode(kSyntaxErrorCode,
                                       FromUtf8("The source '" + RefStringToUtf8(source_text) +
                                                "' is not a list of font sources."),
                                       RefString()));
  }
  // Also called after a bad source text, because it makes the core. The null or non-list value is
  // never read then: SetError has set error_, and the function returns right after making the
  // core.
  face->InitSourcesFromList(document, sources);
  return face;
}

FontFace* FontFace::CreateFromBinaryData(ExecutionContext* context, const RefString& family,
                                         const uint8_t* bytes, size_t length,
                                         const FontFaceDescriptors& descriptors) {
  auto* face = MakeGarbageCollected<FontFace>(context, family, descriptors);
  // Decoding happens within this call, so the face returned is already loaded or in error and
  // never needs Load.
  face->InitFromBinaryData(bytes, length);
  return face;
}

// Null means that the rule makes no face. That happens when the family or the sources are missing
// or of the wrong kind, or when a descriptor has a value the face cannot use; unlike the script
// factories, nothing is reported through an error state.
FontFace* FontFace::CreateFromRule(Document* document, const PropertySet& declarations) {
  const StyleValue* family = declarations.GetPropertyValue(kPropertyFontFamily);
  if (family == nullptr ||
      (!family->IsA(StyleValueClass::kFontFamily) && !family->IsA(StyleValueClass::kIdentifier))) {
    return nullptr;
  }
  const StyleValue* sources = declarations.GetPropertyValue(kPropertySrc);
  if (sources == nullptr || !IsListValue(sources)) return nullptr;
  auto* face = MakeGarbageCollected<FontFace>(document);
  if (!face->SetFamilyFromValue(family)) return nullptr;
  static const int32_t kRuleDescriptors[] = {kPropertyFontStyle,   kPropertyFontWeight,
                                             kPropertyFontStretch, kPropertyUnicodeRange,
                                             kPropertyFontVariant, kPropertyFontFeatureSettings,
                                             kPropertyFontDisplay};
  for (int32_t id : kRuleDescriptors) {
    // A descriptor the rule does not set arrives as null, which is stored and counts as success.
    // Of these ids only a unicode range that is not a list can fail here.
    if (!face->SetDescriptorValue(declarations.GetPropertyValue(id), id)) return nullptr;
  }
  // Traits is 0 only when the style, weight or stretch is something other than a keyword, so this
  // is where such values end the rule's face.
  if (face->family_.IsEmpty() || face->Traits() == 0) return nullptr;
  face->InitSourcesFromList(document, sources);
  return face;
}

void FontFace::SetDescriptorFromText(Document* document, const RefString& text, int32_t property_id,
                                     BindingErrorState* error_state) {
  if (text.IsNull()) return;  // a member the script left out
  const StyleValue* value = ParseFontFaceDescriptorText(document, text, property_id);
  if (value != nullptr && SetDescriptorValue(value, property_id)) return;
  RefString message =
      FromUtf8("The text '" + RefStringToUtf8(text) + "' is not a valid value of the descriptor.");
  // With an error state the failure goes to the caller, and the face keeps its old value and
  // status. Without one, as during construction, it becomes the face's own error.
  if (error_state != nullptr) {
    error_state->ThrowDomException(kSyntaxErrorCode, message);
    return;
  }
  SetError(CreateErrorFromCode(kSyntaxErrorCode, message, RefString()));
}

// Null clears a descriptor and succeeds. False leaves the field as it was, both for a value of the
// wrong kind and for an id that is not a descriptor held here.
bool FontFace::SetDescriptorValue(const StyleValue* value, int32_t property_id) {
  switch (property_id) {
    case kPropertyFontStyle:
      style_ = value;
      return true;
    case kPropertyFontWeight:
      weight_ = value;
      return true;
    case kPropertyFontStretch:
      stretch_ = value;
      return true;
    case kPropertyFontVariant:
      variant_ = value;
      return true;
    case kPropertyFontFeatureSettings:
      feature_settings_ = value;
      return true;
    case kPropertyFontDisplay:
      display_ = value;
      return true;
    case kPropertyUnicodeRange:
      // CreateCore casts this value to a list without checking, so anything else has to be refused
      // here.
      if (value != nullptr && !IsListValue(value)) return false;
      unicode_range_ = value;
      return true;
    default:
      return false;
  }
}

// An identifier is accepted only as a generic keyword, and the family then gets that generic name.
// When the value is refused, family_ is unchanged.
bool FontFace::SetFamilyFromValue(const StyleValue* value) {
  if (value->IsA(StyleValueClass::kFontFamily)) {
    family_ = static_cast<const FontFamilyValue*>(value)->name();
    return true;
  }
  if (!value->IsA(StyleValueClass::kIdentifier)) return false;
  const char* generic = GenericFamilyName(KeywordOf(value));
  if (generic == nullptr) return false;
  family_ = FromUtf8(generic);
  return true;
}

// Packs the style into bits 0 and 1, the weight into bits 2 to 5 and the stretch from bit 6. With
// no descriptors that is 0 | 3 << 2 | 5 << 6 = 332; bold italic gives 2 | 6 << 2 | 5 << 6 = 346. A
// valid result is at least 64, as the stretch is at least 1, which leaves 0 free to mean a value
// that is not a keyword.
uint32_t FontFace::Traits() const {
  for (const StyleValue* value : {style_, weight_, stretch_}) {
    if (value != nullptr && !value->IsA(StyleValueClass::kIdentifier)) return 0;
  }
  uint32_t style = style_ != nullptr ? StyleClass(KeywordOf(style_)) : 0;
  uint32_t weight = weight_ != nullptr ? WeightClass(KeywordOf(weight_)) : 3;
  uint32_t stretch = stretch_ != nullptr ? StretchClass(KeywordOf(stretch_)) : 5;
  return style | (weight << 2) | (stretch << 6);
}

// The first error is kept, but the status is set and callbacks are posted on every call. error_
// must be in place before SetLoadStatus, which rejects the waiting settlements with it. Null
// stands for a general load failure and gets an error with an empty message.
void FontFace::SetError(DomException* error) {
  if (error_ == nullptr) {
    error_ = error != nullptr ? error
                              : CreateErrorFromCode(kFaceLoadErrorCode, FromUtf8(""), RefString());
  }
  SetLoadStatus(kError);
}

void FontFace::SetLoadStatus(FontFaceLoadStatus status) {
  status_ = status;
  // The family may have built fonts from the face's former state, so they go at once. The selector
  // itself hears of the end later, from RunLoadCallbacks.
  if (CompositeFontFace* family = DocumentFamily(nullptr)) family->DropFontData();
  if (status != kLoaded && status != kError) return;
  if (!loaded_settlements_.empty()) {
    if (status == kLoaded) {
      // Note: a settlement runs no script (the reactions are microtasks), so the list cannot
      // change while it is walked.
      PostTask([](FontFace* face) {
        for (FontFaceLoadedSettlement* settlement : face->loaded_settlements_) {
          settlement->Resolve(face);
        }
      });
    } else if (context() != nullptr && !context()->IsContextDestroyed()) {
      // Rejection happens within this call, while resolving waits for a task. It is left out when
      // the context is gone, and settlements already settled are passed over.
      for (FontFaceLoadedSettlement* settlement : loaded_settlements_) {
        if (settlement->IsPending()) settlement->Reject(error_);
      }
    }
  }
  // Callbacks run from a task, never inside this call, so they cannot reenter the source walk that
  // led here.
  PostTask([](FontFace* face) { face->RunLoadCallbacks(); });
}

void FontFace::AddLoadedSettlement(FontFaceLoadedSettlement* settlement) {
  // Clearing out dead settlements at each addition keeps the list from growing for as long as the
  // face lives.
  std::erase_if(loaded_settlements_,
                [](FontFaceLoadedSettlement* kept) { return !kept->IsLive(); });
  loaded_settlements_.push_back(settlement);
  // SetLoadStatus has already passed for a finished face, so a late settlement is settled here.
  // While the face is unloaded or loading, it just waits in the list.
  if (status_ == kLoaded) {
    settlement->Resolve(this);
  } else if (status_ == kError && settlement->IsPending() && context() != nullptr &&
             !context()->IsContextDestroyed()) {
    settlement->Reject(error_);
  }
}

// The parameter is a plain function pointer, so the lambdas given to it can capture nothing; they
// get the face as their argument, out of the root handle.
void FontFace::PostTask(void (*run)(FontFace* face)) {
  LifecycleNotifier* notifier = this->notifier();
  base::RefPtr<base::TaskRunner> runner =
      notifier != nullptr ? notifier->TaskRunner() : base::GetCurrentTaskRunner();
  // The task keeps the face (and through it the settlement) alive until it runs.
  runner->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](void (*task)(FontFace*), GcRootHandle<FontFace> face) { task(face.Get()); },
                     run, GcRootHandle<FontFace>(this)));
}

// Null unless this very face is registered under its family name: another face may hold the same
// name. The plain font_selector() getter is used so that asking never creates a selector. Before
// CreateCore has run the answer is null too, so errors during construction touch no registry.
CompositeFontFace* FontFace::DocumentFamily(DocumentFontSelector** selector_out) const {
  Document* document = DocumentOf(context());
  if (document == nullptr || core_ == nullptr) return nullptr;
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(*document);
  DocumentFontSelector* selector = state != nullptr ? state->font_selector() : nullptr;
  CompositeFontFace* family =
      selector != nullptr ? selector->registry().Get(RefStringToUtf8(family_)) : nullptr;
  if (family == nullptr ||
      std::find(family->faces().begin(), family->faces().end(), this) == family->faces().end()) {
    return nullptr;
  }
  if (selector_out != nullptr) *selector_out = selector;
  return family;
}

void FontFace::NotifyFontSelector() {
  DocumentFontSelector* selector = nullptr;
  CompositeFontFace* family = DocumentFamily(&selector);
  if (family == nullptr) return;
  // The family's fonts are made again from the faces as they now stand.
  family->DropFontData();
  // Told after the data is dropped, so that fonts asked for in response are not served from the
  // old data.
  selector->FontFacesInvalidated();
}

void FontFace::SetDecodeMessage(const std::string& message) { decode_message_ = FromUtf8(message); }

void FontFace::RunLoadCallbacks() {
  NotifyFontSelector();
  // Taken out of the member first: a callback may add another one, which then goes into the
  // emptied list for a later run instead of changing the vector being walked. Each callback is
  // therefore told once.
  std::vector<FontLoadCallback*> callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (FontLoadCallback* callback : callbacks) {
    if (status_ == kLoaded) {
      callback->NotifyLoaded(this);
    } else {
      callback->NotifyError(this);
    }
  }
}

void FontFace::AddLoadCallback(FontLoadCallback* callback) { callbacks_.push_back(callback); }

// The ranges are copied here, so unicode_range_ has to be set before this runs.
void FontFace::CreateCore() {
  std::vector<FontFaceCore::Range> ranges;
  if (unicode_range_ != nullptr) {
    const auto* list = static_cast<const StyleValueList*>(unicode_range_);
    for (uint32_t i = 0; i < list->size(); ++i) {
      const StyleValue* item = list->item(i);
      // Items that are not ranges are skipped. If none remains, the list is empty and the core
      // covers every code point.
      if (item == nullptr || !item->IsA(StyleValueClass::kUnicodeRange)) continue;
      const auto* range = static_cast<const UnicodeRangeValue*>(item);
      ranges.push_back({range->first(), range->last()});
    }
  }
  core_ = std::make_unique<FontFaceCore>(this, std::move(ranges));
}

// Needs display_ to be set already, as its code is copied into each remote source. A face in error
// still gets a core, but no sources. When every item is skipped, the face stays unloaded and fails
// on Load.
void FontFace::InitSourcesFromList(Document* document, const StyleValue* list) {
  CreateCore();
  if (error_ != nullptr) return;
  const auto* sources = static_cast<const StyleValueList*>(list);
  for (uint32_t i = 0; i < sources->size(); ++i) {
    const StyleValue* item = sources->item(i);
    if (item == nullptr || !item->IsA(StyleValueClass::kFontFaceSource)) continue;
    const auto* source = static_cast<const FontFaceSourceValue*>(item);
    FontFaceSource made;
    if (source->is_local()) {
      made.kind = FontFaceSource::kLocal;
      made.name = source->absolute_or_name().string();
    } else {
      // A url source needs a document to fetch for, and a format the decoder reads.
      if (document == nullptr || !IsSupportedFontFormat(source->format())) continue;
      made.kind = FontFaceSource::kRemote;
      made.name = source->absolute_or_name().string();
      made.display = FontDisplayCode(display_);
      made.value = source;
    }
    core_->AddSource(std::move(made));
  }
  // Counted once per face, not per source, and only when the face has a display descriptor and no
  // error.
  if (display_ != nullptr) g_display_samples[FontDisplayCode(display_)].fetch_add(1);
}

void FontFace::InitFromBinaryData(const uint8_t* bytes, size_t length) {
  CreateCore();
  if (error_ != nullptr) return;
  std::string diagnostic;
  std::vector<uint8_t> buffer(bytes, bytes + length);
  FontFaceSource source;
  source.kind = FontFaceSource::kBinary;
  source.decoded = win::FontFace::OpenFromData(std::move(buffer), &diagnostic);
  decode_message_ = FromUtf8(diagnostic);
  // Read before the source is moved into the core, which leaves the local one without its decoded
  // font.
  bool decoded = source.decoded != nullptr;
  core_->AddSource(std::move(source));
  if (decoded) {
    // The source is already in the core at this point, so a loaded status never comes before the
    // font it stands for. loaded_source_ is not set on this path; LoadedPlatformFace searches for
    // the font instead.
    SetLoadStatus(kLoaded);
  } else {
    SetError(CreateErrorFromCode(kSyntaxErrorCode, FromUtf8("Font data could not be decoded."),
                                 RefString()));
  }
}

void FontFace::Load() {
  // Only the first call does anything: a face that is loading, loaded or in error is left alone,
  // so a failed face is not tried again.
  if (status_ != kUnloaded || core_ == nullptr) return;
  SetLoadStatus(kLoading);
  if (Document* document = DocumentOf(context())) {
    // The set is told before the walk starts, because a local font or a list without usable
    // sources can end the load inside LoadNextSource. FromIfExists does not make a set just for
    // this.
    if (FontFaceSet* set = FontFaceSet::FromIfExists(*document);
        set != nullptr && set->Contains(this)) {
      set->AddToLoadingFonts(this);
    }
  }
  LoadNextSource();
}

// Returns with the face loaded, in error, or waiting for one download. It is entered from Load and
// again from DidFetchSource, and next_source carries the position between the two.
void FontFace::LoadNextSource() {
  std::vector<FontFaceSource>& sources = core_->mutable_sources();
  while (core_->next_source < sources.size()) {
    // Advanced before the try, so while a source is being tried it is the one at next_source - 1.
    // DidFetchSource, ShouldHideFallbackText and PendingDownload count on this.
    const size_t index = core_->next_source++;
    FontFaceSource& source = sources[index];
    switch (source.kind) {
      case FontFaceSource::kBinary:
        break;
      case FontFaceSource::kLocal: {
        // The installed font of exactly that family (a match of another family is no match).
        win::FontMatch match;
        const uint32_t traits = Traits();
        // Undoes the packing of Traits: bold has class 6 in bits 2 to 5, which gives (6 + 1) * 100
        // = 700.
        const int weight = static_cast<int>(((traits >> 2) & 0xf) + 1) * 100;
        const bool found =
            win::MatchFont({RefStringToUtf8(source.name), weight, (traits & 3) != 0}, &match);
        // When the match yields no usable font, decoded stays null and the walk goes on, although
        // the lookup still counts as found.
        if (found) source.decoded = win::FontFace::Open(match.path, match.index);
        // Each source is looked up once (the walk moves past it), so this records once.
        base::LinearBucketHistogram::GetOrCreate(FontFaceSource::kLocalFontHistogram, 1, 2, 3,
                                                 base::kReportingFlag)
            ->Add(found ? 1 : 0);
        break;
      }
      case FontFaceSource::kRemote: {
        // Only a document whose page settings allow downloadable fonts fetches the file.
        Document* document = DocumentOf(context());
        FontResource* resource =
            document != nullptr && source.value != nullptr && MayDownloadFonts(*document)
                ? source.value->Fetch(*document)
                : nullptr;
        if (resource == nullptr) break;  // refused at once: the next source
        source.remote =
            MakeGarbageCollected<RemoteFontFaceSource>(this, index, resource, source.display);
        // The end comes later, through DidFetchSource.
        source.remote->BeginLoad();
        // The status stays kLoading and the later sources stay untouched until the download
        // reports back.
        return;
      }
    }
    // A source that gave no font falls through to the next turn of the loop; the first that did
    // ends the walk.
    if (source.decoded != nullptr) {
      loaded_source_ = index;
      SetLoadStatus(kLoaded);
      return;
    }
  }
  // Every source failed: the face is in error with a network error.
  SetError(nullptr);
}

void FontFace::DidFetchSource(size_t index) {
  if (status_ != kLoading || core_ == nullptr || index >= core_->sources().size()) return;
  // Only the source being tried decides; one the face moved past is ignored.
  if (index + 1 != core_->next_source) return;
  FontFaceSource& source = core_->mutable_sources()[index];
  if (source.remote != nullptr) source.decoded = source.remote->decoded();
  // A font decoded after the display timeline gave up still makes the face loaded, and its
  // settlements resolve; LoadedPlatformFace then answers null so that it is not drawn.
  if (source.decoded != nullptr) {
    loaded_source_ = index;
    SetLoadStatus(kLoaded);
    return;
  }
  if (source.remote != nullptr && source.remote->period() == RemoteFontFaceSource::kFailurePeriod) {
    // The download failed after the timeline gave up: no further source is tried.
    core_->next_source = core_->sources().size();
    SetError(nullptr);
    return;
  }
  LoadNextSource();
}

bool FontFace::ShouldHideFallbackText() const {
  // The test for 0 guards the subtraction below: before the first source is tried there is no
  // current one, and next_source - 1 would wrap around.
  if (status_ != kLoading || core_ == nullptr || core_->next_source == 0) return false;
  const FontFaceSource& current = core_->sources()[core_->next_source - 1];
  return current.remote != nullptr && current.remote->ShouldHideFallbackText();
}

// The download the face is waiting for now. Null between downloads, for a local source, and once
// the display timeline has given up, even if bytes are still arriving.
RemoteFontFaceSource* FontFace::PendingDownload() const {
  if (status_ != kLoading || core_ == nullptr || core_->next_source == 0) return nullptr;
  RemoteFontFaceSource* remote = core_->sources()[core_->next_source - 1].remote;
  if (remote == nullptr || !remote->IsLoading()) return nullptr;
  return remote->period() == RemoteFontFaceSource::kFailurePeriod ? nullptr : remote;
}

std::shared_ptr<win::FontFace> FontFace::LoadedPlatformFace() const {
  if (status_ != kLoaded || core_ == nullptr) return nullptr;
  if (loaded_source_ < core_->sources().size()) {
    const FontFaceSource& loaded = core_->sources()[loaded_source_];
    // A download that ended after its display timeline gave up is never drawn with.
    if (loaded.remote != nullptr &&
        loaded.remote->period() == RemoteFontFaceSource::kFailurePeriod) {
      return nullptr;
    }
    return loaded.decoded;
  }
  // Reached when loaded_source_ names no source in the list, as for a face made from binary data;
  // the first decoded source is used.
  for (const FontFaceSource& source : core_->sources()) {
    if (source.decoded != nullptr) return source.decoded;
  }
  return nullptr;
}

// True only during a load in a live context. Once the load ends or the context is destroyed, this
// no longer reports activity.
bool FontFace::HasPendingActivity() const {
  return status_ == kLoading && context() != nullptr && !context()->IsContextDestroyed();
}

void FontFace::Trace(GcTracer* tracer) const {
  for (const StyleValue* value :
       {style_, weight_, stretch_, unicode_range_, variant_, feature_settings_, display_}) {
    tracer->TraceMember(value);
  }
  tracer->TraceMember(error_);
  for (FontFaceLoadedSettlement* settlement : loaded_settlements_) tracer->TraceMember(settlement);
  for (FontLoadCallback* callback : callbacks_) tracer->TraceMember(callback);
}

}  // namespace engine
