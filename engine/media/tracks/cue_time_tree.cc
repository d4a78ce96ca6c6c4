/*
 * Keeps cue intervals in a red-black tree ordered by start, where each node also stores the
 * largest end in its subtree, and uses those maxima to answer overlap queries. A caller makes a
 * node with MakeNode, links it with InsertNode, finds it again by its exact entry with FindNode
 * and hands it to RemoveNode. Whatever changes a node's children must also bring the maxima up to
 * date, through the rotations and PropagateUp, or queries would pass over subtrees that hold hits.
 * Node memory comes from a pool, whose reference the tree gives up only after clearing its nodes.
 */
#include "engine/media/tracks/cue_time_tree.h"

#include <algorithm>
#include <new>

#include "base/check/check.h"
#include "engine/media/tracks/text_track_cue.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

CueTimeEntry CueTimeEntry::ForCue(TextTrackCue* cue) {
  double start = cue->start_time();
  double end = cue->end_time();
  // The times are copied: a later change to the cue doesn't reach the entry, and FindNode needs
  // the old times to find it. A cue from 5 to 3 gives 5 to 5, so the end doesn't precede the
  // start.
  return CueTimeEntry{start, std::max(start, end), cue};
}

void* CueTimeChunkAllocator::Allocate(size_t size) {
  return runtime_base::PartitionedAllocator::Allocate(size, "CueTimeChunk");
}

void CueTimeChunkAllocator::Release(void* block) {
  runtime_base::PartitionedAllocator::Free(block);
}

CueTimeNodePool* CueTimeNodePool::Create(CueTimeChunkAllocator* allocator) {
  return new CueTimeNodePool(allocator);
}

CueTimeNodePool::CueTimeNodePool(CueTimeChunkAllocator* allocator)
    : allocator_(allocator != nullptr ? allocator : &default_allocator_) {}

CueTimeNodePool::~CueTimeNodePool() {
  // Gives back whole chunks and runs no node destructors, so the nodes must have been freed before
  // the last reference goes.
  for (Chunk& chunk : chunks_) allocator_->Release(chunk.base);
}

void CueTimeNodePool::Release() {
  if (--reference_count_ == 0) delete this;
}

void* CueTimeNodePool::TakeNodeStorage() {
  if (free_list_ != nullptr) {
    FreeSlot* slot = free_list_;
    free_list_ = slot->next;
    slot->~FreeSlot();
    return slot;
  }
  return AllocateNode();
}

void CueTimeNodePool::FreeNodeStorage(void* storage) {
  // The link is written into the freed node's own memory, so the list needs no storage of its own,
  // and the slot freed last is taken first.
  free_list_ = new (storage) FreeSlot{free_list_};
}

void* CueTimeNodePool::AllocateNode() {
  if (current_ != nullptr && current_->used <= current_->size &&
      current_->size - current_->used >= kNodeSize) {
    void* slot = current_->base + current_->used;
    current_->used += kNodeSize;
    return slot;
  }
  if (chunk_size_ < kNodeSize) chunk_size_ = kNodeSize;
  void* block = allocator_->Allocate(chunk_size_);
  if (block == nullptr) return nullptr;
  chunks_.Append(Chunk{static_cast<char*>(block), chunk_size_, 0});
  // Taken after the append, which may move the chunk records. A failed allocation has returned
  // before this point and leaves the current chunk as it was.
  current_ = &chunks_[chunks_.size() - 1];
  current_->used = kNodeSize;
  return current_->base;
}

CueTimeTree::CueTimeTree(CueTimeNodePool* pool) : pool_(pool) {}

CueTimeTree::~CueTimeTree() {
  // The nodes live in the pool's chunks, so they have to be destroyed before giving up what may be
  // the pool's last reference.
  Clear();
  pool_->Release();
}

void CueTimeTree::CollectOverlaps(const CueTimeTreeNode* node, double low, double high,
                                  BufferVector<CueTimeEntry>* out) {
  while (node != nullptr) {
    // A left subtree whose largest end lies below low has no hit and is passed over. Going left,
    // node, right gives ascending starts. With 3 to 4 at the root, 2 to 3 on its left and 3.5 to 6
    // on its right, the query [3, 3] takes the left entry and then the root.
    if (node->left != nullptr && !(low > node->left->max_end)) {
      CollectOverlaps(node->left, low, high, out);
    }
    if (!(low > node->entry.end) && !(node->entry.start > high)) out->Append(node->entry);
    // Everything to the right starts no earlier than this node, so the search can stop; in the
    // example, 3.5 > 3 ends it.
    if (node->entry.start > high) return;
    node = node->right;
  }
}

