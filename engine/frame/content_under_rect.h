// FindContentUnderRect: what a rectangle of a frame's viewport lies over, for the embedder: the
// deepest content element it hits (visible text, a replaced element such as an image or a video,
// a frame owner, or the root or body element by a background image of its own), looking into
// child frames of this process, with the union of the boxes it found in root-frame coordinates
// and their visible text, one line of text per line of boxes.
//
//   engine::ContentUnderRectResult hit = engine::FindContentUnderRect(frame, {10, 20, 0, 0});
//   if (!hit.nothing_found) Show(hit.rect, hit.text);   // "\nfirst line\nsecond line"
//
// The query is in the frame's viewport coordinates; a query of no width (height), or one that the
// page's scale shrinks to nothing, is searched as one pixel wide (high). Content inside a subtree
// marked draggable="true" is never found, and content whose style refuses selection gives no text
// of its own. Everything reads the last layout. Main thread only.

#ifndef ENGINE_FRAME_CONTENT_UNDER_RECT_H_
#define ENGINE_FRAME_CONTENT_UNDER_RECT_H_

#include <string>
#include <vector>

#include "engine/heap/ref_string.h"
#include "gfx2d/geometry.h"

namespace engine {

class Document;
class Element;
class InProcessFrame;
class Node;

struct ContentUnderRectResult {
  bool nothing_found = true;
  // In root-frame coordinates; empty when nothing was found.
  gfx2d::IntRect rect;
  // The null string when nothing was found.
  RefString text;
};

ContentUnderRectResult FindContentUnderRect(InProcessFrame* frame, const gfx2d::IntRect& query);

// The steps of FindContentUnderRect, for its tests. The query of each is in the viewport of
// `frame`, which shows `document`.
Element* FindDeepestContentElement(InProcessFrame* frame, Document* document,
                                   const gfx2d::IntRect& query);
// Of two candidates (either may be null), the one whose box holds the other's, or the nearest
// ancestor of `candidate` whose box holds `element`'s (see the .cc for the cousin rule).
Element* CombineCandidates(Element* candidate, Element* element);
// False only for the root and body elements, and for them only without a box or when they are
// sized on both axes (then a background of their own makes them content).
bool IsExcludedFromBackgroundMatch(const Element* element);
// The child nodes of `element` (text nodes too), in order, whose boxes meet the query.
void CollectIntersectingChildren(InProcessFrame* frame, Element* element,
                                 const gfx2d::IntRect& query, std::vector<Node*>* nodes);
// Appends the visible text of `node`'s subtree (frames' documents included) to `text` (UTF-8).
void CollectVisibleText(InProcessFrame* frame, std::string* text, Node* node);

// The query converted into the document coordinates of `frame`'s view; a width or height that is
// or converts to 0 becomes 1 (a negative one stays as it is).
gfx2d::IntRect ConvertQueryToDocument(InProcessFrame* frame, const gfx2d::IntRect& query);

}  // namespace engine

#endif  // ENGINE_FRAME_CONTENT_UNDER_RECT_H_
