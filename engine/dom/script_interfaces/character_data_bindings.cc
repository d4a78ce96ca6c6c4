// The script interfaces of character data: CharacterData with its data, its length and its data
// operations, its element siblings and the child-node conveniences; Text with splitText,
// wholeText and assignedSlot; and Comment, which adds nothing of its own.

#include <v8.h>

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/script_interfaces/node_binding_helpers.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

namespace engine {
namespace {

using node_bindings::AssignedSlotGetter;
using node_bindings::HolderNode;
using node_bindings::kMethod;
using node_bindings::kReader;
using node_bindings::NextElementSiblingGetter;
using node_bindings::NodeTemplate;
using node_bindings::PreviousElementSiblingGetter;
using node_bindings::ReturnString;
using node_bindings::StringArgument;
using node_bindings::TraceNodeWrappers;

// The interfaces of the node classes: a name and a parent interface, no members of their own yet.
template <const WrapperTypeRecord* kRecord, const char* kName,
          v8::Local<v8::FunctionTemplate> (*kParent)(v8::Isolate*, const ScriptWorld&)>
struct SubInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    // Asking for the parent's template here creates it on demand, so interfaces can be requested
    // in any order and a parent still exists before its child is set up.
    SetUpInterfaceTemplate(isolate, t, kName, kParent(isolate, world), 2);
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, kRecord, &Install);
  }
};

// Named arrays rather than literals, because a string literal cannot be a template argument and
// SubInterface takes its name as one.
constexpr char kCharacterDataName[] = "CharacterData";
constexpr char kTextName[] = "Text";
constexpr char kCommentName[] = "Comment";

// CharacterData: the data, its length and the DOM Standard's data operations; an offset past
// the end is an IndexSizeError, an over-long count stops at the end.
CharacterData* HolderCharacterData(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Text and Comment nodes arrive here too: their templates inherit from CharacterData's, and a
  // signature accepts instances of derived templates. The cast therefore has to stop at
  // CharacterData.
  return static_cast<CharacterData*>(HolderNode(info));
}

// The unsigned long argument at `index` (a number taken modulo 2^32).
bool OffsetArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                    BindingErrorState* errors, uint32_t* out) {
  // A missing argument is an error and not zero. For substringData(3), the read at index 1 finds a
  // length of 1, so the message is built from 2 and 1.
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  *out = ConvertToUnsigned32(info.GetIsolate(), info[index], kWrapConversion, *errors);
  // The conversion itself can fail, for example when valueOf throws. Out-of-range numbers do not
  // fail: -1 wraps to 4294967295, which as an offset lies past the end of ordinary data and as a
  // count reaches to the end.
  return !errors->HadError();
}

void DataGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnString(info, HolderCharacterData(info)->data());
}

void DataSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "CharacterData", "data");
  // Null stands for the empty text here.
  RefString data;
  // The length test comes first so that a call without an argument goes to StringArgument instead
  // of passing for null. An explicit null skips the conversion, which would have produced the text
  // "null", and leaves data as a null RefString. Undefined is converted like other values.
  if (info.Length() == 0 || !info[0]->IsNull()) {
    data = StringArgument(info, 0, &errors);
    if (errors.HadError()) return;
  }
  HolderCharacterData(info)->SetData(data);
}

void DataLengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderCharacterData(info)->length());
}

void SubstringDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "substringData");
  uint32_t offset = 0;
  uint32_t count = 0;
  // The short circuit matters: when the offset fails, the count is not converted, so no more
  // script runs with an exception pending.
  if (!OffsetArgument(info, 0, &errors, &offset) || !OffsetArgument(info, 1, &errors, &count)) {
    return;
  }
  // The range is judged by the node, against the data as it stands after both conversions. With
  // "hello", offset 3 and count 10 give "lo", while offset 6 is recorded in errors.
  RefString result = HolderCharacterData(info)->SubstringData(offset, count, &errors);
  // The error is tested before the result is used. A null RefString is replaced by the interned
  // empty string so that script receives a string, whatever ReturnString makes of a null text.
  if (!errors.HadError())
    ReturnString(info, result.IsNull() ? InternedString("").string() : result);
}

void AppendDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "appendData");
  RefString data = StringArgument(info, 0, &errors);
  // The text is fully converted before the node is touched, so a failed conversion appends
  // nothing.
  if (errors.HadError()) return;
  HolderCharacterData(info)->AppendData(data);
}

void InsertDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "insertData");
  uint32_t offset = 0;
  // Arguments are converted from left to right, and a bad offset ends the call before the text's
  // toString can run.
  if (!OffsetArgument(info, 0, &errors, &offset)) return;
  RefString data = StringArgument(info, 1, &errors);
  if (errors.HadError()) return;
  // A range error lands in errors. Nothing follows that would need the outcome, so it is not
  // tested here.
  HolderCharacterData(info)->InsertData(offset, data, &errors);
}

void DeleteDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "deleteData");
  uint32_t offset = 0;
  uint32_t count = 0;
  if (!OffsetArgument(info, 0, &errors, &offset) || !OffsetArgument(info, 1, &errors, &count)) {
    return;
  }
  // Both numbers go on as given; stopping an over-long count at the end is left to the node. On
  // "hello", offset 1 and count 100 leave "h".
  HolderCharacterData(info)->DeleteData(offset, count, &errors);
}

void ReplaceDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "CharacterData", "replaceData");
  uint32_t offset = 0;
  uint32_t count = 0;
  if (!OffsetArgument(info, 0, &errors, &offset) || !OffsetArgument(info, 1, &errors, &count)) {
    return;
  }
  // Last of the three conversions. Any of them may run script that edits this very node, which is
  // why the range is left for ReplaceData to check and not compared with a length read earlier.
  RefString data = StringArgument(info, 2, &errors);
  if (errors.HadError()) return;
  HolderCharacterData(info)->ReplaceData(offset, count, data, &errors);
}

// The two sibling getters are the shared node helpers and work on the holder as a Node. They sit
// in this table so that Text and Comment inherit them.
const MemberEntry kCharacterDataAccessors[] = {
    {"data", &DataGetter, &DataSetter, nullptr, nullptr, kReader},
    {"length", &DataLengthGetter, nullptr, nullptr, nullptr, kReader},
    {"nextElementSibling", &NextElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
    {"previousElementSibling", &PreviousElementSiblingGetter, nullptr, nullptr, nullptr, kReader},
};

// The number in the spelled-out rows equals the count of arguments that the callback insists on.
// The macro at the end adds the rows of the shared child-node methods.
const MethodEntry kCharacterDataMethods[] = {
    {"substringData", &SubstringDataMethod, 2, kMethod},
    {"appendData", &AppendDataMethod, 1, kMethod},
    {"insertData", &InsertDataMethod, 2, kMethod},
    {"deleteData", &DeleteDataMethod, 2, kMethod},
    {"replaceData", &ReplaceDataMethod, 3, kMethod},
    KILN_CHILD_NODE_METHODS,
};

struct CharacterDataInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    SetUpInterfaceTemplate(isolate, t, kCharacterDataName, NodeTemplate(isolate, world), 2);
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kCharacterDataAccessors, std::size(kCharacterDataAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kCharacterDataMethods, std::size(kCharacterDataMethods));
  }
  // Doubles as the parent function for Text and Comment, which call it from their own Install. It
  // has to keep the signature that SubInterface expects of kParent.
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &CharacterData::kWrapperTypeRecord,
                                         &Install);
  }
};

// Text: splitText and the text of the run of adjacent text nodes.
void SplitTextMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Text", "splitText");
  uint32_t offset = 0;
  if (!OffsetArgument(info, 0, &errors, &offset)) return;
  // The node keeps the text before the offset and the new node takes the rest: "hello" split at 2
  // leaves "he" and returns "llo".
  Text* made = static_cast<Text*>(HolderNode(info))->SplitText(offset, &errors);
  // The returned pointer is looked at after the error test, so a failed split hands no node to
  // script.
  if (!errors.HadError()) ReturnNode(info, made);
}

void WholeTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString text = static_cast<Text*>(HolderNode(info))->WholeText();
  // Same rule as in substringData: a null text reaches script as the empty string.
  ReturnString(info, text.IsNull() ? InternedString("").string() : text);
}

const MemberEntry kTextAccessors[] = {
    {"wholeText", &WholeTextGetter, nullptr, nullptr, nullptr, kReader},
    {"assignedSlot", &AssignedSlotGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kTextMethods[] = {
    {"splitText", &SplitTextMethod, 1, kMethod},
};

struct TextInterface {
  static void Install(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
    // Inheriting from CharacterData's template is what gives Text the data operations; the two
    // tables above hold the additions.
    SetUpInterfaceTemplate(isolate, t, kTextName, CharacterDataInterface::Template(isolate, world),
                           2);
    // Made from Text's template and not the parent's, so splitText called on a Comment is refused
    // by V8. The cast to Text in SplitTextMethod depends on that.
    v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
    DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                    kTextAccessors, std::size(kTextAccessors));
    DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kTextMethods, std::size(kTextMethods));
  }
  static v8::Local<v8::FunctionTemplate> Template(v8::Isolate* isolate, const ScriptWorld& world) {
    return FindOrCreateInterfaceTemplate(isolate, world, &Text::kWrapperTypeRecord, &Install);
  }
};
using CommentInterface =
    SubInterface<&Comment::kWrapperTypeRecord, kCommentName, &CharacterDataInterface::Template>;

}  // namespace

extern const WrapperTypeRecordBinding kCharacterDataRecordBinding;
// Ties the record to its template function and to the tracing function shared by the node
// wrappers. The record itself is not defined here, so this object is what connects the node class
// with its script side.
const WrapperTypeRecordBinding kCharacterDataRecordBinding(CharacterData::kWrapperTypeRecord,
                                                           &CharacterDataInterface::Template,
                                                           &TraceNodeWrappers);
extern const WrapperTypeRecordBinding kTextRecordBinding;
const WrapperTypeRecordBinding kTextRecordBinding(Text::kWrapperTypeRecord,
                                                  &TextInterface::Template, &TraceNodeWrappers);
extern const WrapperTypeRecordBinding kCommentRecordBinding;
const WrapperTypeRecordBinding kCommentRecordBinding(Comment::kWrapperTypeRecord,
                                                     &CommentInterface::Template,
                                                     &TraceNodeWrappers);

}  // namespace engine