CueTimeTreeNode* CueTimeTree::FindNode(CueTimeTreeNode* node, const CueTimeEntry& key) {
  while (node != nullptr) {
    if (node->entry.start > key.start) {
      node = node->left;
    } else if (key.start > node->entry.start) {
      node = node->right;
    } else {
      // Equal starts may lie on both sides of each other after rotations.
      if (node->entry == key) return node;
      if (CueTimeTreeNode* found = FindNode(node->left, key)) return found;
      node = node->right;
    }
  }
  return nullptr;
}

CueTimeTreeNode* CueTimeTree::MakeNode(const CueTimeEntry& entry) {
  void* storage = pool_->TakeNodeStorage();
  KILN_CHECK(storage != nullptr, "no memory left for the cue time tree");
  return new (storage) CueTimeTreeNode(entry);
}

bool CueTimeTree::UpdateMaxEnd(CueTimeTreeNode* node) {
  double m = node->entry.end;
  if (node->left != nullptr && node->left->max_end > m) m = node->left->max_end;
  if (node->right != nullptr && node->right->max_end > m) m = node->right->max_end;
  if (m == node->max_end) return false;
  node->max_end = m;
  return true;
}

// Lifts y, the right child of x, into the place of x and hangs the old left subtree of y under x,
// which keeps the in-order sequence. x must have a right child. The maximum of x is updated first
// because that of y now depends on it.
void CueTimeTree::RotateLeft(CueTimeTreeNode* x) {
  CueTimeTreeNode* y = x->right;
  x->right = y->left;
  if (y->left != nullptr) y->left->parent = x;
  y->parent = x->parent;
  if (x->parent == nullptr) {
    root_ = y;
  } else if (x == x->parent->left) {
    x->parent->left = y;
  } else {
    x->parent->right = y;
  }
  y->left = x;
  x->parent = y;
  UpdateMaxEnd(x);
  UpdateMaxEnd(y);
}

void CueTimeTree::RotateRight(CueTimeTreeNode* x) {
  CueTimeTreeNode* y = x->left;
  x->left = y->right;
  if (y->right != nullptr) y->right->parent = x;
  y->parent = x->parent;
  if (x->parent == nullptr) {
    root_ = y;
  } else if (x == x->parent->right) {
    x->parent->right = y;
  } else {
    x->parent->left = y;
  }
  y->right = x;
  x->parent = y;
  UpdateMaxEnd(x);
  UpdateMaxEnd(y);
}

// Runs the hook on `node` and every ancestor. A rotation keeps the node set of the subtree at
// its place, so after the moved nodes were updated only the path to the root can be stale; that
// path is walked whole, since a rotation's hooks may already have brought a middle node up to
// date while the nodes above it are not.
void CueTimeTree::PropagateUp(CueTimeTreeNode* node) {
  for (; node != nullptr; node = node->parent) UpdateMaxEnd(node);
}

