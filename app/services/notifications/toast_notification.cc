#include "app/services/notifications/toast_notification.h"

#include <atomic>

#include "app/host/executable_texts.h"
#include "app/services/notifications/toast_notification_host.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "base/text/utf_conversion.h"
#include "win/com/com_memory.h"
#include "win/shell/recent_documents.h"

namespace app {

namespace {

win::IToastNotificationManagerStatics* g_statics = nullptr;
win::IToastNotifier* g_notifier = nullptr;

template <typename T>
void ReleaseInto(T** object) {
  if (*object != nullptr) (*object)->Release();
  *object = nullptr;
}

// A runtime string owned for one scope.
class ScopedString {
 public:
  explicit ScopedString(const std::u16string& text) {
    ok_ = win::Succeeded(
        win::WindowsCreateString(text.data(), static_cast<win::UINT32>(text.size()), &string_));
  }
  ~ScopedString() { win::WindowsDeleteString(string_); }
  ScopedString(const ScopedString&) = delete;
  ScopedString& operator=(const ScopedString&) = delete;
  bool ok() const { return ok_; }
  win::HSTRING get() const { return string_; }

 private:
  win::HSTRING string_ = nullptr;
  bool ok_ = false;
};

// The first element named `name`, or null.
win::IXmlNode* FirstElement(win::IXmlDocument* document, const std::u16string& name,
                            win::UINT32* count = nullptr) {
  ScopedString tag(name);
  win::IXmlNodeList* list = nullptr;
  if (!tag.ok() || !win::Succeeded(document->GetElementsByTagName(tag.get(), &list))) {
    return nullptr;
  }
  win::UINT32 length = 0;
  list->get_Length(&length);
  if (count != nullptr) *count = length;
  win::IXmlNode* node = nullptr;
  if (length == 0 || !win::Succeeded(list->Item(0, &node))) node = nullptr;
  list->Release();
  return node;
}

// Appends a text node of `text` to `element`.
bool AppendText(win::IXmlDocument* document, win::IXmlNode* element, const std::u16string& text) {
  ScopedString value(text);
  if (!value.ok()) return false;
  win::IXmlText* text_node = nullptr;
  if (!win::Succeeded(document->CreateTextNode(value.get(), &text_node))) return false;
  win::IXmlNode* node = nullptr;
  bool ok =
      win::Succeeded(text_node->QueryInterface(win::kIidIXmlNode, reinterpret_cast<void**>(&node)));
  text_node->Release();
  if (!ok) return false;
  win::IXmlNode* appended = nullptr;
  ok = win::Succeeded(element->AppendChild(node, &appended));
  if (appended != nullptr) appended->Release();
  node->Release();
  return ok;
}

bool SetTexts(win::IXmlDocument* document, const std::u16string& first,
              const std::u16string* second) {
  ScopedString tag(u"text");
  win::IXmlNodeList* list = nullptr;
  if (!tag.ok() || !win::Succeeded(document->GetElementsByTagName(tag.get(), &list))) {
    return false;
  }
  win::UINT32 length = 0;
  list->get_Length(&length);
  bool ok = length >= (second != nullptr ? 2u : 1u);
  for (win::UINT32 i = 0; ok && i < (second != nullptr ? 2u : 1u); ++i) {
    win::IXmlNode* element = nullptr;
    ok = win::Succeeded(list->Item(i, &element)) &&
         AppendText(document, element, i == 0 ? first : *second);
    if (element != nullptr) element->Release();
  }
  list->Release();
  return ok;
}

bool AddSilentAudio(win::IXmlDocument* document) {
  win::IXmlNode* toast = FirstElement(document, u"toast");
  if (toast == nullptr) return false;
  ScopedString audio_name(u"audio");
  ScopedString silent_name(u"silent");
  win::IXmlElement* audio = nullptr;
  win::IXmlAttribute* silent = nullptr;
  win::IXmlNamedNodeMap* attributes = nullptr;
  win::IXmlNode* appended = nullptr;
  bool ok = audio_name.ok() && silent_name.ok() &&
            win::Succeeded(document->CreateElement(audio_name.get(), &audio)) &&
            win::Succeeded(document->CreateAttribute(silent_name.get(), &silent)) &&
            AppendText(document, silent, u"true") &&
            win::Succeeded(audio->get_Attributes(&attributes)) && attributes != nullptr &&
            win::Succeeded(attributes->SetNamedItem(silent, nullptr)) &&
            win::Succeeded(toast->AppendChild(audio, &appended));
  for (win::IUnknown* object :
       {static_cast<win::IUnknown*>(appended), static_cast<win::IUnknown*>(attributes),
        static_cast<win::IUnknown*>(silent), static_cast<win::IUnknown*>(audio),
        static_cast<win::IUnknown*>(toast)}) {
    if (object != nullptr) object->Release();
  }
  return ok;
}

bool SetImageSource(win::IXmlDocument* document, const std::u16string& path) {
  win::IXmlNode* image = FirstElement(document, u"image");
  if (image == nullptr) return false;
  win::IXmlNamedNodeMap* attributes = nullptr;
  win::IXmlNode* source = nullptr;
  ScopedString src(u"src");
  bool ok = src.ok() && win::Succeeded(image->get_Attributes(&attributes)) &&
            attributes != nullptr && attributes->GetNamedItem(src.get(), &source) == win::kSOk &&
            AppendText(document, source, path);
  if (source != nullptr) source->Release();
  if (attributes != nullptr) attributes->Release();
  image->Release();
  return ok;
}

}  // namespace

// The handler object of one toast's three events: one count, three interfaces.
class ToastEventHandler {
 public:
  ToastEventHandler(base::WeakLink<DesktopNotification> notification,
                    base::RefPtr<base::TaskRunner> runner)
      : notification_(std::move(notification)), runner_(std::move(runner)) {}

