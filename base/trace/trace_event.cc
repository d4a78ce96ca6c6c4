/*
 * Fills one event record in place and writes it as JSON or as a short readable line. Initialize
 * stores the fields, then CopyTexts gathers the texts that need copying into one owned buffer;
 * MoveFrom hands that buffer and the argument objects to another record, and Destroy brings a
 * record back to its fresh state. AppendAsJson writes the members in a fixed order and leaves the
 * arguments to AppendArgumentsAsJson, which applies the filter. A record can be initialized again
 * without Destroy, because Initialize overwrites or clears what the previous event left.
 */
#include "base/trace/trace_event.h"

#include <inttypes.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "base/text/double_conversion.h"
#include "base/trace/overhead_tally.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_recorder.h"
#include "base/values/json_string_escaping.h"

namespace base {
namespace {

// With 8-byte pointers the fields take 139 bytes and alignment pads them to 144, so a further
// pointer or 64-bit field stops the build here.
static_assert(sizeof(TraceEvent) == 144, "the event record is estimated as 144 bytes");

constexpr char kArgumentsKey[] = ",\"args\":";
// Carries its own quotes, because it is appended unescaped where a JSON value is due.
constexpr char kWithheldText[] = "\"__withheld__\"";
constexpr char kNullText[] = "\"(null)\"";

// The attribute sits on a separate declaration because GCC rejects it after the parameter list of
// a definition.
void AppendFormat(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// At most 127 characters are kept, so only numbers and fixed text go through here; free text goes
// through AppendQuoted. The longest use, the opening of the JSON object, needs at most 96
// characters with three 20-character numbers.
void AppendFormat(std::string* out, const char* format, ...) {
  char buffer[128];
  va_list args;
  va_start(args, format);
  int written = vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, or a negative value on error, hence
  // the cap at what the buffer really holds.
  if (written > 0) out->append(buffer, std::min<size_t>(written, sizeof(buffer) - 1));
}

// The result includes the surrounding quotes, so callers add none. They replace or skip null texts
// beforehand.
void AppendQuoted(std::string* out, const char* text) {
  EscapeJsonString(StringSpan(text), true, out);
}

// Counts the terminator: an empty text takes one byte and only a null text takes none.
// MoveTextInto advances by the same amounts, and the two must stay in step for the buffer to fit.
size_t TextSize(const char* text) { return text == nullptr ? 0 : strlen(text) + 1; }

// Copies `*text` to the write position and points it at the copy.
void MoveTextInto(const char** text, char** write) {
  if (*text == nullptr) return;
  size_t size = strlen(*text) + 1;
  memcpy(*write, *text, size);
  *text = *write;
  *write += size;
}

}  // namespace

const char* TraceEvent::category_name() const {
  return category_ == nullptr ? "" : category_->name();
}

void TraceEvent::Initialize(int32_t thread_id, int64_t timestamp, int64_t thread_timestamp,
                            char phase, const TraceCategory* category, const char* name,
                            const char* scope, uint64_t id, uint64_t bind_id, int32_t arg_count,
                            const char* const* arg_names, const uint8_t* arg_types,
                            const TraceArgumentValue* arg_values,
                            std::unique_ptr<TraceArgumentObject>* arg_objects, uint32_t flags) {
  timestamp_ = timestamp;
  thread_timestamp_ = thread_timestamp;
  duration_ = -1;
  // Note: a reused slot must not keep the thread duration of the event it held before, or an
  // event that is never completed would show another event's thread duration.
  thread_duration_ = -1;
  scope_ = scope;
  id_ = id;
  category_ = category;
  phase_ = phase;
  bind_id_ = bind_id;
  thread_id_ = thread_id;
  name_ = name;
  flags_ = flags;

  // A count of 3 keeps 2 and a negative count keeps none. The input arrays are not read beyond
  // this, so they may be null when the count is 0.
  const int32_t kept = arg_count < 0 ? 0 : std::min(arg_count, kTraceMaxArguments);
  for (int32_t i = 0; i < kTraceMaxArguments; ++i) {
    // Unused slots are cleared too, since a reused record may still hold a name or an object from
    // its previous event.
    if (i >= kept) {
      arg_names_[i] = nullptr;
      arg_types_[i] = kTraceArgUint;
      arg_values_[i] = TraceArgumentValue();
      arg_objects_[i].reset();
      continue;
    }
    arg_names_[i] = arg_names[i];
    arg_types_[i] = arg_types[i];
    // An object slot never reads arg_values, so that array may be null when the kept arguments are
    // all objects.
    if (arg_types[i] == kTraceArgObject) {
      arg_values_[i] = TraceArgumentValue();
      arg_objects_[i] = arg_objects != nullptr ? std::move(arg_objects[i]) : nullptr;
    } else {
      arg_values_[i] = arg_values[i];
      arg_objects_[i].reset();
    }
  }
  // CopyTexts returns early when there is nothing to copy, so the old buffer has to go here. The
  // texts passed in must therefore not point into this record's previous copies.
  copied_strings_.reset();
  CopyTexts();
}

// Works in two passes: the first adds up the sizes, the second copies and redirects the pointers.
// Copying name "name", scope "scope", argument name "arg" and value "text" gives 5 + 6 + 4 + 5 =
// 20 bytes.
void TraceEvent::CopyTexts() {
  const bool copy_all = (flags_ & kTraceFlagCopy) != 0;
  size_t size = 0;
  if (copy_all) {
    size += TextSize(name_) + TextSize(scope_);
    for (int32_t i = 0; i < kTraceMaxArguments; ++i) {
      size += TextSize(arg_names_[i]);
      // Retyping comes before the value loops, which look only for the copied type and so pick up
      // these values as well.
      if (arg_types_[i] == kTraceArgString) arg_types_[i] = kTraceArgCopiedString;
    }
  }
  for (int32_t i = 0; i < kTraceMaxArguments; ++i) {
    if (arg_types_[i] == kTraceArgCopiedString) size += TextSize(arg_values_[i].AsString());
  }
  if (size == 0) return;

  // Sized once and never grown, as growing could move the characters under the pointers. The
  // string is held by pointer because a short one may keep its characters inside the string
  // object, whose address would change in a move.
  copied_strings_ = std::make_unique<std::string>(size, '\0');
  char* write = copied_strings_->data();
  if (copy_all) {
    MoveTextInto(&name_, &write);
    MoveTextInto(&scope_, &write);
    for (int32_t i = 0; i < kTraceMaxArguments; ++i) MoveTextInto(&arg_names_[i], &write);
  }
  for (int32_t i = 0; i < kTraceMaxArguments; ++i) {
    if (arg_types_[i] != kTraceArgCopiedString) continue;
    const char* text = arg_values_[i].AsString();
    MoveTextInto(&text, &write);
    arg_values_[i] = TraceArgumentValue::FromString(text);
  }
}

// A field added to the class has to be handled here, in Initialize and in Destroy.
void TraceEvent::MoveFrom(TraceEvent* other) {
  timestamp_ = other->timestamp_;
  thread_timestamp_ = other->thread_timestamp_;
  duration_ = other->duration_;
  thread_duration_ = other->thread_duration_;
  scope_ = other->scope_;
  id_ = other->id_;
  for (int32_t i = 0; i < kTraceMaxArguments; ++i) {
    arg_values_[i] = other->arg_values_[i];
    arg_names_[i] = other->arg_names_[i];
    arg_objects_[i] = std::move(other->arg_objects_[i]);
    arg_types_[i] = other->arg_types_[i];
  }
  category_ = other->category_;
  name_ = other->name_;
  // The texts keep their addresses: the buffer itself moves.
  copied_strings_ = std::move(other->copied_strings_);
  thread_id_ = other->thread_id_;
  flags_ = other->flags_;
  bind_id_ = other->bind_id_;
  phase_ = other->phase_;
  // Clears the pointers into the buffer that has just moved away. `other` must be a different
  // record, or this would wipe the event itself.
  other->Destroy();
}

void TraceEvent::Destroy() {
  copied_strings_.reset();
  timestamp_ = 0;
  thread_timestamp_ = 0;
  duration_ = -1;
  thread_duration_ = -1;
  scope_ = nullptr;
  id_ = 0;
  for (int32_t i = 0; i < kTraceMaxArguments; ++i) {
    arg_objects_[i].reset();
    arg_values_[i] = TraceArgumentValue();
    arg_names_[i] = nullptr;
    arg_types_[i] = kTraceArgUint;
  }
  category_ = nullptr;
  name_ = nullptr;
  thread_id_ = 0;
  flags_ = 0;
  bind_id_ = 0;
  phase_ = 'B';
}

void TraceEvent::EstimateMemoryOverhead(OverheadTally* tally) const {
  tally->Add(kOverheadKindTraceEvent, 1, sizeof(TraceEvent), sizeof(TraceEvent));
  if (copied_strings_ != nullptr) {
    // Rounds up to a multiple of 16 with a floor of 32, then adds 32 for the string object:
    // capacity 40 counts as 48 + 32 = 80 bytes, capacity 20 as 32 + 32 = 64.
    uint64_t capacity = (copied_strings_->capacity() + 15) & ~uint64_t{15};
    if (capacity < 32) capacity = 32;
    tally->Add(kOverheadKindCopiedStrings, 1, 32 + capacity, 32 + capacity);
  }
  for (const auto& object : arg_objects_) {
    if (object != nullptr) object->EstimateOverhead(tally);
  }
}

void TraceEvent::AppendValueAsJson(uint8_t type, TraceArgumentValue value, std::string* out) {
  switch (type) {
    case kTraceArgBool:
      out->append(value.AsBool() ? "true" : "false");
      return;
    case kTraceArgUint:
      AppendFormat(out, "%" PRIu64, value.AsUint());
      return;
    case kTraceArgInt:
      AppendFormat(out, "%" PRId64, value.AsInt());
      return;
    case kTraceArgDouble: {
      const double number = value.AsDouble();
      // JSON has no number form for NaN or the infinities, so they are written as quoted texts.
      if (isnan(number)) {
        out->append("\"NaN\"");
        return;
      }
      if (isinf(number)) {
        out->append(number < 0 ? "\"-Infinity\"" : "\"Infinity\"");
        return;
      }
      char buffer[kShortestDoubleBufferSize];
      std::string text = FormatDoubleShortest(buffer, number);
      // JSON needs a digit before the point, and the number must read as a fraction.
      if (text.find_first_of(".eE") == std::string::npos) text += ".0";
      // Turns ".5" into "0.5" and "-.25" into "-0.25". A whole number such as 3 has already become
      // "3.0", while "1e+21" stays as it is.
      if (text[0] == '.') {
        text.insert(0, "0");
      } else if (text.size() > 1 && text[0] == '-' && text[1] == '.') {
        text.insert(1, "0");
      }
      out->append(text);
      return;
    }
    case kTraceArgPointer:
      AppendFormat(out, "\"0x%" PRIx64 "\"", value.AsUint());
      return;
    case kTraceArgString:
    case kTraceArgCopiedString:
      if (value.AsString() == nullptr) {
        out->append(kNullText);
      } else {
        AppendQuoted(out, value.AsString());
      }
      return;
    // Objects land here too and write nothing, so callers must handle them before calling.
    default:
      return;
  }
}

void TraceEvent::AppendArgumentsAsJson(std::string* out, const TraceArgumentFilter& filter) const {
  out->append(kArgumentsKey);
  TraceArgumentNameFilter name_filter;
  // The filter is asked only when there is a first argument; a bare event gets "{}" even from a
  // filter that refuses it. The event name is passed as stored and can be null.
  if (!filter.is_empty() && arg_names_[0] != nullptr &&
      !filter.Run(category_name(), name_, &name_filter)) {
    out->append(kWithheldText);
    return;
  }
  out->push_back('{');
  // The first slot without a name ends the list.
  for (int32_t i = 0; i < kTraceMaxArguments && arg_names_[i] != nullptr; ++i) {
    if (i > 0) out->push_back(',');
    AppendQuoted(out, arg_names_[i]);
    out->push_back(':');
    if (!name_filter.is_empty() && !name_filter.Run(arg_names_[i])) {
      out->append(kWithheldText);
    } else if (arg_types_[i] == kTraceArgObject) {
      if (arg_objects_[i] != nullptr) {
        arg_objects_[i]->AppendAsJson(out);
      } else {
        out->append("null");
      }
    } else {
      AppendValueAsJson(arg_types_[i], arg_values_[i], out);
    }
  }
  out->push_back('}');
}

void TraceEvent::AppendAsJson(std::string* out, const TraceArgumentFilter& filter) const {
  int64_t process_id;
  int64_t thread_id;
  // With this flag the thread field holds a process id: 977 gives pid 977 and tid -1. A zero field
  // falls back to the current process.
  if ((flags_ & kTraceFlagHasProcessId) != 0 && thread_id_ != 0) {
    process_id = thread_id_;
    thread_id = -1;
  } else {
    TraceRecorder* recorder = GetTraceRecorder();
    process_id = recorder != nullptr ? recorder->process_id() : getpid();
    thread_id = thread_id_;
  }
  AppendFormat(out,
               "{\"pid\":%" PRId64 ",\"tid\":%" PRId64 ",\"ts\":%" PRId64 ",\"ph\":\"%c\",\"cat\":",
               process_id, thread_id, timestamp_, phase_);
  // Note: the category name is escaped like every other text, so that a name with a quote or a
  // control character cannot break the document.
  AppendQuoted(out, category_name());
  out->append(",\"name\":");
  AppendQuoted(out, name_ == nullptr ? "" : name_);
  AppendArgumentsAsJson(out, filter);

  if (phase_ == 'X') {
    if (duration_ != -1) AppendFormat(out, ",\"dur\":%" PRId64, duration_);
    // A thread timestamp of 0 means no thread time was taken, so a thread duration is left out as
    // well.
    if (thread_timestamp_ != 0 && thread_duration_ != -1) {
      AppendFormat(out, ",\"tdur\":%" PRId64, thread_duration_);
    }
  }
  if (thread_timestamp_ != 0) AppendFormat(out, ",\"tts\":%" PRId64, thread_timestamp_);
  if ((flags_ & kTraceFlagAsyncThreadTime) != 0) out->append(",\"use_async_tts\":1");

  // Exactly one of the three id flags selects a form. Two or more together match no branch below,
  // so the scope is written without an id.
  const uint32_t id_flags =
      flags_ & (kTraceFlagHasId | kTraceFlagHasLocalId | kTraceFlagHasGlobalId);
  if (id_flags != 0) {
    if (scope_ != nullptr) {
      out->append(",\"scope\":");
      AppendQuoted(out, scope_);
    }
    if (id_flags == kTraceFlagHasId) {
      AppendFormat(out, ",\"id\":\"0x%" PRIx64 "\"", id_);
    } else if (id_flags == kTraceFlagHasLocalId) {
      AppendFormat(out, ",\"id2\":{\"local\":\"0x%" PRIx64 "\"}", id_);
    } else if (id_flags == kTraceFlagHasGlobalId) {
      AppendFormat(out, ",\"id2\":{\"global\":\"0x%" PRIx64 "\"}", id_);
    }
  }

  if ((flags_ & kTraceFlagBindToEnclosing) != 0) out->append(",\"bp\":\"e\"");
  if ((flags_ & (kTraceFlagFlowIn | kTraceFlagFlowOut)) != 0) {
    AppendFormat(out, ",\"bind_id\":\"0x%" PRIx64 "\"", bind_id_);
  }
  if ((flags_ & kTraceFlagFlowIn) != 0) out->append(",\"flow_in\":true");
  if ((flags_ & kTraceFlagFlowOut) != 0) out->append(",\"flow_out\":true");

  if (phase_ == 'I') {
    // Stays '?' when both scope bits are set (0x18), as no case matches that.
    char scope = '?';
    switch (flags_ & kTraceFlagScopeMask) {
      case 0:
        scope = 'g';
        break;
      case kTraceFlagScopeProcess:
        scope = 'p';
        break;
      case kTraceFlagScopeThread:
        scope = 't';
        break;
    }
    AppendFormat(out, ",\"s\":\"%c\"", scope);
  }
  out->push_back('}');
}

// Name and category are written raw, but values go through the JSON writer, so text values appear
// quoted: name[category], {n:3, s:"v"}. A missing object leaves its value empty here, where the
// JSON form has null.
void TraceEvent::AppendPrettyPrinted(std::ostream* out) const {
  *out << (name_ == nullptr ? "" : name_) << "[" << category_name() << "]";
  if (arg_names_[0] == nullptr) return;
  *out << ", {";
  for (int32_t i = 0; i < kTraceMaxArguments && arg_names_[i] != nullptr; ++i) {
    if (i > 0) *out << ", ";
    std::string value;
    if (arg_types_[i] == kTraceArgObject) {
      if (arg_objects_[i] != nullptr) arg_objects_[i]->AppendAsJson(&value);
    } else {
      AppendValueAsJson(arg_types_[i], arg_values_[i], &value);
    }
    *out << arg_names_[i] << ":" << value;
  }
  *out << "}";
}

}  // namespace base