void CueTimeTree::InsertNode(CueTimeTreeNode* node) {
  CueTimeTreeNode* parent = nullptr;
  for (CueTimeTreeNode* current = root_; current != nullptr;) {
    parent = current;
    // Equal starts go right, so a new entry comes after those already there with the same start.
    current = current->entry.start > node->entry.start ? current->left : current->right;
  }
  node->parent = parent;
  node->left = node->right = nullptr;
  if (parent == nullptr) {
    root_ = node;
  } else if (parent->entry.start > node->entry.start) {
    parent->left = node;
  } else {
    parent->right = node;
  }
  node->colour = kCueTimeRed;
  node->max_end = node->entry.end;
  UpdateMaxEnd(node);

  CueTimeTreeNode* x = node;
  // The new red node may sit under a red parent. With a red uncle, recolouring moves the conflict
  // two levels up; otherwise one or two rotations end it. The root is black, so a red parent has a
  // parent itself and g is not null.
  while (x != root_ && x->parent->colour == kCueTimeRed) {
    CueTimeTreeNode* p = x->parent;
    CueTimeTreeNode* g = p->parent;
    if (p == g->left) {
      CueTimeTreeNode* uncle = g->right;
      if (uncle != nullptr && uncle->colour == kCueTimeRed) {
        p->colour = kCueTimeBlack;
        uncle->colour = kCueTimeBlack;
        g->colour = kCueTimeRed;
        UpdateMaxEnd(p);
        UpdateMaxEnd(g);
        x = g;
      } else {
        if (x == p->right) {
          x = p;
          RotateLeft(x);
          p = x->parent;
        }
        p->colour = kCueTimeBlack;
        g->colour = kCueTimeRed;
        RotateRight(g);
      }
    } else {
      CueTimeTreeNode* uncle = g->left;
      if (uncle != nullptr && uncle->colour == kCueTimeRed) {
        p->colour = kCueTimeBlack;
        uncle->colour = kCueTimeBlack;
        g->colour = kCueTimeRed;
        UpdateMaxEnd(p);
        UpdateMaxEnd(g);
        x = g;
      } else {
        if (x == p->left) {
          x = p;
          RotateRight(x);
          p = x->parent;
        }
        p->colour = kCueTimeBlack;
        g->colour = kCueTimeRed;
        RotateLeft(g);
      }
    }
  }
  // A rotation updates only the two nodes it moves, so the rest of the path to the root still has
  // to take in the new end.
  PropagateUp(node->parent);
  root_->colour = kCueTimeBlack;
}

void CueTimeTree::RemoveNode(CueTimeTreeNode* node) {
  CueTimeTreeNode* y = node;
  if (node->left != nullptr && node->right != nullptr) {
    // With two children, the in-order successor is unlinked in place of the node. It has no left
    // child, so at most one subtree needs a new parent.
    y = node->right;
    while (y->left != nullptr) y = y->left;
  }
  CueTimeTreeNode* x = y->left != nullptr ? y->left : y->right;
  CueTimeTreeNode* x_parent = y->parent;
  if (x != nullptr) x->parent = y->parent;
  if (y->parent == nullptr) {
    root_ = x;
  } else if (y == y->parent->left) {
    y->parent->left = x;
  } else {
    y->parent->right = x;
  }
  // The node keeps its address but now holds the successor's entry, and it is the successor's
  // storage that gets freed. Node pointers kept from before the call may therefore be stale; look
  // the entries up again.
  if (y != node) node->CopyEntry(*y);
  // Every maximum from where y left up to the root (that path passes `node`).
  PropagateUp(x_parent);
  // Unlinking a black node leaves its side one black short, while a red one changes no black
  // height. The maxima must be right by now, since the rotations compute theirs from the children.
  if (y->colour == kCueTimeBlack) RebalanceAfterRemoval(x, x_parent);
  FreeNode(y);
}

// x is the subtree that is one black short. It may be null, which is why its parent is passed
// along. The sibling w can't be null, since its side has at least one more black node than that of
// x. Recolouring moves the shortage up a level, and rotations settle it.
void CueTimeTree::RebalanceAfterRemoval(CueTimeTreeNode* x, CueTimeTreeNode* parent) {
  auto is_black = [](const CueTimeTreeNode* n) {
    return n == nullptr || n->colour == kCueTimeBlack;
  };
  while (x != root_ && is_black(x)) {
    if (x == parent->left) {
      CueTimeTreeNode* w = parent->right;
      if (w->colour == kCueTimeRed) {
        w->colour = kCueTimeBlack;
        parent->colour = kCueTimeRed;
        RotateLeft(parent);
        w = parent->right;
      }
      if (is_black(w->left) && is_black(w->right)) {
        w->colour = kCueTimeRed;
        x = parent;
        parent = x->parent;
      } else {
        if (is_black(w->right)) {
          w->left->colour = kCueTimeBlack;
          w->colour = kCueTimeRed;
          RotateRight(w);
          w = parent->right;
        }
        w->colour = parent->colour;
        parent->colour = kCueTimeBlack;
        if (w->right != nullptr) w->right->colour = kCueTimeBlack;
        RotateLeft(parent);
        x = root_;
        break;
      }
    } else {
      CueTimeTreeNode* w = parent->left;
      if (w->colour == kCueTimeRed) {
        w->colour = kCueTimeBlack;
        parent->colour = kCueTimeRed;
        RotateRight(parent);
        w = parent->left;
      }
      if (is_black(w->left) && is_black(w->right)) {
        w->colour = kCueTimeRed;
        x = parent;
        parent = x->parent;
      } else {
        if (is_black(w->left)) {
          w->right->colour = kCueTimeBlack;
          w->colour = kCueTimeRed;
          RotateLeft(w);
          w = parent->left;
        }
        w->colour = parent->colour;
        parent->colour = kCueTimeBlack;
        if (w->left != nullptr) w->left->colour = kCueTimeBlack;
        RotateRight(parent);
        x = root_;
        break;
      }
    }
  }
  if (x != nullptr) x->colour = kCueTimeBlack;
}

