#include "runtime_base/ui/desktop_dump.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text/utf_conversion.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "win/desktop/client_coordinates.h"
#include "win/desktop/clipboard.h"
#include "win/desktop/desktop_snapshot.h"
#include "win/dialogs/dialog_responder.h"
#include "win/desktop/drag_drop.h"
#include "win/desktop/input.h"
#include "win/desktop/monitors.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/notification_area_state.h"
#include "win/desktop/png_file.h"
#include "win/power_requests.h"
#include "win/desktop/system_pictures.h"
#include "win/desktop/taskbar_state.h"
#include "win/services/toast_runtime.h"
#include "win/desktop/window_attributes.h"
#include "win/desktop/window_state.h"
#include "win/desktop/window_surface.h"

namespace runtime_base {
namespace {

constexpr const char* kOwnKeys[] = {
    "active",   "clipboard",        "dialogs",       "drags",  "focus",         "hotKeys",
    "monitors", "notificationArea", "powerRequests", "toasts", "unplayedInput", "windows"};

struct Sections {
  std::mutex lock;
  std::map<std::string, DesktopDumpSection> sections;
  std::map<std::string, DesktopDumpPictures> pictures;
  std::map<std::string, DesktopDumpFiles> files;
};

Sections& GetSections() {
  static Sections* const sections = new Sections;
  return *sections;
}

using Dictionary = std::unique_ptr<base::ValueDictionary>;
using List = std::unique_ptr<base::ValueList>;

Dictionary NewDictionary() { return std::make_unique<base::ValueDictionary>(); }
List NewList() { return std::make_unique<base::ValueList>(); }
std::unique_ptr<base::Value> Null() { return std::make_unique<base::Value>(); }

std::unique_ptr<base::Value> Number(std::uint64_t value) {
  if (value <= 0x7FFFFFFF) return base::MakeIntegerValue(static_cast<std::int32_t>(value));
  return base::MakeDoubleValue(static_cast<double>(value));  // exact below 2^53
}

std::unique_ptr<base::Value> Handle(const void* handle) {
  if (handle == nullptr) return Null();
  return Number(reinterpret_cast<std::uintptr_t>(handle));
}

// Style words read best in hexadecimal, as they are defined.
std::string Hex(win::DWORD word) {
  char text[16];
  snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(word));
  return text;
}

List Rect(const win::RECT& rect) {
  List list = NewList();
  list->AddInteger(rect.left);
  list->AddInteger(rect.top);
  list->AddInteger(win::RectWidth(rect));
  list->AddInteger(win::RectHeight(rect));
  return list;
}

List Pair(int first, int second) {
  List list = NewList();
  list->AddInteger(first);
  list->AddInteger(second);
  return list;
}

List Texts(const std::vector<std::u16string>& texts) {
  List list = NewList();
  for (const std::u16string& text : texts) list->AddString16(text);
  return list;
}

List ModifierNames(win::UINT modifiers) {
  List list = NewList();
  if (modifiers & win::kModControl) list->AddString("ctrl");
  if (modifiers & win::kModAlt) list->AddString("alt");
  if (modifiers & win::kModShift) list->AddString("shift");
  if (modifiers & win::kModWin) list->AddString("win");
  return list;
}

List EffectNames(win::DWORD effects) {
  List list = NewList();
  if (effects & win::kDropEffectCopy) list->AddString("copy");
  if (effects & win::kDropEffectMove) list->AddString("move");
  if (effects & win::kDropEffectLink) list->AddString("link");
  return list;
}

std::string WindowPngName(std::size_t index) {
  return "window-" + std::to_string(index + 1) + ".png";
}
std::string MonitorPngName(std::size_t index) {
  return "monitor-" + std::to_string(index + 1) + ".png";
}

bool GetsPng(const win::WindowSnapshot& window) {
  const int width = win::RectWidth(window.bounds);
  const int height = win::RectHeight(window.bounds);
  return (window.style & win::kWsVisible) && width > 0 && height > 0 &&
         width <= win::kMaxSurfaceSide && height <= win::kMaxSurfaceSide;
}

bool MonitorGetsPng(const win::MonitorDescription& monitor) {
  return win::RectWidth(monitor.bounds) <= win::kMaxSurfaceSide &&
         win::RectHeight(monitor.bounds) <= win::kMaxSurfaceSide;
}

std::vector<win::HMONITOR> MonitorHandles() {
  std::vector<win::HMONITOR> handles;
  win::EnumDisplayMonitors(
      nullptr, nullptr,
      [](win::HMONITOR monitor, void*, win::RECT*, win::LPARAM data) -> win::BOOL {
        reinterpret_cast<std::vector<win::HMONITOR>*>(data)->push_back(monitor);
        return 1;
      },
      reinterpret_cast<win::LPARAM>(&handles));
  return handles;
}

List MonitorsRecord() {
  List list = NewList();
  const std::vector<win::MonitorDescription> monitors = win::GetDesktopMonitors();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const win::MonitorDescription& monitor = monitors[i];
    Dictionary entry = NewDictionary();
    entry->StoreForKey("bounds", Rect(monitor.bounds));
    entry->StoreForKey("workArea", Rect(monitor.work_area));
    entry->StoreDoubleForKey("scale", monitor.scale);
    entry->StoreIntegerForKey("rotation", monitor.rotation);
    entry->StoreBooleanForKey("touch", monitor.touch);
    entry->StoreBooleanForKey("primary", i == 0);
    entry->StoreIntegerForKey("dpi", static_cast<int>(monitor.scale * win::kDefaultDpi + 0.5));
    if (MonitorGetsPng(monitor)) {
      entry->StoreStringForKey("png", MonitorPngName(i));
    } else {
      entry->StoreForKey("png", Null());
    }
    list->AddLast(std::move(entry));
  }
  return list;
}

