// LinkStyleResource: the style-sheet resource of a `<link rel=stylesheet>` element. It decides
// whether the sheet is to be loaded, fetches it through the document's style-sheet fetcher,
// parses the text into a sheet object the element owns (the style engine reads it through the
// element, as it reads a style element's), and keeps the document's pending-sheet count while the
// sheet loads: a sheet blocks rendering only when its media matches, it is not an alternate sheet
// and the parser made the link; any other loading sheet is pending without blocking.
//
//   link->SetAttribute(rel, text("stylesheet")); link->SetAttribute(href, text("a.css"));
//   head->AppendChild(link, &errors);     // the resource is made, fetches, and counts as pending
//   ...                                   // the fetch finishes: the sheet is parsed and applies,
//                                         // and `load` (or `error`) fires on a later task
//
// Made by the link element (through the link resource factory) and owned by it; collected, and
// told of its owner's attribute changes and removal. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_LINK_STYLE_RESOURCE_H_
#define ENGINE_HTML_ELEMENTS_LINK_STYLE_RESOURCE_H_

#include <stdint.h>

#include "engine/css/rules/style_sheet_resource.h"
#include "engine/html/elements/link_resource.h"

namespace engine {

class Node;
class ParsedMediaQueryList;
class ParsedStyleSheet;
class StyleSheet;

// Whether a type attribute names a style sheet: its MIME type (before any parameters, ASCII case
// and surrounding spaces ignored) is empty or text/css.
bool IsAcceptableStyleSheetType(const RefString& type);

class LinkStyleResource final : public LinkStyleSheetResource, public StyleSheetResourceClient {
 public:
  // What StartSheetFetchIfNeeded did.
  static constexpr int32_t kFetchStarted = 0;
  static constexpr int32_t kFetchNotNeeded = 1;
  static constexpr int32_t kFetchBailed = 2;
  // The disabled state: untouched, enabled by script (the attribute went away), disabled.
  static constexpr int32_t kDisabledUnset = 0;
  static constexpr int32_t kEnabledByScript = 1;
  static constexpr int32_t kExplicitlyDisabled = 2;

  static LinkStyleResource* Create(LinkElement& owner);
  explicit LinkStyleResource(LinkElement* owner);
  ~LinkStyleResource() override;

  // LinkResource.
  void Process() override;
  void OwnerRemoved() override { DetachFromOwner(); }
  void Trace(GcTracer* tracer) const override;

  // LinkStyleSheetResource.
  void SetDisabledState(bool disabled) override { ChangeDisabledState(disabled); }
  void SetSheetTitle(const RefString& title) override { ApplySheetTitle(title); }
  bool IsSheetParsing() const override;
  void StartLoad() override { (void)StartSheetFetchIfNeeded(); }
  StyleSheet* AttachedSheet() const override { return sheet_; }
  int32_t DisabledState() const override { return disabled_state_; }

  // Decides and starts the load: kFetchNotNeeded when the link names no sheet of an acceptable
  // type, there is no fetcher for its document or the href is no valid URL; kFetchBailed when the
  // owner may not load; else the fetch has started (kFetchStarted; a refused fetch has already
  // reported the error).
  int32_t StartSheetFetchIfNeeded();
  // The fetch ended: the resource this link holds goes on to OnSheetFetched, which parses and
  // attaches the sheet; an error leaves no sheet.
  void OnSheetFinished(const RefString& url, const runtime_base::ParsedUrl& base_url,
                       int32_t referrer_policy, const RefString& charset,
                       StyleSheetResource* resource) override;
  // The fetched sheet is parsed and attached (empty and marked failed for an error); a link that
  // left its document meanwhile lets the resource go and stops pending.
  void OnSheetFetched(const RefString& url, const runtime_base::ParsedUrl& base_url,
                      const RefString& charset, StyleSheetResource* resource);
  const char* DebugName() const override { return "LinkStyleResource"; }

  void ChangeDisabledState(bool disabled);
  void ApplySheetTitle(const RefString& title);
  // Ends the pending state the load counted (blocking or not).
  void RemovePendingSheet();
  // The owner left its document: the sheet goes, and a load under way stops counting.
  void DetachFromOwner();
  // Whether the owner may load at all: it is in a document, and outside shadow trees unless it
  // names a sheet.
  bool LinkMayLoad() const;
  // An alternate sheet that script has not enabled.
  bool IsAlternate() const;
  // A sheet fetched in a CORS mode that the server let the document read: its rules are open to
  // the document's scripts, as a same-origin sheet's are. Once per fetch.
  void GrantCrossOriginRuleAccess(StyleSheet* sheet);

  StyleSheet* sheet() const { return sheet_; }
  int32_t disabled_state() const { return disabled_state_; }
  // Run by the collector when the resource dies: a fetch under way stops telling it.
  void PreFinalize() { ReleaseFetch(); }

  // The style engine's queries over link elements: the sheet's rules (null while there is none or
  // it is disabled) with its media list, and the sheet object scripts see.
  static ParsedStyleSheet* SheetOfOwner(Node* node, const ParsedMediaQueryList** media);
  static StyleSheet* SheetObjectOfOwner(Node* node);

 private:
  // Whether the link's media attribute matches the document's media (an empty one always does).
  bool MediaMatches() const;
  void ClearSheet();
  void ReleaseFetch();
  // The owner hears once per load that it failed.
  void ReportLoadError();
  // The load failed (an error response, or bytes the integrity check refused): the fetch is let
  // go, no sheet stays attached and the owner hears of the error.
  void FailLoad();

  StyleSheetResource* resource_ = nullptr;
  StyleSheet* sheet_ = nullptr;
  int32_t disabled_state_ = kDisabledUnset;
  bool error_reported_ = false;
  // The request went out in a CORS mode (the link has a crossorigin attribute).
  bool fetch_following_cors_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_LINK_STYLE_RESOURCE_H_
