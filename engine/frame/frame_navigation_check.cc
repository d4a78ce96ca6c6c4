// Whether one frame may navigate or act on another: the accessor's sandbox, the tree relation of
// the two frames, their origins, the opener links and the rule for navigating the top frame
// without the user's activation, with the feature counts and the histogram sample they leave.

#include <string>

#include "base/metrics/histogram.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/user_activation_scope.h"
#include "engine/frame/page.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

constexpr char kNotADescendantReason[] =
    "The frame attempting navigation is sandboxed, and is therefore disallowed from navigating "
    "its ancestors.";
constexpr char kPopupSandboxReason[] =
    "The frame attempting navigation is sandboxed and is not allowed to navigate this popup.";
constexpr char kTopNavigationSandboxedReason[] =
    "The frame attempting navigation of the top-level window is sandboxed, but the "
    "'allow-top-navigation' flag is not set.";
constexpr char kTopNavigationNeedsActivationReason[] =
    "The frame attempting navigation of the top-level window is sandboxed with the "
    "'allow-top-navigation-by-user-activation' flag, but has no user activation.";
constexpr char kCrossOriginReason[] =
    "The frame attempting navigation is neither same-origin with the target, nor is it the "
    "target's parent or opener.";
constexpr char kBlockedTopNavigationText[] =
    "The frame attempting navigation is targeting its top-level window, but is neither "
    "same-origin with its target nor has it received a user gesture.";

base::RefPtr<runtime_base::SecurityOrigin> OriginOf(const Frame* frame) {
  return frame != nullptr ? frame->GetSecurityContext().origin : nullptr;
}

// Local files form one kind of origin whose members reach each other in a frame chain.
bool IsSpecialOrigin(const runtime_base::SecurityOrigin* origin) {
  return origin != nullptr && origin->scheme() == "file";
}

bool IsAncestorOrSelf(const Frame* ancestor, Frame* frame) {
  for (Frame* up = frame; up != nullptr; up = up->Parent()) {
    if (up == ancestor) return true;
  }
  return false;
}

base::Histogram* TopNavigationHistogram() {
  static base::Histogram* const histogram = base::LinearBucketHistogram::GetOrCreate(
      kTopNavigationHistogram, 1, 4, 5, base::kReportingFlag);
  return histogram;
}

// T's document URL for an in-process frame, else its origin's serialisation.
std::string OriginTextOf(Frame* frame) {
  if (InProcessFrame* local = InProcessFrame::InProcessOrNull(frame)) {
    if (local->document() != nullptr) return local->document()->url();
  }
  base::RefPtr<runtime_base::SecurityOrigin> origin = OriginOf(frame);
  return origin != nullptr ? origin->ToString() : "null";
}

std::string DocumentUrlOf(Frame* frame) {
  InProcessFrame* local = InProcessFrame::InProcessOrNull(frame);
  return local != nullptr && local->document() != nullptr ? local->document()->url() : "";
}

}  // namespace

FrameNavigationSwitches& FrameNavigationSwitches::Current() {
  static FrameNavigationSwitches switches;
  return switches;
}

bool IsOriginAccessibleInFrameChain(const runtime_base::SecurityOrigin* origin, Frame* frame) {
  if (origin == nullptr || frame == nullptr) return false;
  bool special = IsSpecialOrigin(origin);
  for (Frame* up = frame; up != nullptr; up = up->Parent()) {
    base::RefPtr<runtime_base::SecurityOrigin> other = OriginOf(up);
    if (other == nullptr) continue;
    if (origin->CanAccess(*other) || (special && IsSpecialOrigin(other.get()))) return true;
  }
  return false;
}

