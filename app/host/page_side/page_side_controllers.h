// PageSideControllers: what a page process's client attaches to the document engine: per
// process the preference list receiver and the speech client, per frame its world filter,
// suggestion popup controller, storage check, printer, inspector message record and file
// and colour choosers, and the embed containers the engine asks for by content type. While the
// process runs, the engine's file controls and colour wells ask their frame's choosers.
//
//   app::PageSideControllers controllers;
//   controllers.OnProcessStarted(thread);          // the receiver and the speech client join the
//                                                  // thread's observers
//   controllers.AttachFrame(&page_frame, shown);    // the frame's six controllers
//   std::unique_ptr<app::EmbedContainer> embed = controllers.CreateEmbedContainer(type);
//   controllers.DetachFrame(&page_frame);           // before the frame goes
//
// Owned by the page-process client; page side's main thread. The frame controllers live from
// AttachFrame to DetachFrame (or the end of this object) and must go before their frame.

#ifndef APP_HOST_PAGE_SIDE_PAGE_SIDE_CONTROLLERS_H_
#define APP_HOST_PAGE_SIDE_PAGE_SIDE_CONTROLLERS_H_

#include <map>
#include <memory>
#include <string_view>

#include "app/host/page_side/embed_container.h"
#include "app/host/page_side/examiner_message_recorder.h"
#include "app/host/page_side/frame_chooser_client.h"
#include "app/host/page_side/page_frame_observer.h"
#include "app/host/page_side/preference_list_receiver.h"
#include "app/host/page_side/speech_message_client.h"
#include "app/host/page_side/storage_access_observer.h"
#include "app/host/page_side/suggestion_popup_controller.h"
#include "app/host/printing/frame_printer.h"
#include "runtime_base/ipc/page_process_thread.h"
#include "runtime_base/page/page_frame.h"

namespace app {

// The per-frame objects of one frame, in the order they are attached.
struct FrameControllers {
  // `shown_frame` (may be null): the engine frame showing the frame's documents.
  FrameControllers(runtime_base::PageFrame* frame, bool isolated_world,
                   runtime_base::EngineFrame* shown_frame = nullptr)
      : world_filter(frame, isolated_world, nullptr),
        suggestions(frame),
        storage(frame),
        printer(frame),
        inspector(frame),
        choosers(frame, shown_frame) {}

  PageFrameObserver world_filter;
  SuggestionPopupController suggestions;
  StorageAccessObserver storage;
  FramePrinter printer;
  InspectorMessageRecorder inspector;
  FrameChooserClient choosers;
};

class PageSideControllers {
 public:
  // `isolated_world`: page scripts of main frames run in their own script world.
  explicit PageSideControllers(bool isolated_world = false) : isolated_world_(isolated_world) {}
  PageSideControllers(const PageSideControllers&) = delete;
  PageSideControllers& operator=(const PageSideControllers&) = delete;
  ~PageSideControllers();

  void OnProcessStarted(runtime_base::PageProcessThread* thread);

  // The controllers of `frame`, made once; `shown_frame` (may be null) is the engine frame
  // showing its documents.
  FrameControllers* AttachFrame(runtime_base::PageFrame* frame,
                                runtime_base::EngineFrame* shown_frame = nullptr);
  void DetachFrame(runtime_base::PageFrame* frame);
  FrameControllers* Find(runtime_base::PageFrame* frame) const;

  std::unique_ptr<EmbedContainer> CreateEmbedContainer(std::string_view content_type) const {
    return MakeEmbedContainer(content_type);
  }

  const PreferenceListReceiver& preferences() const { return preferences_; }
  // The process's end of the speech requests; it sends over the thread from OnProcessStarted on.
  SpeechMessageClient& speech() { return speech_; }

 private:
  const bool isolated_world_;
  runtime_base::PageProcessThread* thread_ = nullptr;
  PreferenceListReceiver preferences_;
  SpeechMessageClient speech_;
  std::map<runtime_base::PageFrame*, std::unique_ptr<FrameControllers>> frames_;
};

}  // namespace app

#endif  // APP_HOST_PAGE_SIDE_PAGE_SIDE_CONTROLLERS_H_
