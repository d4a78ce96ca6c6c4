// Slot elements in a shown page driven by its scripts: fallback content shows (and lays out)
// only while nothing is assigned; assignedNodes() answers the assigned nodes and, with flatten,
// looks through nested slots and falls back; several changes in one task fire one slotchange.

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using SlotElementFrameTest = RenderedFrameTest;

TEST_F(SlotElementFrameTest, FallbackAssignedNodesAndSlotChange) {
  ShowPage(
      "<!doctype html><div id=host></div>"
      "<script>var root = host.attachShadow({mode: 'open'});"
      "root.innerHTML = '<slot id=s><p id=fb style=\"height: 9px; margin: 0\">fallback</p>"
      "</slot>';"
      "var slot = root.getElementById('s'); var changes = 0;"
      "slot.addEventListener('slotchange', () => ++changes);"
      "var ids = (nodes) => nodes.map(n => n.id || n.nodeName).join();</script>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[Object.prototype.toString.call(slot), slot.assignedNodes().length,"
                " ids(slot.assignedNodes({flatten: true})), host.offsetHeight].join()"),
            "[object HTMLSlotElement],0,fb,9");
  // Three changes in one task: one slotchange, after the microtask.
  EXPECT_EQ(Run("var a = document.createElement('b'); a.id = 'a'; host.appendChild(a);"
                " var c = document.createElement('i'); c.id = 'c'; host.appendChild(c);"
                " host.removeChild(a); changes"),
            "0");
  EXPECT_EQ(Run("changes"), "1");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[ids(slot.assignedNodes()), ids(slot.assignedNodes({flatten: true})),"
                " root.getElementById('fb').getClientRects().length, host.offsetHeight].join()"),
            "c,c,0,0");
  // A host child naming no slot goes nowhere and signals nothing.
  EXPECT_EQ(Run("var n = document.createElement('u'); n.setAttribute('slot', 'none'); host.appendChild(n);"
                " ids(slot.assignedNodes())"),
            "c");
  EXPECT_EQ(Run("changes"), "1");
  // A slot of the document tree assigned to a slot is shown as itself: it distributes nothing
  // of its own, and flattening it outside a shadow tree gives its children.
  EXPECT_EQ(Run("var outer = document.createElement('div'); document.body.appendChild(outer);"
                " var oroot = outer.attachShadow({mode: 'open'});"
                " oroot.innerHTML = '<slot></slot>'; var oslot = oroot.firstChild;"
                " var inner = document.createElement('slot'); outer.appendChild(inner);"
                " inner.appendChild(document.createTextNode('t'));"
                " [oslot.assignedNodes()[0] === inner, ids(oslot.assignedNodes({flatten: true})),"
                " ids(inner.assignedNodes({flatten: true})), inner.assignedNodes().length].join()"),
            "true,SLOT,#text,0");
  EXPECT_EQ(Run("var e = (f) => { try { f(); return 'none' } catch (x) { return x.name } };"
                " e(() => slot.assignedNodes(5))"),
            "TypeError");
}

}  // namespace
}  // namespace engine
