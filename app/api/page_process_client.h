// PageProcessClient: the application's delegate inside a page process: it registers the
// application's URL schemes and their policies from fixed names and command-line lists, attaches
// the application's per-frame companions (app/host/page_side/page_side_controllers.h) as frames
// are made, with the receiver of the page view's commands on each main frame
// (app/api/page_command_receiver.h), forwards the engine's clipboard writes to the main process
// (app/api/page_clipboard_forwarder.h), and applies the page's background colour from switches. PageRuntimeClient and
// SandboxedPageClient build on it.
//
//   class MyClient : public app::PageProcessClient {
//     void DidCreateFrame(runtime_base::DocumentFrame* frame) override {
//       OnFrameCreated(frame);
//       ApplyBackgroundColour(frame);
//     }
//   };
//
// The pages of the process are runtime_base::DocumentPages, made when the process starts; the
// client observes them. The document engine is started first and the pages show their documents
// with it. Main thread of the page process.

#ifndef APP_API_PAGE_PROCESS_CLIENT_H_
#define APP_API_PAGE_PROCESS_CLIENT_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/host/page_side/page_side_controllers.h"
#include "base/process/command_line.h"
#include "runtime_base/page/document_page.h"
#include "runtime_base/process/process_clients.h"

namespace engine {
class PageDocumentEngine;
}  // namespace engine

namespace app {

class PageClipboardForwarder;

// The switches the page clients read.
// Schemes parsed as standard URLs ("a, b,,c"); every page process registers them.
inline constexpr char kStandardSchemesSwitch[] = "standard-schemes";
// Schemes whose pages pass content policies.
inline constexpr char kPolicyExemptSchemesSwitch[] = "policy-exempt-schemes";
// The application's page environment and channel messages go to the pages' isolated script world.
// The main side adds it for a view whose preferences ask for an isolated context
// (page_preference_switches::kContextIsolation names the same switch).
inline constexpr char kIsolatedWorldSwitch[] = "isolate-js-context";
// The process's shell identity.
inline constexpr char kAppUserModelIdSwitch[] = "app-user-model-id";
// Pages are drawn over what lies behind their window.
inline constexpr char kTransparentPagesSwitch[] = "transparent-pages";
// The pages' background colour ("#RRGGBB" or "#AARRGGBB"); empty: opaque white.
inline constexpr char kBackgroundColorSwitch[] = "background-color";
// Every request of the pages is left to the engine's own decision.
inline constexpr char kUnfilteredRequestsSwitch[] = "unfiltered-requests";

// The application's fixed scheme names.
inline constexpr char kApplicationScheme[] = "kiln-application";
inline constexpr char kFilesScheme[] = "kiln-fs";
inline constexpr char kResourcesScheme[] = "kiln-resource";
inline constexpr char kShortScheme[] = "kiln";
// The origin that pages of the short scheme may reach.
inline constexpr char kShortSchemeAllowedUrl[] = "kiln-fs://resources/";
// The addresses FilterRequest never decides for.
inline constexpr char kUnfilteredAddressA[] = "kiln://blank/";
inline constexpr char kUnfilteredAddressB[] = "kiln-resource://internal/shell/";

// The switch's value split at ',' with white space trimmed and empty pieces dropped; a value that
// is not all ASCII gives no names.
std::vector<std::string> ReadSwitchList(const base::CommandLine& line, std::string_view name);

class PageProcessClient : public runtime_base::PageProcessClientInterface,
                          public runtime_base::DocumentObserver {
 public:
  // Registers the standard-scheme list and reads the isolated-world switch, from `line` (the
  // process's command line when null).
  explicit PageProcessClient(const base::CommandLine* line = nullptr);
  PageProcessClient(const PageProcessClient&) = delete;
  PageProcessClient& operator=(const PageProcessClient&) = delete;
  ~PageProcessClient() override;

  // Registers the fixed schemes and their policies, installs the clipboard forwarder over
  // `thread`, starts the document engine, makes the process's pages, attaches the controllers' preference receiver and sets the shell identity
  // from its switch.
  void OnProcessStarted(runtime_base::PageProcessThread* thread) override;
  // Destroys the pages (their frames detach their companions first).
  void OnProcessEnding() override;

  // DocumentObserver: a new frame gets its companions; a frame that goes loses them.
  void DidCreateFrame(runtime_base::DocumentFrame* frame) override;
  void WillDestroyFrame(runtime_base::DocumentFrame* frame) override;

  // The frame's companions (the page-side controllers).
  void OnFrameCreated(runtime_base::DocumentFrame* frame);
  // Transparent with the transparent switch; else the colour switch's value (empty: opaque
  // white; ParseColorString's answer otherwise).
  void ApplyBackgroundColour(runtime_base::DocumentFrame* frame);
  // The colour ApplyBackgroundColour sets.
  uint32_t BackgroundColour() const;
  // The decision on a request for `address`: nullopt leaves it to the engine (the two unfiltered
  // addresses, or the unfiltered switch); otherwise 0, allowed.
  std::optional<int32_t> FilterRequest(std::string_view address) const;

  bool isolated_world() const { return isolated_world_; }
  const base::CommandLine& command_line() const { return line_; }
  runtime_base::DocumentPages* pages() const { return pages_.get(); }
  PageSideControllers* controllers() { return &controllers_; }

 private:
  base::CommandLine line_;
  const bool isolated_world_;
  PageSideControllers controllers_;
  // Made before the pages, which use its script engine instance.
  std::unique_ptr<engine::PageDocumentEngine> document_engine_;
  std::unique_ptr<runtime_base::DocumentPages> pages_;
  // Installed while the process runs (from its start to its end).
  std::unique_ptr<PageClipboardForwarder> clipboard_forwarder_;
};

}  // namespace app

#endif  // APP_API_PAGE_PROCESS_CLIENT_H_