// An icon's [width, height]; null when the window holds none ([0, 0] for a handle since destroyed).
std::unique_ptr<base::Value> IconRecord(bool set, int width, int height) {
  if (!set) return Null();
  return Pair(width, height);
}

// An icon the taskbar copied: {"size": [w, h], "digest": "0x..."}, or "none".
std::unique_ptr<base::Value> TaskbarIcon(const std::optional<win::TaskbarIconRecord>& icon) {
  if (!icon) return base::MakeStringValue("none");
  Dictionary entry = NewDictionary();
  entry->StoreForKey("size", Pair(icon->width, icon->height));
  char digest[24];
  snprintf(digest, sizeof(digest), "0x%016llX", static_cast<unsigned long long>(icon->digest));
  entry->StoreStringForKey("digest", digest);
  return entry;
}

const char* ProgressStateName(win::DWORD state) {
  switch (state) {
    case win::kTbpfIndeterminate:
      return "indeterminate";
    case win::kTbpfNormal:
      return "normal";
    case win::kTbpfError:
      return "error";
    case win::kTbpfPaused:
      return "paused";
    default:
      return "none";
  }
}

std::unique_ptr<base::Value> TaskbarRecord(const std::optional<win::TaskbarWindowState>& state) {
  if (!state) return Null();
  Dictionary record = NewDictionary();
  record->StoreStringForKey("tab", state->tab_present ? "present" : "deleted");
  record->StoreBooleanForKey("fullscreen", state->marked_fullscreen);
  record->StoreBooleanForKey("buttonsAdded", state->buttons_added);
  List buttons = NewList();
  for (const win::TaskbarThumbButtonRecord& button : state->buttons) {
    Dictionary entry = NewDictionary();
    entry->StoreForKey("id", Number(button.id));
    entry->StoreStringForKey("mask", Hex(button.mask));
    entry->StoreStringForKey("flags", Hex(button.flags));
    entry->StoreString16AtPath("tip", button.tip);
    entry->StoreForKey("icon", TaskbarIcon(button.icon));
    buttons->AddLast(std::move(entry));
  }
  record->StoreForKey("buttons", std::move(buttons));
  Dictionary progress = NewDictionary();
  progress->StoreStringForKey("state", ProgressStateName(state->progress_state));
  progress->StoreForKey("completed", Number(state->progress_completed));
  progress->StoreForKey("total", Number(state->progress_total));
  record->StoreForKey("progress", std::move(progress));
  Dictionary overlay = NewDictionary();
  overlay->StoreForKey("icon", TaskbarIcon(state->overlay_icon));
  overlay->StoreString16AtPath("description", state->overlay_description);
  record->StoreForKey("overlay", std::move(overlay));
  if (state->thumbnail_clip) {
    record->StoreForKey("clip", Rect(*state->thumbnail_clip));
  } else {
    record->StoreForKey("clip", Null());
  }
  if (state->thumbnail_tooltip) {
    record->StoreString16AtPath("tooltip", *state->thumbnail_tooltip);
  } else {
    record->StoreForKey("tooltip", Null());
  }
  return record;
}

