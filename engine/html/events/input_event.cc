/*
 * Ties numbered edits to the events that announce them and to the script interface that reads
 * them. An event starts in script, where the constructor fills an InputEventInit from a
 * dictionary, or in a native creator that fills the same struct; both paths end in
 * InputEvent::Construct, which copies the members whose presence flag is set. The input type
 * crosses that struct as a name and is kept on the event as a number. Target ranges arrive static,
 * are held live while the event is dispatched, and reach script as fresh static ranges; the
 * dispatch record then empties them.
 */
#include "engine/html/events/input_event.h"

#include <string.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/engine_dictionary.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/event_dispatcher.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_declared_member.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/html/events/static_range.h"

namespace engine {
namespace {

// The input types by number: entry i has number i; entry 0 stands for no input type and has no
// name.
struct InputTypeTable {
  struct Entry {
    int32_t number;
    const char* name;
  };
  // With fewer initialisers than kInputTypeCount, the tail would be zero-filled as {0, nullptr};
  // the order check below rejects that too, since number 0 does not match a later index.
  Entry entries[kInputTypeCount];
};

constexpr InputTypeTable kInputTypes = {{
    {kInputTypeNone, nullptr},
    {kInputTypeInsertText, "insertText"},
    {kInputTypeInsertLineBreak, "insertLineBreak"},
    {kInputTypeInsertParagraph, "insertParagraph"},
    {kInputTypeInsertOrderedList, "insertOrderedList"},
    {kInputTypeInsertUnorderedList, "insertUnorderedList"},
    {kInputTypeInsertHorizontalRule, "insertHorizontalRule"},
    {kInputTypeInsertFromPaste, "insertFromPaste"},
    {kInputTypeInsertFromDrop, "insertFromDrop"},
    {kInputTypeInsertFromYank, "insertFromYank"},
    {kInputTypeInsertTranspose, "insertTranspose"},
    {kInputTypeInsertReplacementText, "insertReplacementText"},
    {kInputTypeInsertCompositionText, "insertCompositionText"},
    {kInputTypeDeleteWordBackward, "deleteWordBackward"},
    {kInputTypeDeleteWordForward, "deleteWordForward"},
    {kInputTypeDeleteSoftLineBackward, "deleteSoftLineBackward"},
    {kInputTypeDeleteSoftLineForward, "deleteSoftLineForward"},
    {kInputTypeDeleteHardLineBackward, "deleteHardLineBackward"},
    {kInputTypeDeleteHardLineForward, "deleteHardLineForward"},
    {kInputTypeDeleteContentBackward, "deleteContentBackward"},
    {kInputTypeDeleteContentForward, "deleteContentForward"},
    {kInputTypeDeleteByCut, "deleteByCut"},
    {kInputTypeDeleteByDrag, "deleteByDrag"},
    {kInputTypeHistoryUndo, "historyUndo"},
    {kInputTypeHistoryRedo, "historyRedo"},
    {kInputTypeFormatBold, "formatBold"},
    {kInputTypeFormatItalic, "formatItalic"},
    {kInputTypeFormatUnderline, "formatUnderline"},
    {kInputTypeFormatStrikeThrough, "formatStrikeThrough"},
    {kInputTypeFormatSuperscript, "formatSuperscript"},
    {kInputTypeFormatSubscript, "formatSubscript"},
    {kInputTypeFormatJustifyFull, "formatJustifyFull"},
    {kInputTypeFormatJustifyCenter, "formatJustifyCenter"},
    {kInputTypeFormatJustifyRight, "formatJustifyRight"},
    {kInputTypeFormatJustifyLeft, "formatJustifyLeft"},
    {kInputTypeFormatIndent, "formatIndent"},
    {kInputTypeFormatOutdent, "formatOutdent"},
    {kInputTypeFormatRemove, "formatRemove"},
    {kInputTypeFormatSetBlockTextDirection, "formatSetBlockTextDirection"},
}};

constexpr bool EntriesAreInNumberOrder() {
  for (int32_t i = 0; i < kInputTypeCount; ++i) {
    if (kInputTypes.entries[i].number != i) return false;
  }
  return true;
}
// InputTypeName indexes the table directly by number, so a swapped or missing row would give edits
// the wrong name. Here it stops the build instead: entry 3, for instance, must be the
// insertParagraph row.
static_assert(EntriesAreInNumberOrder(), "input type entry i must have number i");

// Built on the first call and never freed, so the returned reference stays valid for the rest of
// the process.
const RefString& BeforeInputType() {
  static const InternedString* const kType = new InternedString("beforeinput");
  return kType->string();
}

const RefString& InputType() {
  static const InternedString* const kType = new InternedString("input");
  return kType->string();
}

// The native creators turn their number into a name because InputEventInit holds text; Construct
// turns it back with InputTypeFromName. Number 1 becomes "insertText" and then 1 again, while 99
// becomes the empty text and so 0.
RefString NameText(int32_t input_type) {
  RefString name;
  MakeRefString(&name, InputTypeName(input_type));
  return name;
}

// InputEvent::CreateDispatchRecord hands this out so that clean-up is tied to the dispatch itself
// and callers need not remember it.
class InputEventDispatchRecord final : public EventDispatchRecord {
 public:
  explicit InputEventDispatchRecord(InputEvent* event) : EventDispatchRecord(event) {}
  DispatchResult Dispatch(const EventDispatcherFrame& frame) override {
    // The result is held in a local because the ranges may be dropped only once the dispatch has
    // returned; listeners still need getTargetRanges while it runs.
    DispatchResult result = EventDispatcher::Dispatch(frame);
    // The ranges describe the document as it was before the edit: they mean nothing after it.
    static_cast<InputEvent*>(frame.event)->ClearTargetRanges();
    return result;
  }
};

// The cast is unchecked, so this is for callbacks installed on the InputEvent interface. The
// result can be null, and the getters test it before use.
InputEvent* HolderEvent(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<InputEvent*>(NativeOfWrapper(info.Holder()));
}

// Fills `init` from the constructor's second argument, UIEventInit members first, then the rest in
// alphabetical order. Reading a member can run a script getter, so this order is visible to
// script. False means an error was recorded in `errors`, and the caller must stop.
bool ReadInputEventInit(v8::Isolate* isolate, v8::Local<v8::Value> value, InputEventInit* init,
                        BindingErrorState& errors) {
  if (!ReadUIEventInit(isolate, value, "InputEventInit", init, nullptr, errors)) return false;
  // A value that passed the base read without being an object has no members to offer: the flags
  // stay false and the event keeps its defaults.
  if (!value->IsObject()) return true;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Value> member;
  if (!ReadOptionsMember(isolate, object, "data", &member, errors)) return false;
  if (!member->IsUndefined()) {
    // Set before the null test, so an explicit null counts as given; `data` is then still the null
    // text, which the getter reports as null.
    init->has_data = true;
    // A nullable text: null stays null.
    if (!member->IsNull()) {
      init->data = ConvertToRefString(isolate, member, errors);
      if (errors.HadError()) return false;
    }
  }
  // FIXME: the dataTransfer member is read once the DataTransfer interface can be recognised
  // below the editing layer; until then a script-made event carries none.
  if (!ReadOptionsMember(isolate, object, "inputType", &member, errors)) return false;
  if (!member->IsUndefined()) {
    init->has_input_type = true;
    init->input_type = ConvertToRefString(isolate, member, errors);
    if (errors.HadError()) return false;
  }
  if (!ReadOptionsMember(isolate, object, "isComposing", &member, errors)) return false;
  if (!member->IsUndefined()) {
    init->has_is_composing = true;
    // Conversion to boolean cannot throw in V8, so unlike the text members this needs no error
    // check.
    init->is_composing = member->BooleanValue(isolate);
  }
  if (!ReadOptionsMember(isolate, object, "targetRanges", &member, errors)) return false;
  if (!member->IsUndefined()) {
    // A real array is required; another iterable, such as a Set of static ranges, gets the
    // TypeError.
    if (!member->IsArray()) {
      errors.ThrowTypeError(
          DictionaryMemberMessage("InputEventInit", "targetRanges", kMemberMustBeArray).c_str());
      return false;
    }
    init->has_target_ranges = true;
    v8::Local<v8::Array> array = member.As<v8::Array>();
    EngineInstanceData* data = EngineInstanceData::From(isolate);
    // The length is read again on each round because fetching an element can run a getter that
    // shortens or extends the array.
    for (uint32_t i = 0; i < array->Length(); ++i) {
      v8::TryCatch try_catch(isolate);
      v8::Local<v8::Value> item;
      if (!array->Get(isolate->GetCurrentContext(), i).ToLocal(&item)) {
        errors.RethrowValue(try_catch.Exception());
        return false;
      }
      // This type check is what makes the cast below valid: an item that passes is a wrapper
      // object whose native is a StaticRange. One wrong item rejects the whole dictionary.
      if (!data->HasInstance(&StaticRange::kWrapperTypeRecord, item)) {
        errors.ThrowTypeError(DictionaryMemberTypeMessage("InputEventInit", "targetRanges",
                                                          kMemberItemsOfTypePrefix, "StaticRange")
                                  .c_str());
        return false;
      }
      init->target_ranges.push_back(
          static_cast<StaticRange*>(NativeOfWrapper(item.As<v8::Object>())));
    }
  }
  return true;
}

// Runs in three steps: read the type, read the dictionary, then build the event and bind it to the
// object `new` made. A failed step returns before the event exists, leaving the error to `errors`.
void InputEventConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "InputEvent", nullptr);
  RefString type;
  if (!BeginEventConstructor(info, 1, errors, &type)) return;
  InputEventInit init;
  // V8 gives undefined for an argument that was not passed, so a call with a type alone is handled
  // like one with no members.
  if (!ReadInputEventInit(isolate, info[1], &init, errors)) return;
  InputEvent* event = InputEvent::Construct(type, init);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, event, &InputEvent::kWrapperTypeRecord, info.This()));
}

