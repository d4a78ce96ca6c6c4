// The system's toast notifications in our Windows layer: runtime strings and activation factories,
// a small XML document model, the toast manager's statics with the four text and image templates,
// the notifier, toasts and their events, and a recorder the headless desktop dumps.
//
//   win::HSTRING name = nullptr;
//   win::WindowsCreateString(kToastManagerClass, 49, &name);
//   win::IToastNotificationManagerStatics* statics = nullptr;
//   win::RoGetActivationFactory(name, win::kIidIToastNotificationManagerStatics,
//                               reinterpret_cast<void**>(&statics));
//   win::WindowsDeleteString(name);
//   ...statics->GetTemplateContent(win::kToastText01, &document), fill it, make a toast, Show...
//   win::ActivateToast(win::GetToastRecords()[0].id);   // the Activated handlers run
//
// Objects count their references atomically and destroy themselves at the last Release. A node's
// value is the text of its text children; an element's attributes are attribute nodes. Every
// node is also an IXmlNode: QueryInterface of kIidIXmlNode gives the same object. A document
// serialises with its text escaped, so no text given to it can make markup.
//
// A shown toast gets a record (an id counting from 1, the notifier's application id, its XML
// and its state); hiding it or one of its events ends it. ActivateToast, DismissToast and
// FailToast run the toast's handlers on a thread of their own and return once they have run;
// hiding a shown toast runs its Dismissed handlers the same way (its state becomes "hidden").
// Any thread may call.

#ifndef WIN_SERVICES_TOAST_RUNTIME_H_
#define WIN_SERVICES_TOAST_RUNTIME_H_

#include <cstdint>
#include <string>
#include <vector>

#include "win/com/com_object.h"

namespace win {

using UINT32 = std::uint32_t;
using INT32 = std::int32_t;

struct HStringRecord;
using HSTRING = HStringRecord*;

// A string of `length` units of `text` (null with length 0 gives the null string, which is the
// empty one). kEInvalidArg for a null output or null text with a length.
HRESULT WindowsCreateString(const char16_t* text, UINT32 length, HSTRING* string);
HRESULT WindowsDeleteString(HSTRING string);
// The string's units (never null; "" for the null string) and, when asked, its length.
const char16_t* WindowsGetStringRawBuffer(HSTRING string, UINT32* length);

inline constexpr int kRoInitMultithreaded = 1;  // RO_INIT_MULTITHREADED
HRESULT RoInitialize(int type);
// The factory of a runtime class: the toast manager's statics and the toast factory.
// kRegdbEClassNotReg for another class, kENoInterface for another interface.
HRESULT RoGetActivationFactory(HSTRING class_id, const IID& iid, void** factory);

class IXmlNamedNodeMap;

class IXmlNode : public IUnknown {
 public:
  virtual HRESULT AppendChild(IXmlNode* child, IXmlNode** appended) = 0;
  virtual HRESULT get_Attributes(IXmlNamedNodeMap** attributes) = 0;
  virtual HRESULT get_NodeName(HSTRING* name) = 0;
  // The text of the node's text children (for an attribute its value).
  virtual HRESULT get_InnerText(HSTRING* text) = 0;

 protected:
  ~IXmlNode() = default;
};
// The kinds of node are nodes as they stand.
using IXmlElement = IXmlNode;
using IXmlText = IXmlNode;
using IXmlAttribute = IXmlNode;

class IXmlNodeList : public IUnknown {
 public:
  virtual HRESULT get_Length(UINT32* length) = 0;
  // kEInvalidArg past the end.
  virtual HRESULT Item(UINT32 index, IXmlNode** node) = 0;

 protected:
  ~IXmlNodeList() = default;
};

class IXmlNamedNodeMap : public IUnknown {
 public:
  // S_FALSE and null when there is none of that name.
  virtual HRESULT GetNamedItem(HSTRING name, IXmlNode** node) = 0;
  // Adds an attribute node or replaces the one of its name; `previous` (may be null) gets the
  // one replaced. kEInvalidArg for a node that is no attribute.
  virtual HRESULT SetNamedItem(IXmlNode* node, IXmlNode** previous) = 0;

