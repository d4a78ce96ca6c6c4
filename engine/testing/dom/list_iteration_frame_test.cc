// Lists that scripts read by index are iterable in a shown page: `for...of`, spread and
// `Array.from` walk node lists, element collections, token lists, form controls, select options,
// style sheet and rule lists and rectangle lists; node lists and token lists also have forEach,
// entries, keys and values. A live list iterated while it changes sees the change, as an array
// iterator reading the length at each step does.

#include <gtest/gtest.h>

#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

using ListIterationFrameTest = RenderedFrameTest;

TEST_F(ListIterationFrameTest, IndexedListsIterateInOrder) {
  ShowPage(
      "<!doctype html><style>p { margin: 0 }</style><body class='a b c'>"
      "<form id=f><input name=x><select id=s><option>one<option>two</select></form>"
      "<p id=p1>1</p><p id=p2>2</p>");
  struct Case {
    const char* script;
    const char* expected;
  };
  const Case cases[] = {
      {"[...document.querySelectorAll('p')].map(e => e.id).join()", "p1,p2"},
      {"Array.from(document.body.childNodes, n => n.nodeName).join()", "FORM,P,P"},
      {"[...document.body.children].length", "3"},
      {"[...document.getElementsByTagName('p')].map(e => e.textContent).join()", "1,2"},
      {"[...document.body.classList].join()", "a,b,c"},
      {"[...f.elements].map(e => e.nodeName).join()", "INPUT,SELECT"},
      {"[...f].length", "2"},
      {"[...s].map(o => o.text).join()", "one,two"},
      {"[...s.options].map(o => o.index).join()", "0,1"},
      {"[...document.styleSheets].length + ',' + [...document.styleSheets[0].cssRules].length",
       "1,1"},
      {"[...p1.getClientRects()].length", "1"},
      {"[...document.body.attributes].map(a => a.name).join()", "class"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

TEST_F(ListIterationFrameTest, NodeAndTokenListsHaveTheValueIterationMembers) {
  ShowPage("<!doctype html><body class='x y'><p>a</p><p>b</p>");
  EXPECT_EQ(Run("let seen = []; document.querySelectorAll('p').forEach("
                "(node, i, list) => seen.push(i + node.textContent + list.length)); seen.join()"),
            "0a2,1b2");
  EXPECT_EQ(Run("[...document.querySelectorAll('p').keys()].join()"), "0,1");
  EXPECT_EQ(Run("[...document.body.childNodes.entries()].map(([i, n]) => i + n.nodeName).join()"),
            "0P,1P");
  EXPECT_EQ(Run("[...document.body.classList.values()].join()"), "x,y");
  // Collections are iterable but have no forEach of their own.
  EXPECT_EQ(Run("typeof document.body.children.forEach + ',' + "
                "(Symbol.iterator in document.body.children)"),
            "undefined,true");
  // The iterator is a data property that scripts see and may replace, and is not enumerated.
  EXPECT_EQ(Run("NodeList.prototype[Symbol.iterator] === Array.prototype.values && "
                "Object.keys(NodeList.prototype).indexOf('forEach') >= 0"),
            "true");
}

TEST_F(ListIterationFrameTest, ALiveListIteratedWhileItChangesSeesTheChange) {
  ShowPage("<!doctype html><body><p>1</p><p>2</p><p>3</p>");
  // Removing each paragraph as it is reached shortens the live list under the iterator, so
  // every second one is passed over, as with an array spliced while iterated.
  EXPECT_EQ(Run("let seen = []; for (const p of document.getElementsByTagName('p')) {"
                " seen.push(p.textContent); p.remove(); } seen.join() + '|' + "
                "document.body.children.length"),
            "1,3|1");
  // A list from querySelectorAll is a snapshot.
  EXPECT_EQ(Run("let n = 0; for (const p of document.querySelectorAll('p')) {"
                " document.body.appendChild(document.createElement('p')); ++n; } n"),
            "1");
}

}  // namespace
}  // namespace engine
