#include "app/api/window/internal/script_window_members.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/registered_index.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_loading.h"
#include "app/api/menu/menu_object.h"
#include "app/api/page/page_preference_record.h"
#include "app/api/page/page_view_object.h"
#include "app/api/window/host_window.h"
#include "app/api/window/image_command_record.h"
#include "app/api/window/script_window_object.h"
#include "app/api/window/taskbar_integration.h"
#include "app/host/application_object.h"
#include "app/host/window_options.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/ui/views/dip_conversion.h"
#include "runtime_base/ui/views/shell_properties.h"
#include "win/com/com.h"
#include "win/geometry.h"
#include "win/desktop/non_client_metrics.h"
#include "win/shell/taskbar_list.h"
#include "win/desktop/system_metrics.h"

namespace app {

namespace {

// A member that is one call of a window operation: the holder's HostWindow runs `method` with the
// converted arguments, and its result is the member's.
template <typename R, typename Class, typename... Args>
v8::Local<v8::FunctionTemplate> ForwardTemplate(v8::Isolate* isolate, R (Class::*method)(Args...)) {
  return CreateCheckedMemberTemplate(
      isolate, base::BindRepeating([method](ScriptWindowObject* self, Args... args) -> R {
        return (static_cast<Class*>(self->host_window())->*method)(args...);
      }));
}
template <typename R, typename Class, typename... Args>
v8::Local<v8::FunctionTemplate> ForwardTemplate(v8::Isolate* isolate,
                                                R (Class::*method)(Args...) const) {
  return CreateCheckedMemberTemplate(
      isolate, base::BindRepeating([method](ScriptWindowObject* self, Args... args) -> R {
        return (static_cast<const Class*>(self->host_window())->*method)(args...);
      }));
}

// Sets the members on the class's prototype, in their order.
class MemberInstaller {
 public:
  MemberInstaller(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype)
      : isolate_(isolate), prototype_(prototype) {}

  // A member of the object itself.
  template <typename Method>
  MemberInstaller& Own(const char* name, Method method) {
    InstallCheckedMethod(isolate_, prototype_, name, method);
    return *this;
  }
  // A member forwarded to the HostWindow.
  template <typename Method>
  MemberInstaller& Forward(const char* name, Method method) {
    prototype_->Set(MakeInternalizedString(name), ForwardTemplate(isolate_, method));
    return *this;
  }
  template <typename Method>
  MemberInstaller& Getter(const char* name, Method method) {
    InstallCheckedGetter(isolate_, prototype_, name, method);
    return *this;
  }

 private:
  v8::Local<v8::String> MakeInternalizedString(const char* name) {
    return v8::String::NewFromUtf8(isolate_, name, v8::NewStringType::kInternalized)
        .ToLocalChecked();
  }

