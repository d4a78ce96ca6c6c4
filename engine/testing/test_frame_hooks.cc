// The parts of TestFrameHooks (engine/dom/nodes/test/dom_test_support.h) that make and walk real
// frames.

#include <memory>

#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

// Makes the frame first and its document second, since the document is created from an init that
// names the frame. The caller's configure runs just before creation and can still change that
// init.
TestFrame* TestFrameHooks::NewFrame(const std::string& name, TestFrame* parent,
                                    const std::function<void(DocumentInit*)>& configure) {
  auto record = std::make_unique<TestFrame>();
  record->name = name;
  record->frame = MakeGarbageCollected<InProcessFrame>(nullptr, parent ? parent->frame : nullptr);
  // Roots the frame before the document is allocated, so a collection in between cannot take it.
  record->frame_root = std::make_shared<GcRootHandle<InProcessFrame>>(record->frame);
  // The owner document is known before the document is made: its security context asks.
  if (parent != nullptr) record->owner_document = parent->document;
  records_.push_back(std::move(record));
  // The record is owned through a unique_ptr, so this pointer stays good when the vector grows.
  TestFrame* made = records_.back().get();
  DocumentInit init = DocumentInit::Create("https://" + name + ".test/", made->frame);
  configure(&init);
  made->document = HtmlDocument::Create(init);
  made->document_root = GcRootHandle<Document>(made->document);
  return made;
}

// Steps through the tree parent first. A frame with no child climbs until an ancestor has a next
// sibling; the climb stops at stay_within, so its own siblings are not visited. Null walks on to
// the end of the tree.
InProcessFrame* TestFrameHooks::NextFrameInTree(InProcessFrame* frame,
                                                InProcessFrame* stay_within) {
  if (frame->first_child() != nullptr) return frame->first_child();
  for (InProcessFrame* up = frame; up != nullptr && up != stay_within; up = up->parent()) {
    if (up->next_sibling() != nullptr) return up->next_sibling();
  }
  return nullptr;
}

// When the frame has no page, both outputs are left untouched.
bool TestFrameHooks::PageScaleFactors(InProcessFrame* frame, float* device_scale,
                                      float* page_zoom) {
  if (!frame->has_page()) return false;
  *device_scale = frame->PageDeviceScaleFactor();
  *page_zoom = frame->page_zoom_factor();
  return true;
}

}  // namespace engine