void CueTimeTree::FreeNode(CueTimeTreeNode* node) {
  node->~CueTimeTreeNode();
  pool_->FreeNodeStorage(node);
}

void CueTimeTree::Clear() {
  // Post-order without recursion: detach leaves one at a time.
  CueTimeTreeNode* node = root_;
  root_ = nullptr;
  while (node != nullptr) {
    if (node->left != nullptr) {
      node = node->left;
    } else if (node->right != nullptr) {
      node = node->right;
    } else {
      CueTimeTreeNode* parent = node->parent;
      if (parent != nullptr) {
        if (parent->left == node) {
          parent->left = nullptr;
        } else {
          parent->right = nullptr;
        }
      }
      FreeNode(node);
      node = parent;
    }
  }
}

bool CueTimeTree::CheckMaxEnd(const CueTimeTreeNode* node) {
  if (node == nullptr) return true;
  if (!CheckMaxEnd(node->left) || !CheckMaxEnd(node->right)) return false;
  double m = node->entry.end;
  if (node->left != nullptr) m = std::max(m, node->left->max_end);
  if (node->right != nullptr) m = std::max(m, node->right->max_end);
  return m == node->max_end;
}

// The black height of the subtree, or -1 when a rule is broken inside it.
int32_t CueTimeTree::BlackHeight(const CueTimeTreeNode* node) {
  if (node == nullptr) return 1;
  if (node->colour != kCueTimeRed && node->colour != kCueTimeBlack) return -1;
  if (node->colour == kCueTimeRed) {
    for (const CueTimeTreeNode* child : {node->left, node->right}) {
      if (child != nullptr && child->colour == kCueTimeRed) return -1;
    }
  }
  for (const CueTimeTreeNode* child : {node->left, node->right}) {
    if (child != nullptr && child->parent != node) return -1;
  }
  if (node->left != nullptr && node->left->entry.start > node->entry.start) return -1;
  if (node->right != nullptr && node->entry.start > node->right->entry.start) return -1;
  int32_t left = BlackHeight(node->left);
  int32_t right = BlackHeight(node->right);
  if (left < 0 || left != right) return -1;
  return left + (node->colour == kCueTimeBlack ? 1 : 0);
}

bool CueTimeTree::CheckInvariants() const {
  if (root_ == nullptr) return true;
  if (root_->parent != nullptr || root_->colour != kCueTimeBlack) return false;
  if (BlackHeight(root_) < 0 || !CheckMaxEnd(root_)) return false;
  // In-order starts ascend.
  bool ascending = true;
  bool first = true;
  double previous = 0;
  // BlackHeight compares a node only with its own children, which misses one that is out of order
  // with a more distant ancestor; this walk catches it.
  ForEachEntry([&](const CueTimeEntry& entry) {
    if (!first && previous > entry.start) ascending = false;
    previous = entry.start;
    first = false;
  });
  return ascending;
}

void CueTimeTree::ForEachEntry(const std::function<void(const CueTimeEntry&)>& visit) const {
  const CueTimeTreeNode* node = root_;
  // In-order over the parent links, without a stack.
  while (node != nullptr && node->left != nullptr) node = node->left;
  while (node != nullptr) {
    visit(node->entry);
    if (node->right != nullptr) {
      node = node->right;
      while (node->left != nullptr) node = node->left;
    } else {
      // Climbs as long as it comes from a right child, since those parents were visited already;
      // coming from the left, the parent is next. The visitor must not change the tree during the
      // walk.
      const CueTimeTreeNode* child = node;
      node = node->parent;
      while (node != nullptr && node->right == child) {
        child = node;
        node = node->parent;
      }
    }
  }
}

size_t CueTimeTree::size() const {
  size_t count = 0;
  ForEachEntry([&](const CueTimeEntry&) { ++count; });
  return count;
}

}  // namespace engine