// The toasts shown, oldest first: the id, the application's id, the XML and what became of it.
List ToastsRecord() {
  List list = NewList();
  for (const win::ToastRecord& toast : win::GetToastRecords()) {
    Dictionary entry = NewDictionary();
    entry->StoreForKey("id", Number(static_cast<std::uint64_t>(toast.id)));
    entry->StoreString16AtPath("applicationId", toast.application_id);
    entry->StoreStringForKey("xml", toast.xml);
    entry->StoreStringForKey("state", win::ToastStateName(toast.state));
    list->AddLast(std::move(entry));
  }
  return list;
}

// The notification area's icons in the order added: the key (window, id), the hover text, the
// balloon, the slot, the application's notes and the images.
List NotificationAreaRecord() {
  List list = NewList();
  for (const win::NotificationAreaIconRecord& icon : win::GetNotificationAreaIcons()) {
    Dictionary entry = NewDictionary();
    entry->StoreForKey("window", Handle(icon.window));
    entry->StoreForKey("id", Number(icon.id));
    entry->StoreForKey("callbackMessage", Number(icon.callback_message));
    entry->StoreString16AtPath("tip", icon.tip);
    if (icon.balloon) {
      Dictionary balloon = NewDictionary();
      balloon->StoreString16AtPath("title", icon.balloon->title);
      balloon->StoreString16AtPath("text", icon.balloon->text);
      balloon->StoreStringForKey("flags", Hex(icon.balloon->flags));
      balloon->StoreForKey("icon", TaskbarIcon(icon.balloon->icon));
      balloon->StoreStringForKey("state", icon.balloon->state);
      entry->StoreForKey("balloon", std::move(balloon));
    } else {
      entry->StoreForKey("balloon", Null());
    }
    win::RECT slot;
    if (win::GetNotificationAreaIconRect(icon.window, icon.id, &slot)) {
      entry->StoreForKey("rect", Rect(slot));
    } else {
      entry->StoreForKey("rect", Null());
    }
    entry->StoreString16AtPath("titleText", icon.title_text);
    entry->StoreIntegerForKey("indicatorMode", icon.indicator_mode);
    entry->StoreForKey("icon", TaskbarIcon(icon.icon));
    entry->StoreForKey("alternateIcon", TaskbarIcon(icon.alternate_icon));
    list->AddLast(std::move(entry));
  }
  return list;
}

const char* ShowState(win::DWORD style) {
  if (style & win::kWsMinimize) return "minimized";
  if (style & win::kWsMaximize) return "maximized";
  return "normal";
}

std::optional<win::RECT> ClientAreaInScreen(win::HWND window) {
  win::RECT client;
  win::POINT origin{0, 0};
  if (!win::GetClientRect(window, &client) || !win::ScreenToClient(window, &origin)) {
    return std::nullopt;
  }
  return win::RECT{-origin.x, -origin.y, -origin.x + win::RectWidth(client),
                   -origin.y + win::RectHeight(client)};
}

// A window's client area in screen pixels [x, y, width, height] (what shows its contents, so
// pixel checks can find a point of the contents in the window's image); null for a window that
// went. A captured window's is the one it had when captured (it may have gone since).
std::unique_ptr<base::Value> ClientAreaRecord(win::HWND window,
                                              const std::optional<win::RECT>* captured) {
  const std::optional<win::RECT> area =
      captured != nullptr ? *captured : ClientAreaInScreen(window);
  return area.has_value() ? Rect(*area) : Null();
}

