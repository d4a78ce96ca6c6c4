// The script interface of NodeList: length, item, indexed reads and value iteration. The node
// tree's lists are read as node sequences; the lists of other records through the readers
// registered for them (node_list_readers.h).

#include <v8.h>

#include <iterator>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/nodes/child_node_list.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_list_readers.h"

namespace engine {
namespace {

using node_bindings::kMethod;
using node_bindings::kReader;

// Serves script's NodeList over two kinds of native list: each callback asks IsOtherList which
// kind the holder has, then passes the node tree's lists to the shared functions in node_bindings
// and reads the others through a registered NodeListReader. Readers holds the registrations, which
// NodeListReaderRegistration adds and FindNodeListReader searches by wrapper type record. A reader
// must be registered before its lists are read, since until then they appear empty.
std::vector<const NodeListReader*>& Readers() {
  // Created on first use, so registrations made by static initializers work in whatever order
  // these run, and never deleted, so no destructor runs for it at exit.
  static std::vector<const NodeListReader*>* readers = new std::vector<const NodeListReader*>();
  return *readers;
}

// The holder's native list when its record is not the node tree's, with the reader for it (null
// reader: a record nobody registered, read as an empty list).
struct OtherList {
  WrappableObject* list = nullptr;
  const NodeListReader* reader = nullptr;
};

// False means the caller must use the node-tree path and leaves out untouched. True does not
// promise a list: both fields may be null, so callers test reader before using list, and a reader
// is set only together with a list.
bool IsOtherList(v8::Local<v8::Object> holder, OtherList* out) {
  WrappableObject* native = NativeOfWrapper(holder);
  // A holder with no native object is reported as an other list with nothing behind it, which
  // reads as length 0.
  if (native == nullptr) return true;
  const WrapperTypeRecord* record = native->GetWrapperTypeRecord();
  // Records are compared by address; each type has a single record object that identifies it.
  if (record == &NodeListWrapperRecord()) return false;
  out->list = native;
  out->reader = FindNodeListReader(record);
  return true;
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OtherList other;
  if (!IsOtherList(info.Holder(), &other)) {
    node_bindings::ListLengthGetter(info);
    return;
  }
  info.GetReturnValue().Set(other.reader != nullptr ? other.reader->length(*other.list) : 0u);
}

void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  OtherList other;
  if (!IsOtherList(info.Holder(), &other)) {
    node_bindings::ListItemMethod(info);
    return;
  }
  uint32_t index = 0;
  // The conversion follows ToUint32, so item(-1) asks for index 4294967295. It can also run script
  // that throws; the empty result then leaves the exception pending and the method returns.
  if (info.Length() > 0 &&
      !info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&index)) {
    return;
  }
  WrappableObject* item =
      other.reader != nullptr ? other.reader->item(*other.list, index) : nullptr;
  // item answers null where there is no entry, while IndexedGetter leaves its result unset in the
  // same case.
  if (item == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(item, info.Holder(), info.GetIsolate());
  // An empty handle means no wrapper could be made; it must not be passed on as a value.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  OtherList other;
  if (!IsOtherList(info.Holder(), &other)) {
    node_bindings::ListIndexedGetter(index, info);
    return;
  }
  WrappableObject* item =
      other.reader != nullptr ? other.reader->item(*other.list, index) : nullptr;
  // Leaving the return value unset tells V8 the index was not handled, so the ordinary property
  // lookup continues and list[5] on a shorter list normally gives undefined.
  if (item == nullptr) return;
  v8::Local<v8::Value> wrapper = WrapNative(item, info.Holder(), info.GetIsolate());
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

const MemberEntry kListAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kListMethods[] = {
    {"item", &ItemMethod, 1, kMethod},
};

// Like InstallNode, but with no parent interface and with index access and iteration added.
void InstallNodeList(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "NodeList", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kListAccessors, std::size(kListAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kListMethods, std::size(kListMethods));
  // Set on the instance template because the indices belong to each list object and not to the
  // prototype. Only a getter is given, so the handler does not intercept writes.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kValueIterable);
}

v8::Local<v8::FunctionTemplate> NodeListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ChildrenNodeList::kWrapperTypeRecord,
                                       &InstallNodeList);
}

}  // namespace

// Keeps the pointer and not a copy, so the reader must live as long as lists may be read.
NodeListReaderRegistration::NodeListReaderRegistration(const NodeListReader* reader) {
  Readers().push_back(reader);
}

const NodeListReader* FindNodeListReader(const WrapperTypeRecord* record) {
  // A linear search in order of registration; if two readers name the same record, the first one
  // registered is used.
  for (const NodeListReader* reader : Readers()) {
    if (reader->record == record) return reader;
  }
  return nullptr;
}

// Gives the constant below external linkage, which a namespace-scope const would otherwise lack.
extern const WrapperTypeRecordBinding kChildrenNodeListRecordBinding;
const WrapperTypeRecordBinding kChildrenNodeListRecordBinding(ChildrenNodeList::kWrapperTypeRecord,
                                                              &NodeListTemplate);

}  // namespace engine