// Goes from the stored number back to the name, so an event with no input type gives script the
// empty string rather than null.
void InputTypeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputEvent* event = HolderEvent(info)) {
    info.GetReturnValue().Set(
        EngineStringFromText(info.GetIsolate(), InputTypeName(event->input_type())));
  }
}

void DataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  // Script can tell null (no text) from an empty string (empty text), so the null text must not be
  // converted as a string.
  if (event->data().IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(event->data())));
}

void DataTransferGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  if (event->data_transfer() == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper =
      WrapNative(event->data_transfer(), info.Holder(), info.GetIsolate());
  // An empty handle means wrapping failed; the return value is then left unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void IsComposingGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (InputEvent* event = HolderEvent(info)) info.GetReturnValue().Set(event->is_composing());
}

// The target ranges as static ranges of their boundaries now; empty after the dispatch.
void GetTargetRangesMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  InputEvent* event = HolderEvent(info);
  if (event == nullptr) return;
  v8::Isolate* isolate = info.GetIsolate();
  const GcHeapVector<Range*>& ranges = event->target_ranges();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(ranges.size()));
  for (uint32_t i = 0; i < ranges.size(); ++i) {
    // Each call makes new static ranges from the live ones, so a second call returns different
    // objects and shows boundaries that have moved since the first.
    StaticRange* fixed = StaticRange::CreateFromRange(*ranges.data()[i]);
    v8::Local<v8::Value> wrapper = WrapNative(fixed, info.Holder(), isolate);
    // Either failure abandons the half-filled array, and no value is returned.
    if (wrapper.IsEmpty() || array->Set(isolate->GetCurrentContext(), i, wrapper).IsNothing()) {
      return;
    }
  }
  info.GetReturnValue().Set(array);
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"inputType", &InputTypeGetter, nullptr, nullptr, nullptr, kReader},
    {"data", &DataGetter, nullptr, nullptr, nullptr, kReader},
    {"dataTransfer", &DataTransferGetter, nullptr, nullptr, nullptr, kReader},
    {"isComposing", &IsComposingGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kMethods[] = {
    {"getTargetRanges", &GetTargetRangesMethod, 0,
     kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds},
};

// The interface is set up first because getTargetRanges is defined with the signature that set-up
// returns.
void InstallInputEvent(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  v8::Local<v8::Signature> signature =
      SetUpEventInterface(isolate, world, t, "InputEvent", UIEventTemplate(isolate, world),
                          &InputEventConstructor, 1, kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

// Never returns null, so callers can pass the result straight to string conversion. The range test
// comes before the index: 13 gives "deleteWordBackward", while -1 and 39 give the empty text, as
// does 0 with its null name.
const char* InputTypeName(int32_t number) {
  if (number < 0 || number >= kInputTypeCount) return "";
  const char* name = kInputTypes.entries[number].name;
  return name != nullptr ? name : "";
}

// A linear search with exact comparison: "insertText" gives 1, "InsertText" gives 0. A script-made
// event with an unknown inputType therefore reads back as the empty string, not as the text it was
// given.
int32_t InputTypeFromName(const RefString& name) {
  if (name.IsEmpty()) return kInputTypeNone;
  for (const InputTypeTable::Entry& entry : kInputTypes.entries) {
    // Entry 0 has a null name and must be skipped before the comparison.
    if (entry.name != nullptr && name.EqualsCString(entry.name)) return entry.number;
  }
  return kInputTypeNone;
}

// The address of this record identifies the interface: the template lookup and the wrapper
// association below both go by it.
const WrapperTypeRecord InputEvent::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &InputEventTemplate,      nullptr, nullptr, nullptr,
    "InputEvent",           kWrapperClassIdOther << 1};

// The common end of the script and native paths. The base takes the type, the UI event members and
// the current time; the rest is copied by flag, so a member that was not given keeps the default
// from the class.
InputEvent* InputEvent::Construct(const RefString& type, const InputEventInit& init) {
  auto* event = MakeGarbageCollected<InputEvent>(type, init, EventTimeNow());
  if (init.has_input_type) event->input_type_ = InputTypeFromName(init.input_type);
  if (init.has_data) event->data_ = init.data;
  if (init.has_data_transfer) {
    event->data_transfer_ = init.data_transfer;
    // The event is already a heap object here, so the collector has to be told of a pointer stored
    // into it; without the barrier, a collection in progress could miss the target.
    HeapWriteBarrier(event, init.data_transfer);
  }
  if (init.has_is_composing) event->is_composing_ = init.is_composing;
  if (init.has_target_ranges) {
    for (StaticRange* fixed : init.target_ranges) {
      // Null entries and static ranges without a document are dropped, so the event may hold fewer
      // ranges than it was given: three with one null leave two, in their original order.
      if (fixed == nullptr || fixed->owner_document() == nullptr) continue;
      Range* range = Range::Create(fixed->owner_document());
      // Start goes before end: by the DOM's range rules, moving the start past the current end
      // drags the end along, and SetEnd then puts it in place.
      range->SetStart(fixed->start_container(), fixed->start_offset());
      range->SetEnd(fixed->end_container(), fixed->end_offset());
      event->target_ranges_.Append(range);
      HeapWriteBarrier(event, range);
    }
  }
  return event;
}

// The flag words are compared with 1 rather than tested for non-zero, so a value such as 2 gives
// an event that cannot be cancelled. Null `ranges` leave the flag unset, and getTargetRanges then
// returns an empty array.
InputEvent* InputEvent::CreateBeforeInputWithData(int32_t input_type, const RefString& data,
                                                  int32_t cancelable, int32_t is_composing,
                                                  const std::vector<StaticRange*>* ranges) {
  InputEventInit init;
  init.bubbles = true;
  init.composed = true;
  init.cancelable = cancelable == 1;
  init.input_type = NameText(input_type);
  init.has_input_type = true;
  init.data = data;
  init.has_data = true;
  init.is_composing = is_composing == 1;
  init.has_is_composing = true;
  if (ranges != nullptr) {
    init.target_ranges = *ranges;
    init.has_target_ranges = true;
  }
  return Construct(BeforeInputType(), init);
}

// Sets no `data`, so script reads null there and finds the content through dataTransfer instead.
InputEvent* InputEvent::CreateBeforeInputWithDataTransfer(int32_t input_type,
                                                          WrappableObject* data_transfer,
                                                          int32_t cancelable,
                                                          const std::vector<StaticRange*>* ranges) {
  InputEventInit init;
  init.bubbles = true;
  init.composed = true;
  init.cancelable = cancelable == 1;
  init.input_type = NameText(input_type);
  init.has_input_type = true;
  init.data_transfer = data_transfer;
  init.has_data_transfer = true;
  init.is_composing = false;
  init.has_is_composing = true;
  if (ranges != nullptr) {
    init.target_ranges = *ranges;
    init.has_target_ranges = true;
  }
  return Construct(BeforeInputType(), init);
}

// Carries neither target ranges nor a data transfer: for this event getTargetRanges returns an
// empty array and dataTransfer reads null.
InputEvent* InputEvent::CreateInput(int32_t input_type, const RefString& data,
                                    int32_t is_composing) {
  InputEventInit init;
  init.bubbles = true;
  init.cancelable = false;
  init.composed = true;
  init.input_type = NameText(input_type);
  init.has_input_type = true;
  init.data = data;
  init.has_data = true;
  init.is_composing = is_composing == 1;
  init.has_is_composing = true;
  return Construct(InputType(), init);
}

EventDispatchRecord* InputEvent::CreateDispatchRecord() {
  return MakeGarbageCollected<InputEventDispatchRecord>(this);
}

void InputEvent::ClearTargetRanges() { target_ranges_.Clear(); }

// Names the heap pointers this class adds, then leaves the inherited ones to UIEvent. A new heap
// pointer member must be added here, or the collector will not see what it refers to.
void InputEvent::Trace(GcTracer* tracer) const {
  TraceVectorMember(target_ranges_, tracer);
  tracer->TraceMember(data_transfer_);
  UIEvent::Trace(tracer);
}

v8::Local<v8::FunctionTemplate> InputEventTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &InputEvent::kWrapperTypeRecord,
                                       &InstallInputEvent);
}

}  // namespace engine
