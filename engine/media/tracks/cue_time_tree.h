// CueTimeTree: the interval tree behind a media element's cue schedule. A red-black tree of
// CueTimeEntry records (start, end, cue) ordered by start, whose nodes also carry the largest end
// of their subtree, so that the cues overlapping a time interval are found in logarithmic time
// plus the number of hits. Nodes come from a CueTimeNodePool that reuses freed nodes before it
// carves new ones from 16 KiB chunks.
//
//   engine::CueTimeTree tree(engine::CueTimeNodePool::Create());
//   tree.InsertNode(tree.MakeNode({2.0, 5.0, cue}));
//   BufferVector<CueTimeEntry> hits;
//   engine::CueTimeTree::CollectOverlaps(tree.root(), 3.0, 3.0, &hits);   // both ends inclusive
//
// The tree holds its cues without tracing them: its owner (the cue schedule) traces them through
// ForEachEntry. Main thread only.

#ifndef ENGINE_MEDIA_TRACKS_CUE_TIME_TREE_H_
#define ENGINE_MEDIA_TRACKS_CUE_TIME_TREE_H_

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include "engine/heap/buffer_vector.h"

namespace engine {

class TextTrackCue;

// A cue's interval as the schedule keeps it: end is the larger of the cue's start and end.
struct CueTimeEntry {
  double start = 0;
  double end = 0;
  TextTrackCue* cue = nullptr;

  // The entry of `cue` from its present times.
  static CueTimeEntry ForCue(TextTrackCue* cue);
  // Equal starts, equal ends (a NaN equals nothing) and the same cue.
  friend bool operator==(const CueTimeEntry& a, const CueTimeEntry& b) {
    return a.start == b.start && a.end == b.end && a.cue == b.cue;
  }
};

inline constexpr int32_t kCueTimeRed = 1;
inline constexpr int32_t kCueTimeBlack = 2;

class CueTimeTreeNode {
 public:
  explicit CueTimeTreeNode(const CueTimeEntry& entry)
      : entry(entry), max_end(entry.end) {}
  virtual ~CueTimeTreeNode() = default;
  // Takes over another node's entry and maximum (removal of a node with two children).
  virtual void CopyEntry(const CueTimeTreeNode& from) {
    entry = from.entry;
    max_end = from.max_end;
  }

  CueTimeTreeNode* left = nullptr;
  CueTimeTreeNode* right = nullptr;
  CueTimeTreeNode* parent = nullptr;
  int32_t colour = kCueTimeRed;
  CueTimeEntry entry;
  double max_end;
};

// Where the pool's chunks come from: the partitioned allocator by default; tests count chunks
// with their own.
class CueTimeChunkAllocator {
 public:
  virtual ~CueTimeChunkAllocator() = default;
  // A block of `size` bytes, or null.
  virtual void* Allocate(size_t size);
  virtual void Release(void* block);
};

class CueTimeNodePool {
 public:
  static constexpr size_t kDefaultChunkSize = 16384;
  static constexpr size_t kNodeSize = sizeof(CueTimeTreeNode);

  // A pool with one reference; `allocator` (null: the partitioned allocator) must outlive it.
  static CueTimeNodePool* Create(CueTimeChunkAllocator* allocator = nullptr);
  void AddRef() { ++reference_count_; }
  void Release();

  // Storage for one node: the head of the free list, else a slot of the current chunk, else of
  // a new chunk; null when the allocator gave no block.
  void* TakeNodeStorage();
  // Puts a destroyed node's storage on the free list.
  void FreeNodeStorage(void* storage);
  // A slot of the current chunk or of a new one (the free list is not consulted).
  void* AllocateNode();

  size_t chunk_count() const { return chunks_.size(); }
  size_t chunk_size() const { return chunk_size_; }
  void set_chunk_size(size_t size) { chunk_size_ = size; }
  bool HasFreeNodes() const { return free_list_ != nullptr; }

 private:
  struct Chunk {
    char* base = nullptr;
    size_t size = 0;
    size_t used = 0;
  };
  struct FreeSlot {
    FreeSlot* next;
  };

  explicit CueTimeNodePool(CueTimeChunkAllocator* allocator);
  ~CueTimeNodePool();

  int32_t reference_count_ = 1;
  CueTimeChunkAllocator* allocator_;
  CueTimeChunkAllocator default_allocator_;
  Chunk* current_ = nullptr;
  size_t chunk_size_ = kDefaultChunkSize;
  BufferVector<Chunk> chunks_;
  FreeSlot* free_list_ = nullptr;
};

class CueTimeTree {
 public:
  // Takes over one reference of `pool`.
  explicit CueTimeTree(CueTimeNodePool* pool);
  virtual ~CueTimeTree();
  CueTimeTree(const CueTimeTree&) = delete;
  CueTimeTree& operator=(const CueTimeTree&) = delete;

  CueTimeTreeNode* root() const { return root_; }
  bool empty() const { return root_ == nullptr; }
  CueTimeNodePool* pool() const { return pool_; }

  // Appends every entry of the subtree at `node` that overlaps [low, high] (both inclusive), in
  // ascending start order.
  static void CollectOverlaps(const CueTimeTreeNode* node, double low, double high,
                              BufferVector<CueTimeEntry>* out);
  // The node holding an entry equal to `key`, or null.
  static CueTimeTreeNode* FindNode(CueTimeTreeNode* node, const CueTimeEntry& key);

  // A red node for `entry` from the pool (ends the process when no memory is left).
  CueTimeTreeNode* MakeNode(const CueTimeEntry& entry);
  void InsertNode(CueTimeTreeNode* node);
  // Unlinks a node of this tree, rebalances and returns its storage to the pool.
  void RemoveNode(CueTimeTreeNode* node);
  // Removes and frees every node.
  void Clear();

  // The node-update hook: true when the node's stored maximum changed.
  virtual bool UpdateMaxEnd(CueTimeTreeNode* node);
  // True when empty, or when the red-black rules hold and every maximum is right.
  virtual bool CheckInvariants() const;

  // Visits every entry in order.
  void ForEachEntry(const std::function<void(const CueTimeEntry&)>& visit) const;
  size_t size() const;

 private:
  void RotateLeft(CueTimeTreeNode* x);
  void RotateRight(CueTimeTreeNode* x);
  void PropagateUp(CueTimeTreeNode* node);
  void RebalanceAfterRemoval(CueTimeTreeNode* x, CueTimeTreeNode* x_parent);
  void FreeNode(CueTimeTreeNode* node);
  static bool CheckMaxEnd(const CueTimeTreeNode* node);
  static int32_t BlackHeight(const CueTimeTreeNode* node);

  CueTimeNodePool* pool_;
  CueTimeTreeNode* root_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_MEDIA_TRACKS_CUE_TIME_TREE_H_
