/*
 * Turns uses of deprecated features and style properties into console warnings. The entry points
 * for documents, contexts and cross-origin frames narrow down to CountDeprecationAndWarn, which
 * asks the page's recorder whether the feature was counted, marks it and writes its message; a
 * worker's context uses its own counter instead. Properties take a separate path with a bit set on
 * the page. Both paths start at UnmutedPageOf, so a muted page neither marks nor warns, and since
 * the marks belong to the page, its frames share them.
 */
#include "engine/frame/deprecation.h"

#include <string>

#include "base/text/format_string.h"
#include "base/time/time_values.h"
#include "engine/bindings/contexts/script_source_location.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// The formats several messages share, by their number of insertions.
#define KILN_DEPRECATION_FORMAT_A "%s is deprecated and will be removed %s."
// The insertions are, in order, the thing, how or when it goes, and what to use instead. Format C
// adds a place to read more.
#define KILN_DEPRECATION_FORMAT_B "%s is deprecated and will be removed %s; use %s instead."
#define KILN_DEPRECATION_FORMAT_C \
  "%s is deprecated and will be removed %s; use %s instead (see %s)."

// The short texts several messages insert.
constexpr char kSecureContextsOnly[] = "on insecure origins";
// Fragments like this one land in the middle of a sentence: they start in lower case and have no
// full stop, which the format adds.
constexpr char kNextRelease[] = "in the next major release";
constexpr char kPermissionsPolicy[] = "the frame's permissions policy";
constexpr char kPropertyRemoval[] = "in a future release";
constexpr char kPropertyReference[] = "the motion path module's offset properties";
constexpr char kVendorPrefixedRemoval[] = "once its unprefixed form ships";
constexpr char kLegacyRemoval[] = "after a long deprecation period";
// Shared by properties 216 and 728. The quotes are part of the text, as they are in the
// replacements written out in PropertyMessage.
constexpr char kOffsetRotate[] = "'offset-rotate'";

// The message of `feature`, empty for a feature without one. The features are named by their
// counter id: the ids are what page authors find in the platform's deprecation list.
std::string FeatureMessage(FeatureId feature) {
  // An id without a case ends in the default and gives an empty string. CountDeprecationAndWarn
  // still counts such a feature but writes nothing for it.
  switch (feature) {
    // Messages of their own.
    case 14:
      return "Deprecated feature 14 was used; it will be removed.";
    case 155:
      return "Deprecated feature 155 was used; it will be removed.";
    case 198:
      return "Deprecated feature 198 was used; it will be removed.";
    case 304:
      return "Deprecated feature 304 was used; it will be removed.";
    case 520:
      return "Deprecated feature 520 was used; it will be removed.";
    case 532:
      return "Deprecated feature 532 was used; it will be removed.";
    case 581:
      return "Deprecated feature 581 was used; it will be removed.";
    case 668:
      return "Deprecated feature 668 was used; it will be removed.";
    case 670:
      return "Deprecated feature 670 was used; it will be removed.";
    case 779:
      return "A second legacy shadow root on one host is deprecated; use one shadow root per host.";
    case 987:
      return "Deprecated feature 987 was used; it will be removed.";
    case 1428:
      return "Deprecated feature 1428 was used; it will be removed.";
    case 1429:
      return "Deprecated feature 1429 was used; it will be removed.";
    case 1786:
      return "Deprecated feature 1786 was used; it will be removed.";
    // Ids that share a text are still counted apart, because the recorder is asked by id: a page
    // that uses both 562 and 1141 can get this line twice.
    case 562:
    case 1141:
      return "Deprecated features 562 and 1141 share one removal: stop using them.";
    case 666:
    case 1144:
      return "Deprecated features 666 and 1144 share one removal: stop using them.";
    case 1245:
    case 1247:
      return "Deprecated features 1245 and 1247 share one removal: stop using them.";
    case 1343:
    case 1344:
      return "Deprecated features 1343 and 1344 share one removal: stop using them.";
    // Two insertions of their own.
    case 57:
      // Reads "Feature 57 is deprecated and will be removed without replacement."
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 57", "without replacement");
    case 102:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 102", "without replacement");
    case 166:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 166", "without replacement");
    case 167:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 167", "without replacement");
    case 283:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 283", "without replacement");
    case 393:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 393", "without replacement");
    case 538:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 538", "without replacement");
    case 539:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 539", "without replacement");
    case 1862:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 1862", "without replacement");
    // An own first insertion and a shared second one.
    case 168:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 168", kVendorPrefixedRemoval);
    case 170:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 170", kVendorPrefixedRemoval);
    case 169:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 169", kLegacyRemoval);
    case 171:
      return base::FormatString(KILN_DEPRECATION_FORMAT_A, "Feature 171", kLegacyRemoval);
    // Three and four insertions.
    case 467:
      // Reads "Feature 467 is deprecated and will be removed in the next major release; use its
      // standard replacement instead."
      return base::FormatString(KILN_DEPRECATION_FORMAT_B, "Feature 467", kNextRelease,
                                "its standard replacement");
    case 1273:
      return base::FormatString(KILN_DEPRECATION_FORMAT_B, "Feature 1273", kNextRelease,
                                "its standard replacement");
    case 1966:
      return base::FormatString(KILN_DEPRECATION_FORMAT_B, "Feature 1966", kNextRelease,
                                "its standard replacement");
    case 1064:
      return base::FormatString(KILN_DEPRECATION_FORMAT_B, "Feature 1064", kPermissionsPolicy,
                                "its standard replacement");
    case 1868:
      return base::FormatString(KILN_DEPRECATION_FORMAT_C, "Feature 1868", kNextRelease,
                                "its standard replacement", "the platform's change log");
    // Formats of their own with one shared insertion.
    case 471:
      return base::FormatString("Feature 471 is deprecated and goes %s.", kNextRelease);
    case 1823:
      return base::FormatString("Feature 1823 stops working %s.", kNextRelease);
    case 1914:
      return base::FormatString("Feature 1914 is refused %s.", kNextRelease);
    case 1697:
      return base::FormatString("Feature 1697 in cross-origin frames now follows %s.",
                                kPermissionsPolicy);
    case 1829:
      return base::FormatString("Feature 1829 in cross-origin frames needs %s to allow it.",
                                kPermissionsPolicy);
    case 1817:
      return base::FormatString("Feature 1817 is no longer allowed %s.", kSecureContextsOnly);
    // The text names no feature, so uses of two of these three ids show as identical lines.
    case 564:
    case 1147:
    case 1807:
      return base::FormatString("This powerful feature is no longer available %s.",
                                kSecureContextsOnly);
    case 531:
      return base::FormatString("Feature 531 is deprecated%s.", "");
    default:
      return std::string();
  }
}