  win::IToastEventHandler* activated() { return &activated_; }
  win::IToastEventHandler* dismissed() { return &dismissed_; }
  win::IToastEventHandler* failed() { return &failed_; }

  void AddRef() { count_.fetch_add(1); }
  void Release() {
    if (count_.fetch_sub(1) == 1) delete this;
  }

 private:
  enum Kind { kActivated, kDismissed, kFailed };

  class Interface final : public win::IToastEventHandler {
   public:
    Interface(ToastEventHandler* owner, Kind kind) : owner_(owner), kind_(kind) {}
    win::HRESULT QueryInterface(const win::IID& iid, void** object) override {
      return owner_->Query(iid, object);
    }
    win::ULONG AddRef() override {
      owner_->AddRef();
      return 1;
    }
    win::ULONG Release() override {
      owner_->Release();
      return 1;
    }
    win::HRESULT Invoke(win::IToastNotification*, win::IUnknown*) override {
      owner_->Post(kind_);
      return win::kSOk;
    }

   private:
    ToastEventHandler* owner_;
    Kind kind_;
  };

  win::HRESULT Query(const win::IID& iid, void** object) {
    if (object == nullptr) return win::kEPointer;
    win::IToastEventHandler* found = nullptr;
    if (win::IsEqualGUID(iid, win::kIidIUnknown) ||
        win::IsEqualGUID(iid, win::kIidIToastActivatedHandler)) {
      found = &activated_;
    } else if (win::IsEqualGUID(iid, win::kIidIToastDismissedHandler)) {
      found = &dismissed_;
    } else if (win::IsEqualGUID(iid, win::kIidIToastFailedHandler)) {
      found = &failed_;
    }
    *object = found;
    if (found == nullptr) return win::kENoInterface;
    AddRef();
    return win::kSOk;
  }

  // Any thread: the report runs in a task of the showing thread.
  void Post(Kind kind) {
    if (runner_ == nullptr) return;
    runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&ToastEventHandler::Report, notification_,
                                                     static_cast<int>(kind)));
  }

  static void Report(base::WeakLink<DesktopNotification> notification, int kind) {
    DesktopNotification* target = notification.get();
    if (target == nullptr) return;
    switch (static_cast<Kind>(kind)) {
      case kActivated:
        target->NotifyClicked();
        return;
      case kDismissed:
        target->NotifyClosed();
        return;
      case kFailed:
        target->NotifyFailed();
        return;
    }
  }

  ~ToastEventHandler() = default;

  std::atomic<int> count_{1};
  Interface activated_{this, kActivated};
  Interface dismissed_{this, kDismissed};
  Interface failed_{this, kFailed};
  base::WeakLink<DesktopNotification> notification_;
  base::RefPtr<base::TaskRunner> runner_;
};

bool GetAppUserModelId(win::HSTRING* id) {
  if (*id != nullptr) {
    win::WindowsDeleteString(*id);
    *id = nullptr;
  }
  std::u16string text;
  char16_t* explicit_id = nullptr;
  if (win::Succeeded(win::GetCurrentProcessExplicitAppUserModelID(&explicit_id)) &&
      explicit_id != nullptr) {
    text = explicit_id;
    win::CoTaskMemFree(explicit_id);
  } else {
    text = base::ConvertUtf8ToWide(GetExecutableNameText());
  }
  if (text.empty()) return false;
  return win::Succeeded(
      win::WindowsCreateString(text.data(), static_cast<win::UINT32>(text.size()), id));
}