 protected:
  ~IXmlNamedNodeMap() = default;
};

class IXmlDocument : public IUnknown {
 public:
  virtual HRESULT CreateElement(HSTRING name, IXmlElement** element) = 0;
  virtual HRESULT CreateTextNode(HSTRING text, IXmlText** node) = 0;
  virtual HRESULT CreateAttribute(HSTRING name, IXmlAttribute** attribute) = 0;
  // The elements of that name in document order.
  virtual HRESULT GetElementsByTagName(HSTRING name, IXmlNodeList** elements) = 0;
  virtual HRESULT GetXml(HSTRING* xml) = 0;

 protected:
  ~IXmlDocument() = default;
};

class IToastNotification;

// A handler of a toast's Activated, Dismissed or Failed event; the arguments are those events'
// own (the dismissal reason, the error code) and may be null.
class IToastEventHandler : public IUnknown {
 public:
  virtual HRESULT Invoke(IToastNotification* sender, IUnknown* arguments) = 0;

 protected:
  ~IToastEventHandler() = default;
};

class IToastNotification : public IUnknown {
 public:
  virtual HRESULT get_Content(IXmlDocument** content) = 0;
  virtual HRESULT add_Activated(IToastEventHandler* handler, std::int64_t* token) = 0;
  virtual HRESULT remove_Activated(std::int64_t token) = 0;
  virtual HRESULT add_Dismissed(IToastEventHandler* handler, std::int64_t* token) = 0;
  virtual HRESULT remove_Dismissed(std::int64_t token) = 0;
  virtual HRESULT add_Failed(IToastEventHandler* handler, std::int64_t* token) = 0;
  virtual HRESULT remove_Failed(std::int64_t token) = 0;

 protected:
  ~IToastNotification() = default;
};

class IToastNotifier : public IUnknown {
 public:
  virtual HRESULT Show(IToastNotification* toast) = 0;
  virtual HRESULT Hide(IToastNotification* toast) = 0;

 protected:
  ~IToastNotifier() = default;
};

class IToastNotificationFactory : public IUnknown {
 public:
  virtual HRESULT CreateToastNotification(IXmlDocument* content, IToastNotification** toast) = 0;

 protected:
  ~IToastNotificationFactory() = default;
};

// The toast templates this layer has (the platform's numbering).
enum ToastTemplateType : INT32 {
  kToastImageAndText01 = 0,
  kToastImageAndText02 = 1,
  kToastText01 = 4,
  kToastText02 = 5,
};

class IToastNotificationManagerStatics : public IUnknown {
 public:
  // kEInvalidArg for an empty id; kEFail after FailNextToastNotifier.
  virtual HRESULT CreateToastNotifierWithId(HSTRING application_id, IToastNotifier** notifier) = 0;
  // A new document of the template; kEInvalidArg for a type this layer does not have.
  virtual HRESULT GetTemplateContent(ToastTemplateType type, IXmlDocument** content) = 0;

 protected:
  ~IToastNotificationManagerStatics() = default;
};

inline constexpr char16_t kToastManagerClassName[] =
    u"Windows.UI.Notifications.ToastNotificationManager";
inline constexpr char16_t kToastNotificationClassName[] =
    u"Windows.UI.Notifications.ToastNotification";

extern const IID kIidIXmlNode;
extern const IID kIidIXmlElement;
extern const IID kIidIXmlText;
extern const IID kIidIXmlAttribute;
extern const IID kIidIToastNotificationManagerStatics;
extern const IID kIidIToastNotificationFactory;
extern const IID kIidIToastActivatedHandler;
extern const IID kIidIToastDismissedHandler;
extern const IID kIidIToastFailedHandler;

enum class ToastState { kShown, kHidden, kActivated, kDismissed, kFailed };

struct ToastRecord {
  int id = 0;
  std::u16string application_id;
  std::string xml;
  ToastState state = ToastState::kShown;
};

// Every toast shown since the last reset, oldest first.
std::vector<ToastRecord> GetToastRecords();
// "shown", "hidden", "activated", "dismissed" or "failed".
const char* ToastStateName(ToastState state);

// Plays an event of a shown toast: false (and nothing runs) when `id` names no toast that is
// still shown. A played event ends the toast.
bool ActivateToast(int id);
bool DismissToast(int id);
bool FailToast(int id);
// The next CreateToastNotifierWithId fails.
void FailNextToastNotifier();

void ResetToastsForTesting();

}  // namespace win

#endif  // WIN_SERVICES_TOAST_RUNTIME_H_