bool Frame::CheckNavigationPermission(Frame* accessor, Frame* target, std::string* reason) {
  SecurityContext context = accessor->GetSecurityContext();
  uint32_t flags = context.sandbox_flags;
  if ((flags & kSandboxNavigation) != 0) {
    // A sandboxed frame navigates only its own descendants (and frames without parent).
    bool descendant = accessor->page() == target->page() && IsAncestorOrSelf(accessor, target);
    if (!descendant && target->Parent() != nullptr) {
      *reason = kNotADescendantReason;
      return false;
    }
    bool is_top = target == accessor->Top();
    if (target->Parent() == nullptr && !is_top && (flags & kSandboxPopups) != 0 &&
        ((flags & kSandboxPropagatesToPopups) != 0 || target->Opener() != accessor)) {
      *reason = kPopupSandboxReason;
      return false;
    }
    if (is_top) {
      if ((flags & kSandboxTopNavigation) == 0) return true;
      if ((flags & kSandboxTopNavigationByUserActivation) != 0) {
        *reason = kTopNavigationSandboxedReason;
        return false;
      }
      if (UserActivationScope::IsProcessingUserGesture()) return true;
      *reason = kTopNavigationNeedsActivationReason;
      return false;
    }
  }
  if (IsOriginAccessibleInFrameChain(context.origin.get(), target)) return true;
  if (target->Parent() == nullptr) {
    if (target->Opener() == accessor) return true;
    if (IsOriginAccessibleInFrameChain(context.origin.get(), target->Opener())) return true;
  }
  *reason = kCrossOriginReason;
  return false;
}

bool Frame::CanAccess(Frame* accessor, Frame* target) {
  if (accessor == target) return true;
  std::string reason;
  bool allowed = CheckNavigationPermission(accessor, target, &reason);
  uint32_t flags = accessor->GetSecurityContext().sandbox_flags;
  bool activated = accessor->IsInProcess() && accessor->has_received_user_activation();
  bool is_top = target == accessor->Top();
  if (flags != 0 && is_top) {
    target->CountFeature(kSandboxedTopNavigationFeature);
    if (!activated) target->CountFeature(kSandboxedTopNavigationWithoutActivationFeature);
  }
  if ((flags & kSandboxTopNavigation) == 0 && is_top) {
    // Top navigation by a frame that is not sandboxed for it.
    target->CountFeature(kTopNavigationFeature);
    if (flags != 0) {
      target->CountFeature(kSandboxedFrameTopNavigationFeature);
      if (!activated) target->CountFeature(kSandboxedFrameTopNavigationWithoutActivationFeature);
    }
    TopNavigationHistogram()->Add((activated ? 1 : 0) + (allowed ? 2 : 0));
    if (activated || allowed) return true;
    if (FrameNavigationSwitches::Current().block_top_navigation_without_activation) {
      accessor->ReportNavigationError(target, kBlockedTopNavigationText);
      return false;
    }
    accessor->ReportNavigationWarning(
        "Frame with URL '" + DocumentUrlOf(accessor) +
        "' attempted to navigate its top-level "
        "window with origin '" +
        OriginTextOf(target) +
        "'. Navigating the top-level window from "
        "a cross-origin frame without a user gesture will soon be refused.");
    return true;
  }
  if (!allowed && !reason.empty()) accessor->ReportNavigationError(target, reason);
  return allowed;
}

bool Frame::IsCrossOriginToTop() {
  base::RefPtr<runtime_base::SecurityOrigin> origin = OriginOf(this);
  base::RefPtr<runtime_base::SecurityOrigin> top_origin = OriginOf(Top());
  if (origin == nullptr || top_origin == nullptr) return false;
  return !origin->CanAccess(*top_origin);
}

void InProcessFrame::ReportNavigationError(Frame* target, const std::string& reason) {
  if (window_ == nullptr) return;
  window_->AddConsoleError("Unsafe attempt to initiate navigation for frame with origin '" +
                           OriginTextOf(target) + "' from frame with URL '" + DocumentUrlOf(this) +
                           "'. " + reason);
}

void InProcessFrame::ReportNavigationWarning(const std::string& text) {
  if (window_ == nullptr) return;
  ConsoleMessage message;
  message.source = kConsoleSourceOther;
  message.level = kConsoleLevelWarning;
  message.text = text;
  window_->console().AddMessage(std::move(message));
}

}  // namespace engine