// The message of a deprecated style property (by id, alias bit included): its name and the
// property to use instead.
std::string PropertyMessage(uint32_t property) {
  const char* name = nullptr;
  const char* replacement = nullptr;
  // The id is matched exactly as passed, so an alias and the property it stands for need a case
  // each.
  switch (property) {
    case 207:
      name = "'motion'";
      replacement = "'offset'";
      break;
    case 216:
      name = "'offset-rotation'";
      replacement = kOffsetRotate;
      break;
    case 724:
      name = "'motion-offset'";
      replacement = "'offset-distance'";
      break;
    case 725:
      name = "'motion-path'";
      replacement = "'offset-path'";
      break;
    case 728:
      name = "'motion-rotation'";
      replacement = kOffsetRotate;
      break;
    default:
      return std::string();
  }
  // For 207 this gives "'motion' is deprecated and will be removed in a future release; use
  // 'offset' instead (see the motion path module's offset properties)."
  return base::FormatString(KILN_DEPRECATION_FORMAT_C, name, kPropertyRemoval, replacement,
                            kPropertyReference);
}

RefString ToRefString(const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  return made;
}

// The page of `frame` when deprecations may be counted there now.
Page* UnmutedPageOf(InProcessFrame* frame) {
  // One null result covers a missing frame, a frame without a page and a muted page, so callers
  // need a single test. Muting is a count, not a flag: while it is anything but 0 the page stays
  // mute, so overlapping mutes do not end each other.
  if (frame == nullptr) return nullptr;
  Page* page = frame->page();
  if (page == nullptr || page->deprecation_mute_count() != 0) return nullptr;
  return page;
}

}  // namespace

// A feature without a message gives a null string, whereas PropertyDeprecationText gives the
// shared empty string for its unknown ids. A caller that treats both alike has to test for null
// and for empty, as the two warning functions below do.
RefString FeatureMessageText(FeatureId feature) {
  std::string text = FeatureMessage(feature);
  return text.empty() ? RefString() : ToRefString(text);
}

RefString PropertyDeprecationText(uint32_t property) {
  std::string text = PropertyMessage(property);
  return text.empty() ? SharedEmptyString() : ToRefString(text);
}