bool InitializeToastNotifier() {
  win::RoInitialize(win::kRoInitMultithreaded);
  ScopedString manager(win::kToastManagerClassName);
  if (!manager.ok()) return false;
  ReleaseInto(&g_statics);
  if (!win::Succeeded(win::RoGetActivationFactory(manager.get(),
                                                  win::kIidIToastNotificationManagerStatics,
                                                  reinterpret_cast<void**>(&g_statics)))) {
    g_statics = nullptr;
    return false;
  }
  win::HSTRING id = nullptr;
  if (!GetAppUserModelId(&id)) return false;
  ReleaseInto(&g_notifier);
  const bool ok = win::Succeeded(g_statics->CreateToastNotifierWithId(id, &g_notifier));
  win::WindowsDeleteString(id);
  if (!ok) g_notifier = nullptr;
  return ok;
}

void ShutdownToastNotifier() {
  ReleaseInto(&g_notifier);
  ReleaseInto(&g_statics);
}

bool BuildToastXml(win::IToastNotificationManagerStatics* statics, const std::u16string& title,
                   const std::u16string& body, const std::u16string& image_path, bool silent,
                   win::IXmlDocument** document) {
  ReleaseInto(document);
  if (statics == nullptr) return false;
  const bool has_image = !image_path.empty();
  const bool two_texts = !title.empty() && !body.empty();
  const win::ToastTemplateType type =
      two_texts ? (has_image ? win::kToastImageAndText02 : win::kToastText02)
                : (has_image ? win::kToastImageAndText01 : win::kToastText01);
  if (!win::Succeeded(statics->GetTemplateContent(type, document))) {
    *document = nullptr;
    return false;
  }
  const bool texts_set = two_texts ? SetTexts(*document, title, &body)
                                   : SetTexts(*document, title.empty() ? body : title, nullptr);
  if (!texts_set) return false;
  if (silent) AddSilentAudio(*document);
  return has_image ? SetImageSource(*document, image_path) : true;
}

ToastNotification::ToastNotification(NotificationEventSink* sink, NotificationHost* host)
    : DesktopNotification(sink, host) {}

ToastNotification::~ToastNotification() {
  if (toast_ != nullptr) {
    RemoveEventHandlers(toast_);
    if (g_notifier != nullptr) g_notifier->Hide(toast_);
  }
  ReleaseInto(&toast_);
  if (handler_ != nullptr) handler_->Release();
  handler_ = nullptr;
}

void ToastNotification::Show(const NotificationPresentationRecord& record) {
  auto* toast_host = static_cast<ToastNotificationHost*>(host());
  std::u16string image_path;
  if (toast_host != nullptr) {
    image_path = toast_host->SaveIconToFile(record.icon, record.icon_url);
  }
  win::IXmlDocument* document = nullptr;
  (void)BuildToastXml(g_statics, record.title, record.body, image_path, record.silent, &document);
  ScopedString toast_class(win::kToastNotificationClassName);
  win::IToastNotificationFactory* factory = nullptr;
  if (!toast_class.ok() || !win::Succeeded(win::RoGetActivationFactory(
                               toast_class.get(), win::kIidIToastNotificationFactory,
                               reinterpret_cast<void**>(&factory)))) {
    ReleaseInto(&document);
    NotifyFailed();
    return;
  }
  ReleaseInto(&toast_);
  const bool made = win::Succeeded(factory->CreateToastNotification(document, &toast_)) &&
                    toast_ != nullptr && AddEventHandlers(toast_);
  factory->Release();
  ReleaseInto(&document);
  if (!made || g_notifier == nullptr || !win::Succeeded(g_notifier->Show(toast_))) {
    NotifyFailed();
    return;
  }
  if (sink() != nullptr) sink()->Displayed();
}

void ToastNotification::Close() {
  if (toast_ != nullptr && g_notifier != nullptr) g_notifier->Hide(toast_);
}

bool ToastNotification::AddEventHandlers(win::IToastNotification* toast) {
  if (handler_ != nullptr) handler_->Release();
  handler_ = new ToastEventHandler(
      GetWeakLink(), base::HasCurrentTaskRunner() ? base::GetCurrentTaskRunner() : nullptr);
  return win::Succeeded(toast->add_Activated(handler_->activated(), &activated_token_)) &&
         win::Succeeded(toast->add_Dismissed(handler_->dismissed(), &dismissed_token_)) &&
         win::Succeeded(toast->add_Failed(handler_->failed(), &failed_token_));
}

bool ToastNotification::RemoveEventHandlers(win::IToastNotification* toast) {
  return win::Succeeded(toast->remove_Activated(activated_token_)) &&
         win::Succeeded(toast->remove_Dismissed(dismissed_token_)) &&
         win::Succeeded(toast->remove_Failed(failed_token_));
}

}  // namespace app