// A hidden window without a title or a size is plumbing (the notification area's host window,
// which hears the taskbar's broadcasts, or a popup stack's owner): nothing a user could see or
// name, so the dump leaves it out.
bool IsPlumbingWindow(const win::WindowSnapshot& window) {
  return (window.style & win::kWsVisible) == 0 && window.title.empty() &&
         win::RectWidth(window.bounds) <= 0 && win::RectHeight(window.bounds) <= 0;
}

List WindowsRecord(const win::DesktopSnapshot& snapshot, const CapturedDesktopWindows* captured) {
  List list = NewList();
  for (std::size_t i = 0; i < snapshot.windows.size(); ++i) {
    const win::WindowSnapshot& window = snapshot.windows[i];
    if (IsPlumbingWindow(window)) continue;
    const std::optional<win::RECT>* captured_area =
        captured != nullptr && captured->client_areas.size() == snapshot.windows.size()
            ? &captured->client_areas[i]
            : nullptr;
    Dictionary entry = NewDictionary();
    entry->StoreForKey("handle", Handle(window.window));
    entry->StoreString16AtPath("class", window.class_name);
    entry->StoreString16AtPath("title", window.title);
    entry->StoreStringForKey("style", Hex(window.style));
    entry->StoreStringForKey("exStyle", Hex(window.ex_style));
    entry->StoreForKey("bounds", Rect(window.bounds));
    entry->StoreForKey("restoredBounds", Rect(window.restored));
    entry->StoreForKey("clientArea", ClientAreaRecord(window.window, captured_area));
    entry->StoreStringForKey("showState", ShowState(window.style));
    entry->StoreBooleanForKey("visible", (window.style & win::kWsVisible) != 0);
    entry->StoreBooleanForKey("enabled", (window.style & win::kWsDisabled) == 0);
    entry->StoreBooleanForKey("active", window.window == snapshot.active);
    entry->StoreBooleanForKey("topmost", (window.ex_style & win::kWsExTopmost) != 0);
    entry->StoreForKey("owner", Handle(window.owner));
    entry->StoreIntegerForKey("alpha", window.alpha);
    Dictionary icons = NewDictionary();
    icons->StoreForKey("small", IconRecord(window.has_small_icon, window.small_icon_width,
                                           window.small_icon_height));
    icons->StoreForKey(
        "big", IconRecord(window.has_big_icon, window.big_icon_width, window.big_icon_height));
    entry->StoreForKey("icons", std::move(icons));
    entry->StoreStringForKey("closeItem", window.close_item_state == 0 ? "enabled" : "disabled");
    entry->StoreForKey("displayAffinity", Number(window.display_affinity));
    entry->StoreForKey("flashing", Number(window.flashing));
    if (window.has_surface) {
      entry->StoreForKey("surface", Pair(window.surface_width, window.surface_height));
    } else {
      entry->StoreForKey("surface", Null());
    }
    entry->StoreForKey("taskbar", TaskbarRecord(window.taskbar));
    if (GetsPng(window)) {
      entry->StoreStringForKey("png", WindowPngName(i));
    } else {
      entry->StoreForKey("png", Null());
    }
    list->AddLast(std::move(entry));
  }
  return list;
}

List HotKeysRecord() {
  List list = NewList();
  for (const win::RegisteredHotKey& hot_key : win::GetRegisteredHotKeys()) {
    Dictionary entry = NewDictionary();
    entry->StoreForKey("window", Handle(hot_key.window));
    entry->StoreIntegerForKey("id", hot_key.id);
    entry->StoreForKey("modifiers", ModifierNames(hot_key.modifiers));
    entry->StoreIntegerForKey("key", static_cast<int>(hot_key.key));
    list->AddLast(std::move(entry));
  }
  return list;
}

List PowerRequestsRecord() {
  List list = NewList();
  for (const win::PowerRequestRecord& request : win::GetPowerRequests()) {
    Dictionary entry = NewDictionary();
    entry->StoreForKey("request", Number(request.request));
    entry->StoreStringForKey("reason", base::ConvertWideToUtf8(request.reason));
    List kinds = NewList();
    for (win::PowerRequestType type : request.types)
      kinds->AddString(win::PowerRequestTypeName(type));
    entry->StoreForKey("kinds", std::move(kinds));
    list->AddLast(std::move(entry));
  }
  return list;
}

