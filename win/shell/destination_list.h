// Jump lists of our Windows layer: object arrays and collections, the custom destination list an
// application builds its jump list with, and the application destinations that clear it.
//
//   win::ICustomDestinationList* list = ...CoCreateInstance(kClsidDestinationList, ...);
//   list->SetAppID(u"Kiln.App");
//   win::UINT slots = 0;
//   win::IObjectArray* removed = nullptr;
//   list->BeginList(&slots, win::kIidIObjectArray, reinterpret_cast<void**>(&removed));
//   list->AddUserTasks(tasks);                 // an IObjectArray of shell links
//   list->CommitList();                        // the record of "Kiln.App" now holds the tasks
//
// The desktop keeps one JSON record per application id (the jump list the shell would show):
// $XDG_DATA_HOME/kiln/jump-lists/<hex of the id's UTF-8>.json (else under ~/.local/share), with
//   "appId", "categories" ([{"name", "items"}] custom, or [{"known": 1 frequent | 2 recent}]),
//   "tasks" (items) and "removed" (items the user took off the list);
// an item is {"type": "file", "path"} or {"type": "link", "path", "arguments", "title",
// "description", "iconPath", "iconIndex", "separator"}. A list's changes stay in the object until
// CommitList writes them all at once (AbortList forgets them). BeginList hands back what the user
// removed (RemoveJumpListItem stands in for the user): files as IShellItem (existing ones only),
// links as IShellLinkW. Collections hold a reference to each object. One thread at a time uses an
// object; records are files, so several processes may share them.

#ifndef WIN_SHELL_DESTINATION_LIST_H_
#define WIN_SHELL_DESTINATION_LIST_H_

#include <memory>
#include <string>

#include "base/values/value.h"
#include "win/com/com_object.h"
#include "win/com/property_store.h"
#include "win/desktop/window.h"

namespace win {

inline constexpr CLSID kClsidDestinationList = {
    0x77F10CF0, 0x3DB5, 0x4966, {0xB5, 0x20, 0xB7, 0xC5, 0x4F, 0xD3, 0x5E, 0xD6}};
inline constexpr IID kIidICustomDestinationList = {
    0x6332DEBF, 0x87B5, 0x4670, {0x90, 0xC0, 0x5E, 0x57, 0xB4, 0x08, 0xA4, 0x9E}};
inline constexpr CLSID kClsidEnumerableObjectCollection = {
    0x2D3468C1, 0x36A7, 0x43B6, {0xAC, 0x24, 0xD3, 0xF0, 0x2F, 0xD9, 0x60, 0x7A}};
inline constexpr IID kIidIObjectCollection = {
    0x5632B1A4, 0xE38A, 0x400A, {0x92, 0x8A, 0xD4, 0xCD, 0x63, 0x23, 0x02, 0x95}};
inline constexpr IID kIidIObjectArray = {
    0x92CA9DCD, 0x5622, 0x4BBA, {0xA8, 0x05, 0x5E, 0x9F, 0x54, 0x1B, 0xD8, 0xC9}};
inline constexpr CLSID kClsidApplicationDestinations = {
    0x86C14003, 0x4D6B, 0x4EF3, {0xA7, 0xB4, 0x05, 0x06, 0x66, 0x3B, 0x2E, 0x68}};
inline constexpr IID kIidIApplicationDestinations = {
    0x12337D35, 0x94C6, 0x48A0, {0xBC, 0xE7, 0x6A, 0x9C, 0x69, 0xD4, 0xD6, 0x00}};

// The shell properties of jump-list links.
inline constexpr PROPERTYKEY kPkeyTitle = {
    {0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}}, 2};
inline constexpr PROPERTYKEY kPkeyAppUserModelIsDestListSeparator = {kAppUserModelFormat, 6};
inline constexpr PROPERTYKEY kPkeyLinkArguments = {
    {0x436F2667, 0x14E2, 0x4FEB, {0xB3, 0x0A, 0x14, 0x6C, 0x53, 0xB5, 0xB6, 0x74}}, 100};

inline constexpr HRESULT kEUnexpected = static_cast<HRESULT>(0x8000FFFF);    // E_UNEXPECTED
inline constexpr HRESULT kEAccessDenied = static_cast<HRESULT>(0x80070005);  // E_ACCESSDENIED
// A file item whose type is not registered to the application.
inline constexpr HRESULT kDestinationFileTypeNotRegistered = static_cast<HRESULT>(0x80040F03);

// KNOWNDESTCATEGORY
inline constexpr int kKdcFrequent = 1;
inline constexpr int kKdcRecent = 2;

class IObjectArray : public IUnknown {
 public:
  virtual HRESULT GetCount(UINT* count) = 0;
  // The object at `index` as `iid`; kEInvalidArg past the end, kENoInterface when it lacks it.
  virtual HRESULT GetAt(UINT index, const IID& iid, void** object) = 0;

 protected:
  ~IObjectArray() = default;
};

class IObjectCollection : public IObjectArray {
 public:
  virtual HRESULT AddObject(IUnknown* object) = 0;
  virtual HRESULT AddFromArray(IObjectArray* source) = 0;
  virtual HRESULT RemoveObjectAt(UINT index) = 0;
  virtual HRESULT Clear() = 0;

 protected:
  ~IObjectCollection() = default;
};

class ICustomDestinationList : public IUnknown {
 public:
  virtual HRESULT SetAppID(const char16_t* app_id) = 0;
  // Starts a new list: `*min_slots` gets the slot count and `*removed` (as `iid`) the items the
  // user removed. kEUnexpected without an application id.
  virtual HRESULT BeginList(UINT* min_slots, const IID& iid, void** removed) = 0;
  // Adds a custom category of shell items and links; kEInvalidArg for an empty name or array,
  // kEUnexpected outside a list.
  virtual HRESULT AppendCategory(const char16_t* name, IObjectArray* items) = 0;
  virtual HRESULT AppendKnownCategory(int category) = 0;
  virtual HRESULT AddUserTasks(IObjectArray* tasks) = 0;
  virtual HRESULT CommitList() = 0;
  virtual HRESULT GetRemovedDestinations(const IID& iid, void** removed) = 0;
  virtual HRESULT DeleteList(const char16_t* app_id) = 0;
  virtual HRESULT AbortList() = 0;

 protected:
  ~ICustomDestinationList() = default;
};

class IApplicationDestinations : public IUnknown {
 public:
  virtual HRESULT SetAppID(const char16_t* app_id) = 0;
  virtual HRESULT RemoveDestination(IUnknown* item) = 0;
  // Empties the application's recent and frequent destinations: its recent documents
  // (win/shell/recent_documents.h) are forgotten.
  virtual HRESULT RemoveAllDestinations() = 0;

 protected:
  ~IApplicationDestinations() = default;
};

// The class factories (registered from the start).
HRESULT CreateDestinationListObject(const IID& iid, void** object);
HRESULT CreateObjectCollectionObject(const IID& iid, void** object);
HRESULT CreateApplicationDestinationsObject(const IID& iid, void** object);

// The committed record of the application id (an empty dictionary when none was committed).
std::unique_ptr<base::Value> ReadJumpListRecord(const std::u16string& app_id);
// Moves the item at `index` of the committed categories' items (counted across categories) to
// "removed", as a user taking it off the list; false when there is no such item.
bool RemoveJumpListItem(const std::u16string& app_id, size_t index);

}  // namespace win

#endif  // WIN_SHELL_DESTINATION_LIST_H_
