// Template, title and table-part elements in a shown page driven by its scripts: a template's
// contents stay out of the page (no ids, no boxes) until a clone of them is inserted; the title
// follows title.text; rows and cells are made, counted and refused by index.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class TemplateAndTableFrameTest : public RenderedFrameTest {
 protected:
  Element* ById(const char* id) { return frame_->document()->GetElementById(InternedString(id)); }
};

TEST_F(TemplateAndTableFrameTest, TemplateContentsStayInertUntilAClonePutsThemInThePage) {
  ShowPage(
      "<!doctype html><style>template { display: block } p { height: 10px; margin: 0 }</style>"
      "<body><template id=t><p id=inside>text</p><script>window.ran = true</script></template>"
      "<div id=host></div>");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("[t.childNodes.length, t.content.nodeType, t.content.childNodes.length].join()"),
            "0,11,2");
  EXPECT_EQ(Run("t.content === t.content && t.content.ownerDocument !== document"), "true");
  // The contents are no part of the document: no id lookup finds them, no script in them ran.
  EXPECT_EQ(Run("document.getElementById('inside') === null && !window.ran"), "true");
  EXPECT_EQ(Run("t.innerHTML"), "<p id=\"inside\">text</p><script>window.ran = true</script>");
  ASSERT_NE(ById("t")->GetLayoutBox(), nullptr);
  EXPECT_EQ(ById("t")->firstChild(), nullptr);

  Run("host.appendChild(t.content.cloneNode(true)); host.appendChild(t.content.cloneNode(true));");
  view_->RunFullLifecycle();
  EXPECT_EQ(Run("host.querySelectorAll('p').length + ',' + t.content.childNodes.length"), "2,2");
  Element* copy = ById("inside");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->document(), frame_->document());
  EXPECT_NE(copy->GetLayoutBox(), nullptr);
  EXPECT_EQ(Run("host.offsetHeight"), "20");
  // A script of the contents never ran there, so its copy runs once it is in the page.
  EXPECT_EQ(Run("window.ran === true"), "true");
  // A deep clone of the template takes its contents along.
  EXPECT_EQ(
      Run("t.cloneNode(true).content.firstChild.id + t.cloneNode(false).content.childNodes.length"),
      "inside0");
}

TEST_F(TemplateAndTableFrameTest, TitleTextAndDocumentTitle) {
  ShowPage("<!doctype html><title id=ti>  first   page </title>");
  EXPECT_EQ(Run("document.title + '|' + ti.text"), "first page|  first   page ");
  EXPECT_EQ(Run("ti.text = 'second'; document.title"), "second");
  EXPECT_EQ(Run("document.title = 'third'; ti.text + ',' + ti.childNodes.length"), "third,1");
  EXPECT_EQ(Run("ti.text = ''; ti.childNodes.length + '|' + document.title + '|'"), "0||");
}

TEST_F(TemplateAndTableFrameTest, RowsAndCellsFromScript) {
  ShowPage("<!doctype html><table id=t><tbody id=b><tr><td>a</td></tr></tbody></table>");
  EXPECT_EQ(Run("var r = b.insertRow(-1); var c = r.insertCell(); r.insertCell(0);"
                "[b.rows.length, r.rowIndex, r.sectionRowIndex, r.cells.length, c.cellIndex,"
                " c.tagName, Object.prototype.toString.call(r)].join()"),
            "2,1,1,2,1,TD,[object HTMLTableRowElement]");
  EXPECT_EQ(Run("try { b.insertRow(5); 'none' } catch (e) { e.name + ' ' + e.code }"),
            "IndexSizeError 1");
  EXPECT_EQ(Run("try { r.deleteCell(2); 'none' } catch (e) { e.name + ' ' + e.code }"),
            "IndexSizeError 1");
  EXPECT_EQ(Run("b.deleteRow(-1); b.rows.length + ',' + r.rowIndex"), "1,-1");
  EXPECT_EQ(Run("c.colSpan = 9000; c.colSpan + ',' + c.getAttribute('colspan') + ',' + c.rowSpan"),
            "8190,9000,1");
  // A cell moved under the section itself has no index.
  EXPECT_EQ(Run("b.appendChild(c); c.cellIndex"), "-1");
}

}  // namespace
}  // namespace engine
