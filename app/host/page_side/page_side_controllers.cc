#include "app/host/page_side/page_side_controllers.h"

#include "app/host/page_side/embedded_page_plugin.h"

namespace app {

PageSideControllers::~PageSideControllers() {
  frames_.clear();
  if (thread_ != nullptr) {
    InstallEmbeddedPagePlugins(false);
    InstallChooserClients(false);
  }
  if (thread_ != nullptr && runtime_base::PageProcessThread::Get() == thread_) {
    thread_->RemoveObserver(&preferences_);
    thread_->RemoveObserver(&speech_);
  }
}

void PageSideControllers::OnProcessStarted(runtime_base::PageProcessThread* thread) {
  thread_ = thread;
  // The engine's object and embed elements of the embedded-page type make their containers here.
  InstallEmbeddedPagePlugins(true);
  // And the file controls and colour wells of a frame's documents ask the frame's choosers.
  InstallChooserClients(true);
  thread_->AddObserver(&preferences_);
  speech_.set_sender(thread);
  thread_->AddObserver(&speech_);
}

FrameControllers* PageSideControllers::AttachFrame(runtime_base::PageFrame* frame,
                                                   runtime_base::EngineFrame* shown_frame) {
  std::unique_ptr<FrameControllers>& slot = frames_[frame];
  if (slot == nullptr) {
    slot = std::make_unique<FrameControllers>(frame, isolated_world_, shown_frame);
  }
  return slot.get();
}

void PageSideControllers::DetachFrame(runtime_base::PageFrame* frame) { frames_.erase(frame); }

FrameControllers* PageSideControllers::Find(runtime_base::PageFrame* frame) const {
  auto it = frames_.find(frame);
  return it != frames_.end() ? it->second.get() : nullptr;
}

}  // namespace app