std::string ClipboardFormatName(std::uint32_t format) {
  if (format == win::kClipboardText) return "text";
  if (format == win::kClipboardUnicodeText) return "unicode-text";
  std::u16string name;
  if (win::GetClipboardFormatName(format, &name)) return base::ConvertWideToUtf8(name);
  return "format-" + std::to_string(format);
}

Dictionary ClipboardRecord() {
  Dictionary record = NewDictionary();
  List formats = NewList();
  for (std::uint32_t format : win::GetClipboardFormats()) {
    formats->AddString(ClipboardFormatName(format));
  }
  record->StoreForKey("formats", std::move(formats));
  record->StoreForKey("sequence", Number(win::GetClipboardSequenceNumber()));
  return record;
}

std::string DialogPngName(std::size_t index) {
  return "dialog-" + std::to_string(index + 1) + ".png";
}

List DialogsRecord(const std::vector<win::DialogRecord>& dialogs) {
  List list = NewList();
  for (std::size_t i = 0; i < dialogs.size(); ++i) {
    const win::DialogRecord& asked = dialogs[i];
    Dictionary entry = NewDictionary();
    entry->StoreStringForKey("kind", win::DialogKindName(asked.question.kind));
    entry->StoreString16AtPath("title", asked.question.title);
    entry->StoreString16AtPath("text", asked.question.text);
    entry->StoreBooleanForKey("answered", asked.answer.has_value());
    const bool cancelled = !asked.answer || asked.answer->cancelled;
    entry->StoreBooleanForKey("cancelled", cancelled);
    if (asked.answer && !cancelled) {
      entry->StoreForKey("paths", Texts(asked.answer->paths));
      entry->StoreIntegerForKey("button", asked.answer->button);
    }
    if (asked.question.kind == win::DialogKind::kTextInput) {
      entry->StoreString16AtPath("initialValue", asked.question.value);
      if (asked.answer && !cancelled) {
        entry->StoreString16AtPath("value", asked.answer->value.value_or(asked.question.value));
      }
    }
    if (asked.question.kind == win::DialogKind::kColor) {
      entry->StoreIntegerForKey("initialColor", static_cast<int32_t>(asked.question.color));
      entry->StoreIntegerForKey("flags", static_cast<int32_t>(asked.question.flags));
      if (asked.answer && !cancelled && asked.answer->color) {
        entry->StoreIntegerForKey("color", static_cast<int32_t>(*asked.answer->color));
      }
    }
    entry->StoreStringForKey("png", DialogPngName(i));
    list->AddLast(std::move(entry));
  }
  return list;
}

List DragsRecord() {
  List list = NewList();
  for (const win::DesktopDrag& drag : win::GetRecordedDrags()) {
    Dictionary entry = NewDictionary();
    entry->StoreForKey("paths", Texts(drag.paths));
    entry->StoreForKey("imageSize", Pair(drag.image_width, drag.image_height));
    entry->StoreForKey("allowedEffects", EffectNames(drag.allowed_effects));
    entry->StoreForKey("start", Pair(drag.start.x, drag.start.y));
    list->AddLast(std::move(entry));
  }
  return list;
}

const char* InputTypeName(const ScenarioInputEntry& entry) {
  if (entry.request) return ApplicationRequestTypeName(entry.request->kind);
  if (entry.screen_reader) return "screenReader";
  if (entry.thumbnail_button) return "thumbnail";
  if (entry.power) return "power";
  if (entry.notification_icon) return "notificationIcon";
  if (entry.taskbar_restart) return "taskbarRestart";
  if (entry.fail_next_icon_add) return "failNextIconAdd";
  if (entry.accent_color) return "accentColor";
  if (entry.setting_change) return "settingChange";
  if (!entry.input) return "monitors";
  switch (entry.input->kind) {
    case win::InjectedInput::kKey:
      return "key";
    case win::InjectedInput::kMouseMove:
      return "move";
    case win::InjectedInput::kMouseButton:
      switch (entry.button_half) {
        case ScenarioButtonHalf::kBoth:
          return "click";
        case ScenarioButtonHalf::kPress:
          return "press";
        case ScenarioButtonHalf::kRelease:
          return "release";
      }
      return "click";
    case win::InjectedInput::kWheel:
      return "wheel";
    case win::InjectedInput::kAppCommand:
      return "command";
    case win::InjectedInput::kTouchDown:
    case win::InjectedInput::kTouchMove:
    case win::InjectedInput::kTouchUp:
      return "touch";
  }
  return "unknown";
}

