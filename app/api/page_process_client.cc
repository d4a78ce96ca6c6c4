#include "app/api/page_process_client.h"

#include <stdlib.h>

#include <memory>
#include <string>
#include <utility>

#include "app/api/binding/binding_teardown.h"
#include "app/api/page_clipboard_forwarder.h"
#include "app/api/page_command_receiver.h"
#include "app/graphics/page_frame_producer.h"
#include "app/host/color_string.h"
#include "app/services/inspection/page_inspection_endpoint.h"
#include "base/callback/bind.h"
#include "base/text/split_text.h"
#include "base/text/utf_conversion.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/spellcheck/idle_spell_check_scheduler.h"
#include "engine/frame/page/page_document_engine.h"
#include "engine/inspector/main_thread_script_debugger_host.h"
#include "engine/media/cues/media_resource_text_track.h"
#include "runtime_base/page/page_script_engine.h"
#include "runtime_base/threads/host_threads.h"
#include "runtime_base/url/scheme_registry.h"
#include "win/desktop/font_service.h"
#include "win/shell/recent_documents.h"

namespace app {

namespace {

// The switch's value when it is all ASCII, else empty.
std::string AsciiSwitchValue(const base::CommandLine& line, std::string_view name) {
  return line.SwitchValueNarrow(base::StringSpan(name.data(), name.size()));
}

// Loads what the first layout of any page needs from the font service, and would otherwise
// wait for: the system's font configuration with its caches (through a match of the default
// family) and the font engine (through an open of the matched face, closed again). The service
// keeps both for the process.
void LoadFontService() {
  win::FontMatch match;
  if (win::MatchFont({}, &match)) (void)win::FontFace::Open(match.path, match.index);
}

}  // namespace

std::vector<std::string> ReadSwitchList(const base::CommandLine& line, std::string_view name) {
  const std::string value = AsciiSwitchValue(line, name);
  return base::SplitStringByChar(base::StringSpan(value.data(), value.size()), ',',
                                 base::PieceTrimming::kTrimWhitespace, base::EmptyPieces::kDrop);
}

PageProcessClient::PageProcessClient(const base::CommandLine* line)
    : line_(line != nullptr ? *line : *base::CommandLine::OfThisProcess()),
      isolated_world_(line_.HasNamedSwitch(kIsolatedWorldSwitch)) {
  for (const std::string& scheme : ReadSwitchList(line_, kStandardSchemesSwitch)) {
    runtime_base::SchemeRegistry::Get()->Add(runtime_base::SchemeKind::kStandard, scheme);
  }
}

PageProcessClient::~PageProcessClient() { OnProcessEnding(); }

void PageProcessClient::OnProcessEnding() {
  // The frames go while this client still observes them, so their companions detach first.
  pages_.reset();
  if (clipboard_forwarder_ != nullptr) {
    runtime_base::SetClipboardWriteForwarder(nullptr);
    runtime_base::SetClipboardReadSource(nullptr);
    clipboard_forwarder_.reset();
  }
  if (document_engine_ != nullptr) {
    runtime_base::PageScriptEngine::AdoptInstance(nullptr);
    // Native objects attached to the instance's wrappers go with it: an instance made later at
    // the same address must not find them.
    ReleaseBindingsOf(document_engine_->isolate());
    document_engine_.reset();
    engine::UninstallEditingLayer();
  }
}

void PageProcessClient::OnProcessStarted(runtime_base::PageProcessThread* thread) {
  // Optimization: the font service loads on the service thread while this thread starts the
  // engine and the first document's script environment; the first layout finds it loaded (or
  // waits for the service's lock, no longer than it would have taken itself). The service may
  // be called from any thread. A process without host threads loads it at its first layout.
  runtime_base::PostTaskToThread(runtime_base::kHostThreadService, KILN_FROM_HERE,
                                 base::BindOnce(&LoadFontService));
  using runtime_base::SchemeKind;
  runtime_base::SchemeRegistry* registry = runtime_base::SchemeRegistry::Get();
  registry->Add(SchemeKind::kSecure, kFilesScheme);
  registry->Add(SchemeKind::kSecure, kResourcesScheme);
  for (SchemeKind kind :
       {SchemeKind::kSecure, SchemeKind::kCorsEnabled, SchemeKind::kBypassesContentPolicy,
        SchemeKind::kWorkersAllowed, SchemeKind::kFetchAllowed}) {
    registry->Add(kind, kApplicationScheme);
  }
  for (const std::string& scheme : ReadSwitchList(line_, kPolicyExemptSchemesSwitch)) {
    registry->Add(SchemeKind::kBypassesContentPolicy, scheme);
  }
  controllers_.OnProcessStarted(thread);
  // The desktop's clipboard is the main process's: what the page's engine writes goes there.
  if (clipboard_forwarder_ == nullptr && thread != nullptr) {
    clipboard_forwarder_ = std::make_unique<PageClipboardForwarder>(thread);
    runtime_base::SetClipboardWriteForwarder(clipboard_forwarder_.get());
    // And what the page reads from it comes from there too.
    runtime_base::SetClipboardReadSource(clipboard_forwarder_.get());
  }
  if (document_engine_ == nullptr) {
    document_engine_ = std::make_unique<engine::PageDocumentEngine>();
    // Every frame made from now on owns its selection, its editor and its composition, and
    // every document its editing record.
    engine::InstallEditingLayer();
    // Spell checking in idle time when the process runs with that feature.
    engine::ApplyIdleTimeSpellCheckingFeature();
    // Media elements made from now on get their audio and video track lists.
    engine::InstallMediaCueSupport();
    runtime_base::PageScriptEngine::AdoptInstance(document_engine_->isolate());
    // The script debugger's host starts with the engine instance, so that every script the page
    // compiles is known to a tool that attaches later; while it is paused, the page waits in the
    // inspection endpoints' pause loop.
    if (auto* host = engine::MainThreadScriptDebuggerHost::EnsureForEngine(
            document_engine_->isolate(), /*frame=*/nullptr)) {
      host->SetPauseLoop(std::make_unique<PageDebuggerPauseLoop>());
    }
  }
  pages_ = std::make_unique<runtime_base::DocumentPages>(thread);
  pages_->AddObserver(this);
  const std::u16string identity = line_.SwitchValue(kAppUserModelIdSwitch);
  if (!identity.empty()) win::SetCurrentProcessExplicitAppUserModelID(identity.c_str());
}

void PageProcessClient::DidCreateFrame(runtime_base::DocumentFrame* frame) {
  OnFrameCreated(frame);
  ApplyBackgroundColour(frame);
}

void PageProcessClient::WillDestroyFrame(runtime_base::DocumentFrame* frame) {
  controllers_.DetachFrame(frame->page_frame());
}

void PageProcessClient::OnFrameCreated(runtime_base::DocumentFrame* frame) {
  controllers_.AttachFrame(frame->page_frame(), frame->engine_frame());
  // The main frame shows the page: its view's frames go to the main side at each begin-frame,
  // and the page view's commands run from it.
  if (frame->is_main_frame()) {
    frame->AttachObserver(std::make_unique<PageCommandReceiver>(frame));
    std::string record_folder;
    if (line_.HasNamedSwitch(kLayoutRecordSwitch)) {
      if (const char* dump = getenv("KILN_DESKTOP_DUMP_DIR")) record_folder = dump;
    }
    frame->AttachObserver(std::make_unique<PageFramePresenter>(
        frame->page_frame(), frame->page()->engine_view(), std::move(record_folder)));
  }
}

uint32_t PageProcessClient::BackgroundColour() const {
  if (line_.HasNamedSwitch(kTransparentPagesSwitch)) return 0;
  const std::string value = AsciiSwitchValue(line_, kBackgroundColorSwitch);
  return value.empty() ? 0xFFFFFFFF : ParseColorString(value);
}

void PageProcessClient::ApplyBackgroundColour(runtime_base::DocumentFrame* frame) {
  const uint32_t colour = BackgroundColour();
  if (runtime_base::TextView* view = frame->page()->view()) view->SetBaseBackgroundColor(colour);
  if (runtime_base::EngineView* view = frame->page()->engine_view()) {
    view->SetBaseBackgroundColor(colour);
  }
}

std::optional<int32_t> PageProcessClient::FilterRequest(std::string_view address) const {
  if (address == kUnfilteredAddressA || address == kUnfilteredAddressB ||
      line_.HasNamedSwitch(kUnfilteredRequestsSwitch)) {
    return std::nullopt;
  }
  return 0;
}

}  // namespace app