  v8::Isolate* isolate_;
  v8::Local<v8::ObjectTemplate> prototype_;
};

}  // namespace

void InstallWindowMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype) {
  using W = ScriptWindowObject;
  using H = HostWindow;
  using B = WindowBase;
  MemberInstaller(isolate, prototype)
      .Forward("requestClose", &H::Close)
      .Own("takeFocus", &W::TakeFocus)
      .Own("releaseFocus", &W::ReleaseFocus)
      .Forward("hasFocus", &H::IsFocused)
      .Forward("reveal", &H::Show)
      .Own("revealWithoutFocus", &W::RevealWithoutFocus)
      .Forward("conceal", &H::Hide)
      .Forward("isRevealed", &H::IsVisible)
      .Forward("acceptsInput", &H::IsEnabled)
      .Forward("maximizeFrame", &H::Maximize)
      .Forward("unmaximizeFrame", &H::Unmaximize)
      .Forward("isFrameMaximized", &H::IsMaximized)
      .Forward("minimizeFrame", &H::Minimize)
      .Forward("restoreFrame", &H::Restore)
      .Forward("isFrameMinimized", &H::IsMinimized)
      .Forward("setFullScreenMode", &H::SetFullScreen)
      .Forward("isFullScreenMode", &H::IsFullScreen)
      .Own("lockAspectRatio", &W::LockAspectRatio)
      .Own("showPreview", &W::ShowPreview)
      .Forward("closePreview", &B::ClosePreview)
      .Own("parentWindow", &W::GetParentWindow)
      .Own("childWindows", &W::GetChildWindows)
      .Own("getAttachedView", &W::GetAttachedView)
      .Own("setAttachedView", &W::SetAttachedView)
      .Own("isModal", &W::IsModal)
      .Own("getNativeHandle", &W::GetNativeHandle)
      .Forward("getFrameBounds", &H::GetBounds)
      .Own("setFrameBounds", &W::SetFrameBounds)
      .Forward("getFrameSize", &B::GetSize)
      .Own("setFrameSize", &W::SetFrameSize)
      .Forward("getClientBounds", &H::GetContentBounds)
      .Own("setClientBounds", &W::SetClientBounds)
      .Forward("getClientSize", &H::GetContentSize)
      .Own("setClientSize", &W::SetClientSize)
      .Own("setSmallestSize", &W::SetSmallestSize)
      .Forward("getSmallestSize", &B::GetMinimumSize)
      .Own("setLargestSize", &W::SetLargestSize)
      .Forward("getLargestSize", &B::GetMaximumSize)
      .Own("setOffsetHint", &W::SetOffsetHint)
      .Forward("setResizable", &H::SetResizable)
      .Forward("isResizable", &H::IsResizable)
      .Forward("setMovable", &H::SetMovable)
      .Forward("isMovable", &H::IsMovable)
      .Forward("setMinimizable", &H::SetMinimizable)
      .Forward("isMinimizable", &H::IsMinimizable)
      .Forward("setMaximizable", &H::SetMaximizable)
      .Forward("isMaximizable", &H::IsMaximizable)
      .Forward("setFullScreenAllowed", &H::SetFullScreenAllowed)
      .Forward("isFullScreenAllowed", &H::IsFullScreenAllowed)
      .Forward("setClosable", &H::SetClosable)
      .Forward("isClosable", &H::IsClosable)
      .Own("setTopmost", &W::SetTopmost)
      .Forward("isTopmost", &H::IsTopmost)
      .Forward("centerOnScreen", &H::Center)
      .Own("setFramePosition", &W::SetFramePosition)
      .Forward("getFramePosition", &B::GetPosition)
      .Forward("setCaption", &H::SetTitle)
      .Forward("getCaption", &H::GetTitle)
      .Forward("setFlashing", &H::SetFlashing)
      .Forward("setHiddenFromTaskbar", &H::SetHiddenFromTaskbar)
      .Forward("setBorderlessFullScreen", &H::SetBorderlessFullScreen)
      .Forward("isBorderlessFullScreen", &H::IsBorderlessFullScreen)
      .Forward("setLockedFullScreen", &H::SetLockedFullScreen)
      .Forward("isLockedFullScreen", &H::IsLockedFullScreen)
      .Forward("setBackdropColor", &H::SetBackgroundColor)
      .Forward("setShadowEnabled", &H::SetShadowEnabled)
      .Forward("isShadowEnabled", &H::IsShadowEnabled)
      .Forward("setOpacityLevel", &H::SetOpacity)
      .Forward("getOpacityLevel", &H::GetOpacity)
      .Forward("setLinkedText", &B::SetLinkedText)
      .Forward("getLinkedText", &B::GetLinkedText)
      .Forward("setLinkedFlag", &B::SetLinkedFlag)
      .Forward("isLinkedFlag", &B::IsLinkedFlag)
      .Own("setClickThrough", &W::SetClickThrough)
      .Forward("setCaptureExcluded", &H::SetCaptureExcluded)
      .Forward("setFocusable", &H::SetFocusable)
      .Forward("triggerPrimaryAction", &B::TriggerPrimaryAction)
      .Forward("triggerSecondaryAction", &B::TriggerSecondaryAction)
      .Forward("queryActionState", &B::QueryActionState)
      .Own("setTaskbarProgress", &W::SetTaskbarProgress)
      .Own("setOverlayImage", &W::SetOverlayImage)
      .Own("setTaskbarButtons", &W::SetTaskbarButtons)
      .Own("attachMenu", &W::AttachMenu)
      .Forward("setMenuBarAutoHide", &H::SetMenuBarAutoHide)
      .Forward("isMenuBarAutoHide", &H::IsMenuBarAutoHide)
      .Forward("setMenuBarShown", &H::SetMenuBarVisible)
      .Forward("isMenuBarShown", &H::IsMenuBarVisible)
      .Forward("setSpanFlag", &B::SetSpanFlag)
      .Forward("isSpanFlag", &B::IsSpanFlag)
      .Own("setSurfaceStyle", &W::SetSurfaceStyle)
      .Own("setAccessoryItems", &W::SetAccessoryItems)
      .Forward("refreshAccessoryItem", &B::RefreshAccessoryItem)
      .Own("setFallbackAccessoryItem", &W::SetFallbackAccessoryItem)
      .Own("addMessageHook", &W::AddMessageHook)
      .Own("hasMessageHook", &W::HasMessageHook)
      .Own("removeMessageHook", &W::RemoveMessageHook)
      .Own("removeAllMessageHooks", &W::RemoveAllMessageHooks)
      .Own("setTaskbarPreviewClip", &W::SetTaskbarPreviewClip)
      .Own("setTaskbarPreviewTooltip", &W::SetTaskbarPreviewTooltip)
      .Own("setShellProperties", &W::SetShellProperties)
      .Own("setFrameIcon", &W::SetFrameIcon)
      .Getter("windowId", &W::GetRegistryId)
      .Getter("pageView", &W::GetPageView);
}

}  // namespace app