List UnplayedRecord(const DesktopDumpExtras& extras) {
  List list = NewList();
  for (std::size_t i = 0; i < extras.unplayed_input.size(); ++i) {
    const ScenarioInputEntry& unplayed = extras.unplayed_input[i];
    Dictionary entry = NewDictionary();
    entry->StoreForKey("index", Number(extras.first_unplayed_index + i));
    entry->StoreStringForKey("type", InputTypeName(unplayed));
    if (!unplayed.when_visible.empty()) {
      entry->StoreString16AtPath("whenVisible", unplayed.when_visible);
    }
    entry->StoreIntegerForKey("after", unplayed.after_ms);
    list->AddLast(std::move(entry));
  }
  return list;
}

bool IsOwnKey(const std::string& key) {
  for (const char* own : kOwnKeys) {
    if (key == own) return true;
  }
  return false;
}

// The dump folder, opened once: every file is written into it as a new temporary file (never
// through a link, never over another file) and then renamed over its name, so a link planted
// under a dump file's name is replaced, and what it points to is left alone.
class DumpFolder {
 public:
  DumpFolder() = default;
  DumpFolder(const DumpFolder&) = delete;
  DumpFolder& operator=(const DumpFolder&) = delete;
  ~DumpFolder() {
    if (descriptor_ >= 0) close(descriptor_);
  }

  // Makes the folder when missing; refuses one that is not a folder or that another user owns
  // (who could read the dump or swap its files).
  bool Open(const std::string& folder, std::string* error) {
    folder_ = folder;
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = folder + ": cannot be made: " + strerror(errno);
      return false;
    }
    descriptor_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat status;
    if (descriptor_ < 0 || fstat(descriptor_, &status) != 0 || !S_ISDIR(status.st_mode)) {
      *error = folder + ": not a folder";
      return false;
    }
    if (status.st_uid != geteuid()) {
      *error = folder + ": the folder belongs to another user; no dump is written there";
      return false;
    }
    return true;
  }

  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }

  bool WriteFile(const std::string& name, std::string_view bytes, std::string* error) {
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTemporaryAttempts; ++attempt) {
      temporary = "." + name + "." + std::to_string(getpid()) + "." +
                  std::to_string(next_temporary_++) + ".tmp";
      fd = openat(descriptor_, temporary.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0 && errno != EEXIST) break;
    }
    const std::string path = PathOf(name);
    if (fd < 0) {
      *error = path + ": cannot be written: " + strerror(errno);
      return false;
    }
    bool written = WriteAll(fd, bytes);
    int saved = errno;
    written = close(fd) == 0 && written;
    if (written && renameat(descriptor_, temporary.c_str(), descriptor_, name.c_str()) == 0) {
      return true;
    }
    if (saved == 0) saved = errno;
    unlinkat(descriptor_, temporary.c_str(), 0);
    *error = path + ": cannot be written: " + strerror(saved);
    return false;
  }

 private:
  static constexpr int kTemporaryAttempts = 100;

  static bool WriteAll(int fd, std::string_view bytes) {
    errno = 0;
    while (!bytes.empty()) {
      const ssize_t done = write(fd, bytes.data(), bytes.size());
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
  }

  std::string folder_;
  int descriptor_ = -1;
  std::uint64_t next_temporary_ = 0;
};

bool WritePng(DumpFolder& folder, const std::string& name, const win::SurfaceImage& image,
              std::string* error) {
  std::string bytes;
  if (!win::EncodePng(image, &bytes, error)) {
    *error = folder.PathOf(name) + ": " + *error;
    return false;
  }
  return folder.WriteFile(name, bytes, error);
}

}  // namespace

bool RegisterDesktopDumpSection(const std::string& key, DesktopDumpSection section) {
  if (key.empty() || IsOwnKey(key) || section == nullptr) return false;
  Sections& sections = GetSections();
  std::lock_guard<std::mutex> hold(sections.lock);
  sections.sections[key] = section;
  return true;
}

