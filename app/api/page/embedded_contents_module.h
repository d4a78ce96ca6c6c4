// The embedded-pages module: scripts register a guest page with the page that embeds it, under a
// guest id, and apply the guest's options; and remove a guest id again.
//
//   const { addGuest, removeGuest } = process._linkedBinding('embedded_pages');
//   addGuest(7, 1, embedderView, guestView, { zoomFactor: 1.5, plugins: true });
//   removeGuest(embedderView, 7);     // a second removal does nothing
//
// Both take page-view script objects and work on the contents each shows; every argument is
// required, and an argument that is missing or does not convert (a non-integer id, anything but a
// live page view, options that are no object) throws the argument error and changes nothing.
// The registry is the application object's (app/host/embedded_contents_registry.h), reached
// through the embedder's page host: an embedder without one (a view over contents someone else
// holds) or a process without an application object skips the registry. Registered contents
// carry a guard that takes every id naming them out of the registry when they go, so the
// registry never names a page that is gone. The options apply to
// the guest in every case: a number under kZoomFactorOption becomes the default factor of its
// zoom record, and the whole dictionary is merged into the first dictionary of its preference
// record (either step is skipped when the guest has no such record). A guest made as a subview
// is then shown in the embedder: its sizer attaches to it (PageViewObject::AttachToEmbedder).
// Main thread only.

#ifndef APP_API_PAGE_EMBEDDED_CONTENTS_MODULE_H_
#define APP_API_PAGE_EMBEDDED_CONTENTS_MODULE_H_

#include <stdint.h>

#include <v8-context.h>
#include <v8-local-handle.h>
#include <v8-object.h>

#include "app/api/page/page_preference_record.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/page_zoom_record.h"
#include "app/host/embedded_contents_registry.h"
#include "base/values/value_dictionary.h"

namespace app {

inline constexpr char kEmbeddedContentsModuleName[] = "embedded_pages";
inline constexpr char kAddGuestExport[] = "addGuest";
inline constexpr char kRemoveGuestExport[] = "removeGuest";
inline constexpr char kZoomFactorOption[] = "zoomFactor";

// Hands the module to the script runtime's built-in modules; called once at start-up.
void RegisterEmbeddedContentsModule();
// Sets the two functions on `exports`; the module value is not used.
void InstallEmbeddedContentsModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context);

// The registry of the embedder's owner: the application object's, when the embedder's view has
// a page host and the application object exists; else null.
EmbeddedContentsRegistry* ChainedVirtualLookup(const PageContentsArgument& embedder);

// The exports' native functions.
void AddEmbeddedContents(int32_t guest_id, int32_t embedder_local_id,
                         const PageContentsArgument& embedder, const PageContentsArgument& guest,
                         const base::ValueDictionary& options);
void RemoveEmbeddedContents(const PageContentsArgument& embedder, int32_t guest_id);

// The options' share of adding a guest, on the guest's records (either may be null): the zoom
// option as a double (an integer converted; anything else leaves the record alone), then the
// deep merge of the whole options into the preference record's first dictionary.
void ApplyGuestOptions(const base::ValueDictionary& options, PageZoomRecord* zoom,
                       PagePreferenceRecord* preferences);

}  // namespace app

#endif  // APP_API_PAGE_EMBEDDED_CONTENTS_MODULE_H_