// The first use on a page marks the feature and warns; the next one, from whichever frame of that
// page, stops at IsCounted.
void CountDeprecationAndWarn(InProcessFrame* frame, FeatureId feature) {
  Page* page = UnmutedPageOf(frame);
  if (page == nullptr) return;
  FeatureUseRecorder& recorder = page->feature_use_recorder();
  // Note: while the recorder itself is muted it reports nothing as counted, so each use warns
  // again (and its counting is dropped).
  if (recorder.IsCounted(feature)) return;
  // Marked before the message and the window are looked at. A feature without a message is
  // therefore still counted, and a first use in a frame without a window uses up the warning.
  recorder.TestAndSetFeatureBit(feature);
  // A counted feature without a message writes no warning: an empty line helps nobody.
  RefString text = FeatureMessageText(feature);
  if (text.IsNull() || text.IsEmpty() || frame->window() == nullptr) return;
  frame->window()->AddConsoleMessage(
      {kConsoleSourceDeprecation, kConsoleLevelWarning, RefStringToUtf8(text)});
}

// A document without a frame passes null on, which UnmutedPageOf turns into no page: nothing is
// counted.
void CountDeprecationForDocument(Document* document, FeatureId feature) {
  if (document == nullptr) return;
  CountDeprecationAndWarn(document->frame(), feature);
}

void CountDeprecationForContext(ExecutionContext* context, FeatureId feature) {
  if (context == nullptr) return;
  // IsDocument() is what makes the static_cast valid. Other contexts go on to the bound check,
  // which has to come before the cut to 16 bits: a wider id such as 65550 would otherwise be
  // counted as feature 14.
  if (context->IsDocument()) {
    CountDeprecationForDocument(static_cast<Document*>(context), feature);
    return;
  }
  // A worker's scope counts through its own counter (which passes it to its page).
  if (feature < kFeatureIdCount) context->CountDeprecation(static_cast<uint16_t>(feature));
}

void CountCrossOriginDeprecation(InProcessFrame* frame, FeatureId feature) {
  if (frame == nullptr || frame->document() == nullptr) return;
  Frame* top = frame->Top();
  // When the top frame or its origin is missing, the comparison is skipped and the use is counted
  // as cross-origin. The RefPtr holds the origin for the length of the comparison.
  base::RefPtr<runtime_base::SecurityOrigin> top_origin = top != nullptr ? top->origin() : nullptr;
  if (top_origin != nullptr && frame->document()->origin().IsSameSchemeHostPort(*top_origin)) {
    return;
  }
  CountDeprecationAndWarn(frame, feature);
}

// Only the frame is passed on, so the origin compared is that of the document the frame holds at
// the time of the call.
void CountCrossOriginDeprecationForDocument(Document* document, FeatureId feature) {
  if (document == nullptr || document->frame() == nullptr) return;
  CountCrossOriginDeprecation(document->frame(), feature);
}

// Warns once per property and page, with the place in the source where one can be found. The order
// differs from that for features: the bit is set only after a text was found, so a property that
// is not deprecated leaves no mark.
void WarnOnDeprecatedProperty(InProcessFrame* frame, uint32_t property) {
  Page* page = UnmutedPageOf(frame);
  if (page == nullptr) return;
  // A reference to the page's own set, so that Set() below is remembered for the next call. The
  // size test must stay ahead of Test(), which would otherwise be asked about an id outside the
  // set.
  TaggedBitSet& warned = page->warned_deprecated_properties();
  // Ids past the set are no style property the page counts.
  if (property >= warned.size() || warned.Test(property)) return;
  RefString text = PropertyDeprecationText(property);
  if (text.IsNull() || text.IsEmpty()) return;
  // Set before the message is built and before the window is checked: a frame without a window
  // uses up the page's one warning for this property.
  warned.Set(property);
  ConsoleMessage message{kConsoleSourceDeprecation, kConsoleLevelWarning, RefStringToUtf8(text)};
  // Without a location the message keeps its default url, line and column and is still sent.
  std::unique_ptr<ScriptSourceLocation> where = CaptureSourceLocation(frame->document());
  if (where != nullptr) {
    message.url = RefStringToUtf8(where->url());
    message.line = where->line_number() > 0 ? where->line_number() - 1 : -1;
    message.column = where->column_number() > 0 ? where->column_number() - 1 : -1;
  }
  // Milliseconds since the Unix epoch, as a double. The feature warnings above do not set a time
  // themselves.
  message.timestamp = static_cast<double>(base::WallTime::Now().ToUnixMilliseconds());
  if (frame->window() != nullptr) frame->window()->AddConsoleMessage(std::move(message));
}

}  // namespace engine
