// Table structure and class lists in a shown page driven by its scripts: rows come head, bodies,
// foot; insertRow and deleteRow refuse indexes outside the rows with IndexSizeError; a head that
// is no thead is refused with HierarchyRequestError; classList reads and writes the class
// attribute, in a quirks-mode page as the page wrote it.

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using TableStructureAndClassListFrameTest = RenderedFrameTest;

TEST_F(TableStructureAndClassListFrameTest, TableStructureFromScript) {
  ShowPage(
      "<!doctype html><table id=t><tfoot><tr id=f><td>f</td></tr></tfoot>"
      "<tbody><tr id=b><td>b</td></tr></tbody><thead><tr id=h><td>h</td></tr></thead></table>"
      "<table id=e></table>");
  EXPECT_EQ(Run("Array.from(t.rows, r => r.id).join() + ',' + t.rows.length + ','"
                " + (t.rows === t.rows) + ',' + Object.prototype.toString.call(t)"),
            "h,b,f,3,true,[object HTMLTableElement]");
  // An empty table gets a body holding the new row.
  EXPECT_EQ(Run("var r = e.insertRow(-1); [e.firstChild.tagName, r.parentNode.tagName,"
                " e.rows.length, e.tBodies.length].join()"),
            "TBODY,TBODY,1,1");
  const char* kErrorOf = "var error = (f) => { try { f(); return 'none' } catch (x) {"
                         " return x.name + ' ' + x.code } };";
  EXPECT_EQ(Run(std::string(kErrorOf) +
                "[error(() => t.insertRow(4)), error(() => t.insertRow(-2)),"
                " error(() => t.deleteRow(3)), error(() => e.deleteRow(-1)), t.rows.length].join()"),
            "IndexSizeError 1,IndexSizeError 1,IndexSizeError 1,none,3");
  // The index errors name the index given and the ones allowed: up to the row count for an
  // insertion, below it for a deletion.
  EXPECT_EQ(Run("var message = (f) => { try { f() } catch (x) { return x.message } };"
                "[message(() => t.insertRow(-2)), message(() => t.deleteRow(3))].join('|')"),
            "Calling HTMLTableElement.insertRow: The row index -2 is out of bounds: it must be from "
            "-1 to 3.|Calling HTMLTableElement.deleteRow: The row index 3 is out of bounds: it must "
            "be at least -1 and less than 3.");
  EXPECT_EQ(Run("t.insertRow(3).id = 'n'; Array.from(t.rows, r => r.id).join()"), "h,b,f,n");
  EXPECT_EQ(Run("t.deleteRow(0); t.deleteRow(-1); Array.from(t.rows, r => r.id).join()"), "b,f");
  EXPECT_EQ(Run("[error(() => { t.tHead = t.tBodies[0] }), error(() => { t.tHead = t })].join()"),
            "HierarchyRequestError 3,TypeError undefined");
  EXPECT_EQ(Run("var h = t.createTHead(); [t.tHead === h, t.createTHead() === h,"
                " t.firstElementChild === h, t.createCaption() === t.caption,"
                " t.firstElementChild.tagName].join()"),
            "true,true,false,true,CAPTION");
  EXPECT_EQ(Run("t.tHead = null; t.deleteCaption(); t.deleteTFoot();"
                " var b = t.createTBody(); [t.tHead, t.caption, t.tFoot, t.tBodies.length,"
                " t.lastElementChild === b].join()"),
            ",,,2,true");
  // The rows show: the table lays out its body rows.
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("document.getElementById('b').getClientRects().length > 0"), "true");
}

TEST_F(TableStructureAndClassListFrameTest, ClassListInAQuirksModePage) {
  ShowPage("<html><style>.big { width: 40px }</style><div id=d class='Big other'></div>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("document.compatMode"), "BackCompat");
  // Matching ignores the case in quirks mode; the list keeps the class as written.
  EXPECT_EQ(Run("[d.offsetWidth, d.classList[0], d.classList.contains('Big'),"
                " d.classList.contains('big'), d.classList.length].join()"),
            "40,Big,true,false,2");
  EXPECT_EQ(Run("d.className = 'One'; d.classList.add('Two'); [d.className, d.classList.item(1),"
                " d.classList.length, d.classList.value].join()"),
            "One Two,Two,2,One Two");
  EXPECT_EQ(Run("d.classList.remove('One'); d.classList.toggle('Three');"
                " d.getAttribute('class') + '|' + d.classList.length"),
            "Two Three|2");
  EXPECT_EQ(Run("var plain = document.createElement('p'); [JSON.stringify(plain.classList.value),"
                " plain.classList.length, plain.classList.item(0), plain.classList.contains('x')]"
                ".join()"),
            "\"\",0,,false");
}

}  // namespace
}  // namespace engine
