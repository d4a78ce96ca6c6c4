// What the document does when the style sheets that held back scripts and rendering have all
// arrived: the style resolver may have changed, the scripts that waited for the sheets run in a
// task of their own, the view starts rendering once nothing holds it back, and a scroll to the
// URL fragment that waited for them happens.

#include <cstdint>

#include "base/callback/code_location.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/document_runtime_switches.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/document_style_sheet_record.h"
#include "engine/dom/nodes/element.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// The task queue the waiting scripts run on.
constexpr int32_t kWaitingScriptsTaskType = 2;

}  // namespace

void Document::StyleResolverMayHaveChanged() {
  DomServices& services = DomServices::Current();
  if (placeholder_styles_) MarkForStyleRecalc(kNodeSubtreeStyleChange, "placeholder cleanup");
  if (pending_sheet_layout_state_ != 1) return;
  if (services.style->HasPendingScriptBlockingSheets(style_engine_)) return;
  pending_sheet_layout_state_ = 2;
  if (layout_view_ != nullptr) services.layout->InvalidatePaintOfView(layout_view_);
}

bool Document::HaveImportsLoaded() const {
  // Markup imports keep no loaders of their own here: a document has all its imports.
  return true;
}

void Document::DidLoadAllImports() {
  DomServices& services = DomServices::Current();
  if (services.style->HasPendingScriptBlockingSheets(style_engine_) &&
      !services.style->IgnoresPendingSheets(style_engine_)) {
    return;
  }
  if (imports_master_ == nullptr) StyleResolverMayHaveChanged();
  DidLoadAllScriptBlockingResources();
}

void Document::DidRemoveAllPendingSheets() {
  StyleResolverMayHaveChanged();
  if (HaveImportsLoaded()) DidLoadAllScriptBlockingResources();
}

void Document::DidLoadAllScriptBlockingResources() {
  // A later post replaces an earlier one: only the newest task runs the scripts.
  uint64_t generation = ++scripts_waiting_task_;
  scripts_waiting_task_pending_ = true;
  PostTask(
      kWaitingScriptsTaskType, KILN_FROM_HERE,
      [generation](ExecutionContext* context) {
        auto* document = static_cast<Document*>(context);
        if (document == nullptr || document->scripts_waiting_task_ != generation) return;
        document->scripts_waiting_task_pending_ = false;
        document->ExecuteScriptsWaitingForResources();
      },
      RefString());
  // Rendering needs something to show: the body of an HTML document, the root element of any
  // other.
  if (IsHtmlDocument() ? Body() != nullptr : documentElement() != nullptr) {
    BeginLifecycleUpdatesIfRenderingReady();
  }
  if (!scroll_to_fragment_) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  if (frame_ == nullptr) return;
  if (FrameView* view = frames.ViewOf(frame_)) {
    frames.ProcessUrlFragment(view, runtime_base::ParsedUrl(url_));
  }
}

bool Document::HaveRenderBlockingResourcesLoaded() const {
  DomStyleHooks& style = *DomServices::Current().style;
  if (style.IgnoresPendingSheets(style_engine_)) return true;
  if (!HaveImportsLoaded()) return false;
  if (DocumentRuntimeSwitches::Current().in_body_sheets) {
    return !style.HasPendingRenderBlockingSheets(style_engine_);
  }
  return !style.HasPendingScriptBlockingSheets(style_engine_);
}

void Document::BeginLifecycleUpdatesIfRenderingReady() {
  if (!IsActive() || !HaveRenderBlockingResourcesLoaded()) return;
  DomFrameHooks& frames = *DomServices::Current().frame;
  // An active document has a frame with a view; the frameless stand-in has neither.
  if (frame_ == nullptr) return;
  if (FrameView* view = frames.ViewOf(frame_)) frames.BeginLifecycleUpdates(view);
}

const DocumentStyleSheetRecord& Document::EnsureDocumentStyleSheetRecord() {
  if (style_sheet_record_ == nullptr) {
    style_sheet_record_ = DocumentStyleSheetRecord::Create(*this, base_url_, RefString());
  }
  return *style_sheet_record_;
}

void Document::ExecuteScriptsWaitingForResources() {
  if (parser_ == nullptr) return;
  DomServices& services = DomServices::Current();
  if (!HaveScriptBlockingSheetsLoaded() && !services.style->IgnoresPendingSheets(style_engine_)) {
    return;
  }
  GetDocumentHooks().execute_scripts_waiting_for_resources(*this);
}

}  // namespace engine
