// The two tables that heap-profile dumps refer into: stack frames as nodes of a tree, and type
// names as small ids.
//
//   StackFrameDeduplicator frames;
//   int32_t node = frames.Insert(context.frames, context.frames + context.frame_count);
//   TypeNameDeduplicator types;
//   int32_t id = types.Insert(context.type_name);          // the null name is id 0
//   std::string json; frames.AppendAsJson(&json);           // {"0":{"name":"main"},...}
//
// A frame sequence (outermost first) maps to the index of its innermost node; equal prefixes
// share nodes. Frames are compared by value only, type names by address only. Both tables only
// grow; they are written once, as JSON, into the trace. Used from the memory-dump thread only.

#ifndef BASE_TRACE_HEAP_PROFILE_DEDUPLICATORS_H_
#define BASE_TRACE_HEAP_PROFILE_DEDUPLICATORS_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/text/string_span.h"
#include "base/trace/allocation_context.h"
#include "base/trace/trace_argument.h"

namespace base {

class StackFrameDeduplicator : public TraceArgumentObject {
 public:
  struct FrameOrder {
    bool operator()(const StackFrame& a, const StackFrame& b) const { return a.value < b.value; }
  };
  using FrameMap = std::map<StackFrame, int32_t, FrameOrder>;
  struct FrameNode {
    StackFrame frame;
    int32_t parent;  // -1 for a root
    FrameMap children;
  };

  StackFrameDeduplicator();
  ~StackFrameDeduplicator() override;

  // The node index of the sequence [first, end), adding the nodes it lacks; -1 when empty.
  int32_t Insert(const StackFrame* first, const StackFrame* end);

  void AppendAsJson(std::string* out) const override;
  void EstimateOverhead(OverheadTally* tally) const override;

  const std::vector<FrameNode>& nodes() const { return nodes_; }

 private:
  FrameMap roots_;
  std::vector<FrameNode> nodes_;
};

class TypeNameDeduplicator : public TraceArgumentObject {
 public:
  // Holds the null name as id 0.
  TypeNameDeduplicator();
  ~TypeNameDeduplicator() override;

  // The id of the name at this address, adding it when new (ids count from 1).
  int32_t Insert(const char* type_name);

  void AppendAsJson(std::string* out) const override;
  void EstimateOverhead(OverheadTally* tally) const override;

 private:
  std::map<const char*, int32_t> ids_;
};

// The part of a type name that names its category: for a file path its directory without leading
// parent-directory steps; else the text up to its first comma, without the prefix of the
// categories that are off by default (kDisabledByDefaultPrefix of the category filter).
std::string ExtractTypeCategory(StringSpan type_name);

}  // namespace base

#endif  // BASE_TRACE_HEAP_PROFILE_DEDUPLICATORS_H_