bool RegisterDesktopDumpPictures(const std::string& key, DesktopDumpPictures pictures) {
  if (key.empty() || IsOwnKey(key) || pictures == nullptr) return false;
  Sections& sections = GetSections();
  std::lock_guard<std::mutex> hold(sections.lock);
  sections.pictures[key] = pictures;
  return true;
}

bool RegisterDesktopDumpFiles(const std::string& key, DesktopDumpFiles files) {
  if (key.empty() || IsOwnKey(key) || files == nullptr) return false;
  Sections& sections = GetSections();
  std::lock_guard<std::mutex> hold(sections.lock);
  sections.files[key] = files;
  return true;
}

win::SurfaceImage DrawDialogRecordPicture(const win::DialogRecord& record) {
  const win::DialogQuestion& question = record.question;
  win::DialogPicture picture;
  picture.title = question.title;
  picture.text = question.text;
  picture.buttons = question.buttons;
  picture.check_label = question.check_label;
  picture.checked =
      record.answer && record.answer->checked ? *record.answer->checked : question.checked;
  // A text input shows the text the user left in its field.
  picture.has_field = question.kind == win::DialogKind::kTextInput;
  picture.field_text =
      record.answer && record.answer->value ? *record.answer->value : question.value;
  return win::DrawDialogPicture(picture, win::kDefaultDpi);
}

namespace {

std::unique_ptr<base::Value> MakeRecord(const win::DesktopSnapshot& snapshot,
                                        const std::vector<win::DialogRecord>& dialogs,
                                        const DesktopDumpExtras& extras) {
  Dictionary record = NewDictionary();
  record->StoreForKey("active", Handle(snapshot.active));
  record->StoreForKey("focus", Handle(snapshot.focus));
  record->StoreForKey("clipboard", ClipboardRecord());
  record->StoreForKey("dialogs", DialogsRecord(dialogs));
  record->StoreForKey("drags", DragsRecord());
  record->StoreForKey("hotKeys", HotKeysRecord());
  record->StoreForKey("monitors", MonitorsRecord());
  record->StoreForKey("notificationArea", NotificationAreaRecord());
  record->StoreForKey("powerRequests", PowerRequestsRecord());
  record->StoreForKey("toasts", ToastsRecord());
  record->StoreForKey("unplayedInput", UnplayedRecord(extras));
  record->StoreForKey("windows", WindowsRecord(snapshot, extras.windows));
  std::map<std::string, DesktopDumpSection> sections;
  {
    Sections& registered = GetSections();
    std::lock_guard<std::mutex> hold(registered.lock);
    sections = registered.sections;
  }
  for (const auto& [key, section] : sections) {
    std::unique_ptr<base::Value> value = section();
    record->StoreForKey(key, value != nullptr ? std::move(value) : Null());
  }
  return record;
}

}  // namespace

std::unique_ptr<base::Value> MakeDesktopRecord(const DesktopDumpExtras& extras) {
  return MakeRecord(win::GetDesktopSnapshot(), win::DialogResponder::Get().Asked(), extras);
}

bool DesktopShowsWindows() {
  const win::DesktopSnapshot snapshot = win::GetDesktopSnapshot();
  for (const win::WindowSnapshot& window : snapshot.windows) {
    if (GetsPng(window)) return true;
  }
  return false;
}

bool DesktopShowsWindowsBesides(const CapturedDesktopWindows& captured) {
  const win::DesktopSnapshot snapshot = win::GetDesktopSnapshot();
  for (const win::WindowSnapshot& window : snapshot.windows) {
    if (!GetsPng(window)) continue;
    const bool shown_then =
        std::any_of(captured.snapshot.windows.begin(), captured.snapshot.windows.end(),
                    [&](const win::WindowSnapshot& then) {
                      return then.window == window.window && GetsPng(then);
                    });
    if (!shown_then) return true;
  }
  return false;
}

