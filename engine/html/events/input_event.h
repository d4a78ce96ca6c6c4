// InputEvent: the Input Events standard's event of the `beforeinput` and `input` types: what an
// edit is (its input type, one of the numbered names of InputTypeName), the text or data transfer
// it inserts, whether it belongs to a composition, and the ranges it will change; with its script
// interface ("InputEvent": the constructor from a type and an InputEventInit, inputType, data,
// dataTransfer, isComposing and getTargetRanges) and the creators the editing code dispatches.
//
//   engine::InputEvent* event = engine::InputEvent::CreateBeforeInputWithData(
//       engine::kInputTypeInsertText, text, /*cancelable=*/1, /*is_composing=*/0, nullptr);
//   engine::InputTypeFromName(name);   // 0 for a name of no entry (the comparison is exact)
//
// The target ranges are live ranges while the event travels; its dispatch empties them. The data
// transfer is the editing layer's object, held here as the wrapped object it is. Collected heap;
// main thread only.

#ifndef ENGINE_HTML_EVENTS_INPUT_EVENT_H_
#define ENGINE_HTML_EVENTS_INPUT_EVENT_H_

#include <stdint.h>
#include <v8.h>

#include <vector>

#include "engine/dom/events/ui_event.h"
#include "engine/heap/gc_heap_vector.h"

namespace engine {

class Range;
class StaticRange;

// Input type numbers (the entries of InputTypeName); 0 is no input type. The editing code passes
// these numbers as the input kinds of its commands and edits, so the order is fixed: insertions 1
// to 12, the deletions by unit 13 to 20, cut and drag 21 and 22, history 23 and 24, formatting 25
// to 38.
inline constexpr int32_t kInputTypeNone = 0;
inline constexpr int32_t kInputTypeInsertText = 1;
inline constexpr int32_t kInputTypeInsertLineBreak = 2;
inline constexpr int32_t kInputTypeInsertParagraph = 3;
inline constexpr int32_t kInputTypeInsertOrderedList = 4;
inline constexpr int32_t kInputTypeInsertUnorderedList = 5;
inline constexpr int32_t kInputTypeInsertHorizontalRule = 6;
inline constexpr int32_t kInputTypeInsertFromPaste = 7;
inline constexpr int32_t kInputTypeInsertFromDrop = 8;
inline constexpr int32_t kInputTypeInsertFromYank = 9;
inline constexpr int32_t kInputTypeInsertTranspose = 10;
inline constexpr int32_t kInputTypeInsertReplacementText = 11;
inline constexpr int32_t kInputTypeInsertCompositionText = 12;
inline constexpr int32_t kInputTypeDeleteWordBackward = 13;
inline constexpr int32_t kInputTypeDeleteWordForward = 14;
inline constexpr int32_t kInputTypeDeleteSoftLineBackward = 15;
inline constexpr int32_t kInputTypeDeleteSoftLineForward = 16;
inline constexpr int32_t kInputTypeDeleteHardLineBackward = 17;
inline constexpr int32_t kInputTypeDeleteHardLineForward = 18;
inline constexpr int32_t kInputTypeDeleteContentBackward = 19;
inline constexpr int32_t kInputTypeDeleteContentForward = 20;
inline constexpr int32_t kInputTypeDeleteByCut = 21;
inline constexpr int32_t kInputTypeDeleteByDrag = 22;
inline constexpr int32_t kInputTypeHistoryUndo = 23;
inline constexpr int32_t kInputTypeHistoryRedo = 24;
inline constexpr int32_t kInputTypeFormatBold = 25;
inline constexpr int32_t kInputTypeFormatItalic = 26;
inline constexpr int32_t kInputTypeFormatUnderline = 27;
inline constexpr int32_t kInputTypeFormatStrikeThrough = 28;
inline constexpr int32_t kInputTypeFormatSuperscript = 29;
inline constexpr int32_t kInputTypeFormatSubscript = 30;
inline constexpr int32_t kInputTypeFormatJustifyFull = 31;
inline constexpr int32_t kInputTypeFormatJustifyCenter = 32;
inline constexpr int32_t kInputTypeFormatJustifyRight = 33;
inline constexpr int32_t kInputTypeFormatJustifyLeft = 34;
inline constexpr int32_t kInputTypeFormatIndent = 35;
inline constexpr int32_t kInputTypeFormatOutdent = 36;
inline constexpr int32_t kInputTypeFormatRemove = 37;
inline constexpr int32_t kInputTypeFormatSetBlockTextDirection = 38;
// The number of entries, the empty entry 0 included.
inline constexpr int32_t kInputTypeCount = 39;

// The inputType text of input type `number`: empty for 0 and for numbers outside 0..38.
const char* InputTypeName(int32_t number);
// The number of the entry named exactly `name` (ASCII case counts); 0 when none is.
int32_t InputTypeFromName(const RefString& name);

// The InputEventInit dictionary beyond UIEventInit; absent texts are null.
struct InputEventInit : UIEventInit {
  RefString data;
  bool has_data = false;
  WrappableObject* data_transfer = nullptr;
  bool has_data_transfer = false;
  RefString input_type;
  bool has_input_type = false;
  bool is_composing = false;
  bool has_is_composing = false;
  std::vector<StaticRange*> target_ranges;
  bool has_target_ranges = false;
};

class InputEvent final : public UIEvent {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // The empty event of document.createEvent.
  InputEvent() = default;
  InputEvent(const RefString& type, const UIEventInit& init, int64_t time_stamp)
      : UIEvent(type, init, time_stamp) {}

  // The event of `type` from `init`: the input type by its exact name, the data, data transfer
  // and composition flag given, and a live range for each static range (in order).
  static InputEvent* Construct(const RefString& type, const InputEventInit& init);
  // A `beforeinput` event for an edit: bubbling and composed; cancelable only for `cancelable`
  // 1 and composing only for `is_composing` 1 (the editing callers pass flag words); `ranges`
  // may be null.
  static InputEvent* CreateBeforeInputWithData(int32_t input_type, const RefString& data,
                                               int32_t cancelable, int32_t is_composing,
                                               const std::vector<StaticRange*>* ranges);
  // The same carrying `data_transfer` (the editing layer's DataTransfer) instead of text; never
  // composing.
  static InputEvent* CreateBeforeInputWithDataTransfer(int32_t input_type,
                                                       WrappableObject* data_transfer,
                                                       int32_t cancelable,
                                                       const std::vector<StaticRange*>* ranges);
  // The `input` event after an edit: bubbling, composed, not cancelable.
  static InputEvent* CreateInput(int32_t input_type, const RefString& data, int32_t is_composing);

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  const char* InterfaceName() const override { return "InputEvent"; }
  // Dispatches the event, then empties its target ranges.
  EventDispatchRecord* CreateDispatchRecord() override;
  void Trace(GcTracer* tracer) const override;

  int32_t input_type() const { return input_type_; }
  const RefString& data() const { return data_; }
  WrappableObject* data_transfer() const { return data_transfer_; }
  bool is_composing() const { return is_composing_; }
  const GcHeapVector<Range*>& target_ranges() const { return target_ranges_; }
  // Drops the target ranges and their backing.
  void ClearTargetRanges();

 private:
  int32_t input_type_ = kInputTypeNone;
  RefString data_;
  WrappableObject* data_transfer_ = nullptr;
  bool is_composing_ = false;
  GcHeapVector<Range*> target_ranges_;
};

v8::Local<v8::FunctionTemplate> InputEventTemplate(v8::Isolate* isolate, const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_HTML_EVENTS_INPUT_EVENT_H_