CapturedDesktopWindows CaptureDesktopWindows() {
  CapturedDesktopWindows captured;
  captured.snapshot = win::GetDesktopSnapshot();
  captured.images.resize(captured.snapshot.windows.size());
  captured.client_areas.resize(captured.snapshot.windows.size());
  for (std::size_t i = 0; i < captured.snapshot.windows.size(); ++i) {
    captured.client_areas[i] = ClientAreaInScreen(captured.snapshot.windows[i].window);
    if (GetsPng(captured.snapshot.windows[i])) {
      win::RenderWindowImage(captured.snapshot.windows[i].window, &captured.images[i]);
    }
  }
  const std::vector<win::HMONITOR> monitors = MonitorHandles();
  captured.monitor_images.resize(monitors.size());
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    win::RenderMonitorImage(monitors[i], &captured.monitor_images[i]);
  }
  return captured;
}

bool WriteDesktopDump(const std::string& folder, const DesktopDumpExtras& extras,
                      std::string* error) {
  error->clear();
  DumpFolder dump;
  if (!dump.Open(folder, error)) return false;
  // The record and the window files come from one snapshot, so the names match the files.
  const win::DesktopSnapshot snapshot =
      extras.windows != nullptr ? extras.windows->snapshot : win::GetDesktopSnapshot();
  // The dialogs are read once too, so that their pictures are the ones the record names.
  const std::vector<win::DialogRecord> dialogs = win::DialogResponder::Get().Asked();
  std::unique_ptr<base::Value> record = MakeRecord(snapshot, dialogs, extras);
  for (std::size_t i = 0; i < snapshot.windows.size(); ++i) {
    if (!GetsPng(snapshot.windows[i])) continue;
    win::SurfaceImage image;
    const std::string name = WindowPngName(i);
    if (extras.windows != nullptr) {
      image = extras.windows->images[i];
    } else if (!win::RenderWindowImage(snapshot.windows[i].window, &image)) {
      *error = folder + "/" + name + ": the window is gone";
      return false;
    }
    if (!WritePng(dump, name, image, error)) return false;
  }
  const std::vector<win::HMONITOR> monitors = MonitorHandles();
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    win::MonitorDescription description;
    if (!win::GetMonitorDescription(monitors[i], &description) || !MonitorGetsPng(description)) {
      continue;
    }
    win::SurfaceImage image;
    const std::string name = MonitorPngName(i);
    const bool captured = extras.windows != nullptr &&
                          extras.windows->monitor_images.size() == monitors.size() &&
                          !extras.windows->monitor_images[i].pixels.empty();
    if (captured) image = extras.windows->monitor_images[i];
    if ((!captured && !win::RenderMonitorImage(monitors[i], &image)) ||
        !WritePng(dump, name, image, error)) {
      if (error->empty()) *error = folder + "/" + name + ": the monitor is gone";
      return false;
    }
  }
  for (std::size_t i = 0; i < dialogs.size(); ++i) {
    if (!win::WritePngFile(folder + "/" + DialogPngName(i), DrawDialogRecordPicture(dialogs[i]),
                           error)) {
      return false;
    }
  }
  std::map<std::string, DesktopDumpPictures> pictures;
  {
    Sections& registered = GetSections();
    std::lock_guard<std::mutex> hold(registered.lock);
    pictures = registered.pictures;
  }
  for (const auto& [key, draw] : pictures) {
    for (const DesktopDumpPicture& picture : draw()) {
      if (!win::WritePngFile(folder + "/" + picture.name, picture.image, error)) return false;
    }
  }
  std::map<std::string, DesktopDumpFiles> files;
  {
    Sections& registered = GetSections();
    std::lock_guard<std::mutex> hold(registered.lock);
    files = registered.files;
  }
  for (const auto& [key, make] : files) {
    for (const DesktopDumpFile& file : make()) {
      if (file.name.empty() || file.name[0] == '.' || file.name.find('/') != std::string::npos) {
        *error = folder + ": the " + key + " recorder names a file \"" + file.name +
                 "\" that is no plain file name";
        return false;
      }
      if (!dump.WriteFile(file.name, file.bytes, error)) return false;
    }
  }
  std::string json;
  if (!base::JsonWriter::WriteWithFlags(*record, base::JsonIndentedLayout, &json)) {
    *error = folder + "/desktop.json: the record cannot be written as JSON";
    return false;
  }
  return dump.WriteFile("desktop.json", json, error);
}

}  // namespace runtime_base
