/*
 * Checks the DOM as page scripts see it, by running script text in a frame and comparing its last
 * value, as a string, with an expected one. The fixture builds a new frame and a small tree
 * natively for each test, so tests start from the same state. Within a test the cases share one
 * global and one tree: a const declared by one script is used by later ones, and tree changes
 * carry over. The order of the cases is therefore part of the test, and a new case must fit the
 * state left by those before it.
 */
#include <gtest/gtest.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/frame/test/frame_test_fixture.h"

namespace engine {
namespace {

class NodeBindingsTest : public FrameTest {
 protected:
  // The frame's document: <html><body><p>"one"</p><em></em></body></html>, built natively.
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    Document* document = frame_->document();
    // One error state goes through the five appends and is looked at once after the last, so a
    // failed build is reported before a script runs.
    BindingErrorState errors;
    Element* html = Make("html");
    Element* body = Make("body");
    Element* p = Make("p");
    RefString one;
    MakeRefString(&one, "one");
    document->AppendChild(html, &errors);
    html->AppendChild(body, &errors);
    body->AppendChild(p, &errors);
    p->AppendChild(document->CreateTextNode(one), &errors);
    body->AppendChild(Make("em"), &errors);
    ASSERT_FALSE(errors.HadError());
  }

  Element* Make(const char* tag) {
    return frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }

  InProcessFrame* frame_ = nullptr;
};

// An expression such as a === b && c gives c only when the comparison holds and false otherwise,
// so one string can check identity and a value together, here and in later tests.
TEST_F(NodeBindingsTest, ScriptReadsTheTreeTheEngineBuilt) {
  // The third script declares body, and later ones read it from the shared global scope. Declaring
  // it again in this test would be a SyntaxError before the script ran, so a new case has to reuse
  // the name.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"document.nodeType + ' ' + document.nodeName", "9 #document"},
      {"document.documentElement.nodeName", "html"},
      {"const body = document.documentElement.firstChild; body.childNodes.length", "2"},
      {"body.firstChild.firstChild.nodeType === body.TEXT_NODE", "true"},
      {"body.firstChild.firstChild.nodeValue", "one"},
      {"body.lastChild.previousSibling === body.firstChild", "true"},
      {"body.childNodes.item(1) === body.lastChild && body.childNodes[0] === body.firstChild",
       "true"},
      {"body.childNodes === body.childNodes", "true"},
      {"body.parentNode === document.documentElement && document.parentNode === null", "true"},
      {"body.constructor.name + ' ' + Object.getPrototypeOf(body.constructor.prototype)"
       ".constructor.name",
       "HTMLElement Element"},
  };
  for (const Case& c : cases) {
    // The trace adds the script's text to a failure message; without it, failures from the loop
    // would not say which case they belong to.
    SCOPED_TRACE(c.script);
    // A declaration has no completion value, so the last expression in a script is what counts. In
    // the try forms it is the last one in the block that ran.
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// The collections are fetched once and read again after the tree changes, which shows that they
// are live. ps goes from 1 to 2 when a second p is appended. The class collection for 'b a' goes
// from 0 to 1 when the last child gets class 'a b': an element needs both names, in either order.
TEST_F(NodeBindingsTest, ScriptGetsCachedLiveCollections) {
  // The last case sends a script-made click to p and listens on body for DOMActivate. The event
  // that the click gives rise to has detail 0 and p as its target, and it bubbles and is
  // cancelable.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const ps = document.getElementsByTagName('p');"
       "ps === document.getElementsByTagName('p') && ps.constructor.name",
       "HTMLCollection"},
      {"const body = document.documentElement.firstChild; ps.length + ' ' + (ps[0] === "
       "body.firstChild)",
       "1 true"},
      {"body.appendChild(document.createElement('p')).id = 'ignored'; ps.length", "2"},
      {"const em = body.getElementsByClassName('b a'); em.length", "0"},
      {"body.lastChild.setAttribute('class', 'a b'); em.length + ' ' + em.item(0).nodeName", "1 p"},
      {"const named = document.getElementsByName('n'); body.firstChild.setAttribute('name', 'n');"
       "named.length + ' ' + named.constructor.name",
       "1 NodeList"},
      {"body.lastChild.setAttribute('id', 'last'); document.getElementById('last') === "
       "body.lastChild",
       "true"},
      {"document.getElementById('none')", "null"},
      {"const leaf = body.firstChild.firstChild.childNodes; leaf === "
       "body.firstChild.firstChild.childNodes"
       " && leaf.length",
       "0"},
      {"document.getElementsByTagNameNS('http://www.w3.org/1999/xhtml', 'em').length", "1"},
      {"document.createAttribute('data-x').nodeName", "data-x"},
      {"try { document.createAttributeNS(null, 'p:a') } catch (e) { e.name }", "NamespaceError"},
      {"try { document.createEvent('NoSuchEvent') } catch (e) { e.name }", "NotSupportedError"},
      {"document.createEvent('UIEvents').constructor.name", "UIEvent"},
      {"let seen = ''; body.addEventListener('DOMActivate', e => {"
       "  seen = e.detail + ' ' + e.target.nodeName + ' ' + (e.cancelable && e.bubbles); });"
       "const click = document.createEvent('Event'); click.initEvent('click', true, true);"
       "body.firstChild.dispatchEvent(click); seen",
       "0 p true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

TEST_F(NodeBindingsTest, ScriptChangesTheChildListsWithTheirChecks) {
  // Body's children start as p, em. Inserting em before p makes them em, p, and the method returns
  // the node it inserted.
  EXPECT_EQ(RunInFrame(frame_,
                       "const body = document.documentElement.firstChild;"
                       "const p = body.firstChild, em = body.lastChild;"
                       "body.insertBefore(em, p) === em"),
            "true");
  // p's text moves into em's place, so body now holds the text and an empty p. replaceChild
  // returns the node taken out, not the one put in.
  EXPECT_EQ(RunInFrame(frame_, "body.replaceChild(p.firstChild, em).nodeName"), "em");
  EXPECT_EQ(RunInFrame(frame_, "body.removeChild(p) === p && p.parentNode === null"), "true");
  EXPECT_EQ(DumpNodeTree(*frame_->document()), "#document\n  <html>\n    <body>\n      \"one\"\n");
  // The refusals are, in order: an ancestor put into its own descendant, a node that is no longer
  // a child, an object that is not a node, and a child given to a text node.
  struct Case {
    const char* script;
    const char* result;
  } refusals[] = {
      {"try { body.appendChild(document.documentElement) } catch (e) { e.name }",
       "HierarchyRequestError"},
      {"try { body.removeChild(p) } catch (e) { e.name }", "NotFoundError"},
      {"try { body.appendChild({}) } catch (e) { e instanceof TypeError }", "true"},
      {"try { body.firstChild.appendChild(p) } catch (e) { e.name }", "HierarchyRequestError"},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
  // The dump is the same as before the refusals: a refused call must leave the tree untouched.
  EXPECT_EQ(DumpNodeTree(*frame_->document()), "#document\n  <html>\n    <body>\n      \"one\"\n");
}

// The tree starts without a head, so the first script gives null. The values refused as body fail
// in different ways: an XHTML div is an HTMLElement and gets as far as the HierarchyRequestError,
// while a value that is no HTMLElement is turned away by its type.
TEST_F(NodeBindingsTest, ScriptReadsAndReplacesTheBodyHeadAndTitle) {
  // Setting body to next replaces the old body, so the root still has 1 child. The head goes in
  // before the title is set, because in the HTML standard the setter needs a head to hold a new
  // title element. Reading the title strips its ends and collapses inner white space, which gives
  // 'a b'.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"document.body === document.documentElement.firstChild && document.head", "null"},
      {"const H = 'http://www.w3.org/1999/xhtml';"
       "try { document.body = document.createElementNS(H, 'div') } catch (e) { e.name }",
       "HierarchyRequestError"},
      // An element outside the HTML namespace is no HTMLElement.
      {"try { document.body = document.createElement('body') } catch (e) { e instanceof "
       "TypeError }",
       "true"},
      {"try { document.body = document.createTextNode('x') } catch (e) { e instanceof "
       "TypeError }",
       "true"},
      {"const next = document.createElementNS(H, 'body'); document.body = next;"
       "document.body === next && document.documentElement.childNodes.length",
       "1"},
      {"document.documentElement.insertBefore(document.createElementNS(H, 'head'), next);"
       "document.head === document.documentElement.firstChild",
       "true"},
      {"document.title = '  a \t b  '; document.title", "a b"},
      {"document.readyState + ' ' + document.contentType", "complete application/xml"},
      // The frame's document is not an HTML document: it cannot be written.
      {"try { document.write('<p>') } catch (e) { e.name }", "InvalidStateError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// compareDocumentPosition gives a sum of bits. Seen from body, p is contained (16) and following
// (4), which makes 20; seen from p, body contains it (8) and precedes it (2), which makes 10.
TEST_F(NodeBindingsTest, ScriptUsesAttributesRelationsTextAndFactories) {
  // made is detached, so getRootNode returns made itself. normalize joins the texts 'a' and 'b'
  // into one node, and the count 1 followed by the text gives '1ab'. The two setter errors differ:
  // '1a' is not a name at all, while 'xmlns:a' is well formed but goes with the wrong namespace.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const body = document.documentElement.firstChild; const p = body.firstChild;"
       "p.setAttribute('ID', 'x'); p.getAttribute('ID') + ' ' + p.hasAttribute('id')",
       "x false"},  // the frame's document is no HTML document: names keep their case
      {"p.removeAttribute('ID'); p.getAttribute('ID')", "null"},
      {"try { p.setAttribute('1a', 'v') } catch (e) { e.name }", "InvalidCharacterError"},
      {"try { p.setAttributeNS('urn:x', 'xmlns:a', 'v') } catch (e) { e.name }", "NamespaceError"},
      {"p.setAttributeNS('urn:x', 'q:a', 'v'); p.getAttributeNS('urn:x', 'a')", "v"},
      {"body.textContent", "one"},
      {"document.textContent", "null"},
      {"body.compareDocumentPosition(p) + ' ' + p.compareDocumentPosition(body)", "20 10"},
      {"body.contains(p) && !p.contains(body) && !p.contains(null)", "true"},
      {"const made = document.createElement('DIV'); made.nodeName + ' ' + made.isConnected",
       "DIV false"},
      {"try { document.createElement('a b') } catch (e) { e.name }", "InvalidCharacterError"},
      {"document.createElementNS(null, 'X').nodeName", "X"},
      {"made.appendChild(document.createTextNode('a'));"
       "made.appendChild(document.createTextNode('b')); made.normalize();"
       "made.childNodes.length + made.textContent",
       "1ab"},
      {"made.getRootNode() === made && p.getRootNode() === document", "true"},
      {"made.textContent = 'new'; made.firstChild.nodeValue", "new"},
      {"made.isEqualNode(made) && !made.isEqualNode(p)", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// Documents and fragments read their element children as elements do, text and comments their
// element siblings; elements list, test and toggle their attributes by name.
TEST_F(NodeBindingsTest, ScriptReadsElementChildrenOfAnyContainerAndTogglesAttributes) {
  // join writes null as nothing, so 'i,,i,b,' means that the first text has no element before it
  // and the last one has none after it. Of the fragment's five children only i and b are elements,
  // which gives the count of 2.
  struct Case {
    // The toggle case in steps: t is added (true) with an empty value, removed (false) and then
    // absent (false); force false on the absent t gives false and leaves it absent. Force true on
    // b gives true and keeps its value 1, and force true on u gives true both when it adds u and
    // when u is already there.
    const char* script;
    const char* result;
  } cases[] = {
      {"const html = document.documentElement;"
       "[document.firstElementChild === html, document.lastElementChild === html,"
       " document.childElementCount].join()",
       "true,true,1"},
      {"const f = document.createDocumentFragment(); f.append('a', document.createElement('i'),"
       " document.createComment('c'), document.createElement('b'), 'z');"
       "[f.children.length, f.firstElementChild.nodeName, f.lastElementChild.nodeName,"
       " f.childElementCount, f.children === f.children].join()",
       "2,i,b,2,true"},
      {"const text = f.firstChild, comment = f.childNodes[2];"
       "[text.nextElementSibling.nodeName, text.previousElementSibling,"
       " comment.previousElementSibling.nodeName, comment.nextElementSibling.nodeName,"
       " f.lastChild.nextElementSibling].join()",
       "i,,i,b,"},
      {"document.createDocumentFragment().firstElementChild + ' ' +"
       " document.createDocumentFragment().childElementCount",
       "null 0"},
      {"const e = document.createElement('div');"
       "[e.hasAttributes(), e.getAttributeNames().length].join()",
       "false,0"},
      {"e.setAttribute('b', '1'); e.setAttributeNS('urn:x', 'q:a', '2');"
       "[e.hasAttributes(), e.getAttributeNames().join(' ')].join()",
       "true,b q:a"},
      // Without force the attribute flips; with force it is put in or taken out as asked.
      {"[e.toggleAttribute('t'), e.getAttribute('t'), e.toggleAttribute('t'), e.hasAttribute('t'),"
       " e.toggleAttribute('t', false), e.hasAttribute('t'), e.toggleAttribute('b', true),"
       " e.getAttribute('b'), e.toggleAttribute('u', true), e.toggleAttribute('u', true)].join()",
       "true,,false,false,false,false,true,1,true,true"},
      {"try { e.toggleAttribute('1x') } catch (x) { x.name }", "InvalidCharacterError"},
      {"e.isSameNode(e) + ' ' + e.isSameNode(e.cloneNode()) + ' ' + e.isSameNode(null)",
       "true false false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// A host takes one shadow root: a second attachShadow gives InvalidStateError. A closed root is
// returned to the caller of attachShadow while host.shadowRoot stays null. Three bad init values
// are tried on one element, and its shadowRoot is null at the end, so a refused call attaches
// nothing.
TEST_F(NodeBindingsTest, ScriptAttachesShadowRootsAndMovesNodesBetweenDocuments) {
  // importNode makes a copy and leaves the source in place; without the second argument the copy
  // has no children. adoptNode moves the node itself, even within one document: em loses its
  // parent and body is left with 1 child.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const xhtml = 'http://www.w3.org/1999/xhtml';"
       "const host = document.createElementNS(xhtml, 'span');"
       "const root = host.attachShadow({mode: 'open'});"
       "(host.shadowRoot === root) + ' ' + root.nodeName",
       "true #document-fragment"},
      {"try { host.attachShadow({mode: 'open'}) } catch (e) { e.name }", "InvalidStateError"},
      {"try { document.createElementNS(xhtml, 'button').attachShadow({mode: 'open'}) }"
       " catch (e) { e.name }",
       "NotSupportedError"},
      {"const closed = document.createElementNS(xhtml, 'div');"
       "closed.attachShadow({mode: 'closed', delegatesFocus: true}) !== null &&"
       " closed.shadowRoot === null",
       "true"},
      {"const bare = document.createElementNS(xhtml, 'div');"
       "[{}, {mode: 'shut'}, 1].map(init => { try { bare.attachShadow(init); return 'made' }"
       " catch (e) { return e.name } }).join(' ') + ' ' + bare.shadowRoot",
       "TypeError TypeError TypeError null"},
      {"const body = document.documentElement.firstChild; const p = body.firstChild;"
       "const copy = document.importNode(p, true);"
       "copy !== p && copy.textContent === 'one' && copy.parentNode === null",
       "true"},
      {"document.importNode(p).firstChild", "null"},
      {"try { document.importNode(document) } catch (e) { e.name }", "NotSupportedError"},
      {"try { document.adoptNode(document) } catch (e) { e.name }", "NotSupportedError"},
      {"try { document.adoptNode(root) } catch (e) { e.name }", "HierarchyRequestError"},
      {"const em = body.lastChild; document.adoptNode(em) === em && em.parentNode === null &&"
       " body.childNodes.length",
       "1"},
      {"try { document.importNode({}) } catch (e) { e.name }", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// A shadow root is a ShadowRoot to scripts: a fragment with its host and mode whose children
// are read and replaced as markup, parsed as the host's own children would be.
TEST_F(NodeBindingsTest, ScriptReadsAndWritesAShadowRootAsMarkup) {
  // The scripts write to one root, so an assignment to innerHTML replaces what the one before it
  // parsed. In the null case, 0 plus the empty string gives '0'. The final case takes the host
  // getter off the prototype and calls it on a plain fragment, which shows that the getter tests
  // its receiver.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const xhtml = 'http://www.w3.org/1999/xhtml';"
       "const host = document.createElementNS(xhtml, 'div');"
       "const root = host.attachShadow({mode: 'open', delegatesFocus: true});"
       "[root instanceof ShadowRoot, root instanceof DocumentFragment, String(root),"
       " root.host === host, root.mode, root.delegatesFocus].join()",
       "true,true,[object ShadowRoot],true,open,true"},
      {"document.createElementNS(xhtml, 'p').attachShadow({mode: 'closed'}).mode", "closed"},
      // The markup becomes the root's children, not the host's.
      {"root.innerHTML = '<i>a</i><slot></slot>b';"
       "[root.childNodes.length, root.firstChild.localName, host.childNodes.length,"
       " root.innerHTML].join()",
       "3,i,0,<i>a</i><slot></slot>b"},
      // Parsed in the host's place: a table row outside a table is dropped to its text.
      {"root.innerHTML = '<tr><td>x</td></tr>'; root.innerHTML", "x"},
      {"root.innerHTML = null; root.childNodes.length + root.innerHTML", "0"},
      // A plain fragment is no shadow root.
      {"try { Object.getOwnPropertyDescriptor(ShadowRoot.prototype, 'host').get.call("
       "document.createDocumentFragment()) } catch (e) { e.name }",
       "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// The conveniences that take nodes and texts: texts become text nodes, several items go in as
// one fragment, and the sibling forms find their place among the siblings that are not items.
TEST_F(NodeBindingsTest, ScriptInsertsNodesAndTextsAroundAndInsideNodes) {
  // dump prints an element's local name or a node's data; the variable c holds an i element, so it
  // appears as 'i'. In a.before(x, c) the sibling before a is x, which is itself about to move, so
  // w becomes the reference: b w x a y turns into b w x i a y.
  struct Case {
    // Calling replaceWith with no items just removes the node, and a second remove on a node
    // without a parent does nothing. In the text case null goes in as the text 'null', which
    // lastChild.remove then takes out again. box.append('k', document) fails as one call, so 'k'
    // does not go in alone.
    const char* script;
    const char* result;
  } cases[] = {
      {"const xhtml = 'http://www.w3.org/1999/xhtml';"
       "const make = name => document.createElementNS(xhtml, name);"
       "const dump = n => Array.from(n.childNodes, k => k.localName || k.data).join(' ');"
       "const box = make('div'), a = make('a'), b = make('b'), c = make('i');"
       "box.append('x', a, 'y'); box.prepend(b, 'w'); dump(box)",
       "b w x a y"},
      // The previous sibling is an item: the items go after the sibling before it.
      {"a.before(box.childNodes[2], c); dump(box)", "b w x i a y"},
      // The next sibling is an item: the items go at the end.
      {"a.after(a.nextSibling, 'z'); dump(box)", "b w x i a y z"},
      // A node replaced by items that hold it goes in among them.
      {"c.replaceWith('q', c, 'r'); dump(box)", "b w x q i r a y z"},
      {"b.replaceWith(); dump(box)", "w x q i r a y z"},
      {"a.remove(); a.remove(); a.parentNode + ' ' + dump(box)", "null w x q i r y z"},
      // Without a parent the sibling forms do nothing.
      {"a.before('k'); a.after('k'); a.replaceWith('k'); a.parentNode + ' ' + a.childNodes.length",
       "null 0"},
      // Other values are their texts; text nodes and comments take the child-node forms.
      {"const t = document.createTextNode('t'); const f = make('p'); f.append(t, 1, null);"
       "t.before('s'); t.after(undefined); f.lastChild.remove(); dump(f)",
       "s t undefined 1"},
      // A node that may not go where it is asked fails as a whole, leaving the tree as it was.
      {"[() => box.append(document), () => box.append('k', document),"
       " () => document.append('x'), () => box.prepend({toString() { throw 7; }})]"
       ".map(f => { try { f(); return 'done'; } catch (e) { return e.name || e; } }).join(' ')"
       " + ' | ' + dump(box)",
       "HierarchyRequestError HierarchyRequestError HierarchyRequestError 7 | w x q i r y z"},
      {"const fragment = document.createDocumentFragment(); fragment.append('a', make('b'));"
       "document.prepend(document.createComment('c'));"
       "[dump(fragment), document.firstChild.nodeType].join()",
       "a b,8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

TEST_F(NodeBindingsTest, ScriptMakesDocumentsThroughTheImplementation) {
  // The class flags of a document, read natively.
  DefineInFrame(frame_, "flagsOf", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    // static_cast tests nothing at run time, so flagsOf must be called with the wrapper of a
    // document. The lambda captures nothing, which lets it serve as a plain V8 callback.
    auto* document =
        static_cast<Document*>(static_cast<Node*>(NativeOfWrapper(info[0].As<v8::Object>())));
    info.GetReturnValue().Set(static_cast<int32_t>(document->class_flags()));
  });
  // createDocument sets the flags by namespace: 96 for SVG, 66 for XHTML, and 64 for null or
  // 'urn:a'; a document from createHTMLDocument gives 1. A doctype passed in becomes the first
  // child, ahead of the root element, and its ownerDocument becomes the new document. A null
  // qualified name makes no root element.
  struct Case {
    // createHTMLDocument tells a left-out title from an empty one: head() has no child, head('')
    // has one title element with empty text, and null becomes the text 'null'. The name errors are
    // distinct too: '1bad' is not a name, while 'a:b' is one but has a prefix without a namespace.
    const char* script;
    const char* result;
  } cases[] = {
      {"const impl = document.implementation; impl === document.implementation", "true"},
      {"const svg = 'http://www.w3.org/2000/svg', xhtml = 'http://www.w3.org/1999/xhtml';"
       "[flagsOf(impl.createDocument(svg, 'svg')), flagsOf(impl.createDocument(xhtml, 'html')),"
       " flagsOf(impl.createDocument(null, 'x')), flagsOf(impl.createDocument('urn:a', ''))]"
       ".join()",
       "96,66,64,64"},
      {"const type = impl.createDocumentType('svg', 'pub', 'sys');"
       "const made = impl.createDocument(svg, 'svg', type);"
       "[made.childNodes.length, made.firstChild === type, made.documentElement.nodeName,"
       " type.ownerDocument === made].join()",
       "2,true,svg,true"},
      {"impl.createDocument(null, null).childNodes.length", "0"},
      {"[impl.createDocument(null, null, null).nodeType, impl.createDocument('', '').nodeType]"
       ".join()",
       "9,9"},
      {"['1bad', 'a:b'].map(n => { try { impl.createDocument(null, n); return 'made' }"
       " catch (e) { return e.name } }).join()",
       "InvalidCharacterError,NamespaceError"},
      {"try { impl.createDocument(null, 'x', document) } catch (e) { e.name }", "TypeError"},
      {"try { impl.createDocument(null) } catch (e) { e.name }", "TypeError"},
      {"const head = t => impl.createHTMLDocument(t).documentElement.firstChild;"
       "[head().childNodes.length, head('').childNodes.length, head('').firstChild.textContent,"
       " head('Hi').firstChild.textContent, head(null).firstChild.textContent].join()",
       "0,1,,Hi,null"},
      {"const html = impl.createHTMLDocument('');"
       "[flagsOf(html), html.firstChild.nodeType, html.documentElement.lastChild.nodeName,"
       " html.createElement('DIV').nodeName].join()",
       "1,10,BODY,DIV"},
      {"['a b', 'a:b:c', ''].map(n => { try { impl.createDocumentType(n, '', ''); return 'made' }"
       " catch (e) { return e.name } }).join()",
       "InvalidCharacterError,NamespaceError,InvalidCharacterError"},
      {"const plain = impl.createDocumentType('html', '', '');"
       "[plain.nodeType, plain.nodeName, plain.ownerDocument === document].join()",
       "10,html,true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// Setting a cookie is silent in both cases: it does not throw, and reading gives the empty string.
// The second script also reads the frame's own document, to see that the cookie did not end up
// there.
TEST_F(NodeBindingsTest, CookiesNeedAFrameOfAPage) {
  // lastModified varies with time, so only its shape is compared. The doubled backslashes are for
  // C++; the regular expression gets single ones.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      // A frame outside a page has no owner to keep cookies.
      {"document.cookie = 'a=1'; document.cookie", ""},
      // A document without a frame has no cookies.
      {"const made = document.implementation.createHTMLDocument('');"
       "made.cookie = 'c=1'; made.cookie === '' && !document.cookie.includes('c=')",
       "true"},
      {"typeof document.referrer + ' ' + /^\\d\\d\\/\\d\\d\\/\\d{4} \\d\\d:\\d\\d:\\d\\d$/"
       ".test(document.lastModified)",
       "string true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// A clone without an argument has no children; the deep one carries the text and has no parent,
// which join writes as nothing. host is made in the second case and gets its shadow root in the
// third, so the last case can show that cloning a host leaves the root out.
TEST_F(NodeBindingsTest, ScriptClonesNodesAndShadowRootsRefuse) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const body = document.documentElement.firstChild; const p = body.firstChild;"
       "const shallow = p.cloneNode(); const deep = p.cloneNode(true);"
       "[shallow.childNodes.length, deep.textContent, deep.parentNode, deep !== p].join()",
       "0,one,,true"},
      {"const host = document.createElement('div'); host.setAttribute('id', 'h');"
       "host.appendChild(document.createElement('em'));"
       "const copy = host.cloneNode(true);"
       "[copy.getAttribute('id'), copy.firstChild.nodeName, copy.firstChild !== host.firstChild]"
       ".join()",
       "h,em,true"},
      {"const root = host.attachShadow({mode: 'open'});"
       "try { root.cloneNode(true) } catch (e) { e.name }",
       "NotSupportedError"},
      {"host.cloneNode(true).shadowRoot", "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// Selector queries, the HTML collections and the traversal objects, as page scripts see them.
TEST_F(NodeBindingsTest, ScriptQueriesWalksAndCollects) {
  // The services object is made before the first script and lives to the end of the test. This is
  // the one test here whose scripts use selectors (querySelector, matches, closest), and the one
  // that passes in the style hooks.
  ScopedDomServices services({.style = GetStyleDomHooks()});
  // The shadow case ends by removing host from body, and a later case relies on that by expecting
  // body.children.length to be 2. The span is found from its shadow root by selector and by id,
  // while document.querySelector gives null, since a search from the document does not enter a
  // shadow tree.
  struct Case {
    // The first walker shows elements only (1), and its filter accepts em (1) and skips the rest
    // (3). From body, p is skipped, its text is not shown, and em is the first accepted node, so
    // firstChild returns it and currentNode moves there. The iterator begins with its root: body,
    // p, #text. A filter that throws passes its exception to the script and leaves currentNode on
    // body.
    const char* script;
    const char* result;
  } cases[] = {
      {"const body = document.documentElement.firstChild; const p = body.firstChild;"
       "document.querySelector('body > p') === p && body.querySelector('em').nodeName",
       "em"},
      {"document.querySelectorAll('p, em').length + ' ' +"
       "document.querySelectorAll('*').constructor.name",
       "2 NodeList"},
      {"p.matches('body p') + ' ' + p.matches('em') + ' ' + (p.closest('html') === "
       "document.documentElement)",
       "true false true"},
      {"try { document.querySelector('p[') } catch (e) { e.name }", "SyntaxError"},
      {"try { p.matches('') } catch (e) { e.name }", "SyntaxError"},
      {"body.children.length + ' ' + body.children.constructor.name", "2 HTMLCollection"},
      {"const host = document.createElement('div'); body.appendChild(host);"
       "const shadow = host.attachShadow({mode: 'open'});"
       "shadow.appendChild(document.createElement('span')).id = 'in';"
       "shadow.firstChild.setAttribute('id', 'in');"
       "const found = (shadow.querySelector('span') === shadow.firstChild) + ' ' +"
       "shadow.querySelectorAll('#in').length + ' ' + (document.querySelector('span') === null)"
       " + ' ' + (shadow.getElementById('in') === shadow.firstChild);"
       "body.removeChild(host); found",
       "true 1 true true"},
      {"p.setAttribute('id', 'x'); body.children.namedItem('x') === p && body.children.x === p"
       " && body.children.length === 2 && body.children.none === undefined",
       "true"},
      {"const walker = document.createTreeWalker(body, 1, n => n.nodeName === 'em' ? 1 : 3);"
       "walker.firstChild().nodeName + ' ' + (walker.currentNode === body.lastChild)",
       "em true"},
      {"walker.currentNode = p; walker.nextSibling().nodeName", "em"},
      {"try { walker.currentNode = 5 } catch (e) { e instanceof TypeError }", "true"},
      {"const it = document.createNodeIterator(body, 0xFFFFFFFF, { acceptNode() { return 1; } });"
       "[it.nextNode(), it.nextNode(), it.nextNode()].map(n => n.nodeName).join()",
       "body,p,#text"},
      {"const thrower = document.createTreeWalker(body, 0xFFFFFFFF, () => { throw 'no'; });"
       "try { thrower.nextNode() } catch (e) { e + ' ' + (thrower.currentNode === body) }",
       "no true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// Adding 'a', 'b', 'a' stores 'a' once, so the attribute is 'a b' and list[1] is 'b'. toggle('a')
// then removes it and gives false, toggle('c', true) adds and gives true, and the value is 'b c'.
TEST_F(NodeBindingsTest, ScriptEditsTheClassListOfAnElement) {
  // Assigning to classList writes the attribute as given: both spaces stay while the list counts 2
  // tokens. The refused add leaves that value alone. supports throws because the class attribute
  // has no defined set of supported tokens.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const em = document.getElementsByTagName('em')[0]; const list = em.classList;"
       "list === em.classList && list.constructor.name + ' ' + list.length",
       "DOMTokenList 0"},
      {"list.add('a', 'b', 'a'); em.getAttribute('class') + ' ' + list.length + ' ' + list[1]",
       "a b 2 b"},
      {"list.toggle('a') + ' ' + list.toggle('c', true) + ' ' + list.value", "false true b c"},
      {"list.remove('b'); list.contains('c') + ' ' + String(list) + ' ' + list.item(5)",
       "true c null"},
      {"em.classList = 'x  y'; list.length + ' ' + em.getAttribute('class')", "2 x  y"},
      {"try { list.add('p q') } catch (e) { e.name + ' ' + list.value }",
       "InvalidCharacterError x  y"},
      {"try { list.contains('') } catch (e) { e.name }", "SyntaxError"},
      {"try { list.supports('x') } catch (e) { e.name }", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// Setting innerHTML parses and reading it serializes, so the two need not match: the bare
// ampersand in the title comes back escaped, while the text of a script element keeps its
// less-than sign. The first markup assigned makes 3 children: a text, an i and a br.
TEST_F(NodeBindingsTest, ScriptReadsAndWritesInnerAndOuterMarkup) {
  // The root's markup is compared only at its start, hence the expected index 0. In the XML cases
  // a child in another namespace gets its own xmlns. The character U+0001 can't be written in XML,
  // so reading innerHTML throws and gives no markup at all.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const body = document.body; [body.innerHTML, body.firstChild.outerHTML].join('|')",
       "<p>one</p><em></em>|<p>one</p>"},
      {"const em = body.lastChild; em.innerHTML = 'a <i title=\"x&y\">b</i><br>';"
       "[em.childNodes.length, em.innerHTML].join('|')",
       "3|a <i title=\"x&amp;y\">b</i><br>"},
      {"em.innerHTML = '<script>1 < 2</script>'; em.firstChild.nodeName.toLowerCase() + ' ' + "
       "em.innerHTML",
       "script <script>1 < 2</script>"},
      // null is the empty markup; the element itself stays.
      {"em.innerHTML = null; em.childNodes.length + ' ' + em.outerHTML + ' ' + (em.parentNode"
       " === body)",
       "0 <em></em> true"},
      {"document.documentElement.outerHTML.indexOf('<html><body><p>one</p>')", "0"},
      // innerText writes line breaks as elements.
      {"em.innerText = 'a\\nb'; em.innerHTML + ' ' + em.childNodes.length", "a<br>b 3"},
      // Outside HTML documents the markup is XML, which refuses what it cannot spell.
      {"const x = document.implementation.createDocument('urn:x', 'r', null).documentElement;"
       "x.appendChild(x.ownerDocument.createElementNS('urn:y', 'c')); x.outerHTML",
       "<r xmlns=\"urn:x\"><c xmlns=\"urn:y\"/></r>"},
      {"x.appendChild(x.ownerDocument.createTextNode('\\u0001'));"
       "try { x.innerHTML; 'no error' } catch (e) { e.name }",
       "InvalidStateError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// Position words are matched without regard to case. The text goes before p, the i after it and
// the span inside it, so body's children read #text, p, i, em. Setting outerHTML is refused on the
// root element because its parent is the document; on em it works, and the text 'end' takes em's
// place.
TEST_F(NodeBindingsTest, ScriptReflectsIdAndClassAndInsertsMarkupAndAttributeNodes) {
  // The attribute node outlives its removal: attr keeps the value 'main' and ownerElement becomes
  // null. It belongs to one element at a time, so p gets InUseAttributeError while other holds it.
  // With id gone, p has class and then title, so map.length is 2, map[1] is the title and map[2]
  // is undefined, which join writes as nothing.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const body = document.documentElement.firstChild; const p = body.firstChild;"
       "p.id = 'main'; p.className = 'a b';"
       "[p.getAttribute('id'), p.getAttribute('class'), body.id === ''].join()",
       "main,a b,true"},
      {"p.insertAdjacentText('BeforeBegin', 'x'); p.insertAdjacentHTML('afterend', '<i>y</i>');"
       "const span = document.createElement('span');"
       "p.insertAdjacentElement('afterBegin', span) === span",
       "true"},
      {"const names = []; for (let n = body.firstChild; n; n = n.nextSibling) "
       "names.push(n.nodeName);"
       "names.join()",
       "#text,p,i,em"},
      {"try { p.insertAdjacentHTML('middle', 'z') } catch (e) { e.name }", "SyntaxError"},
      {"try { p.insertAdjacentElement('afterend', 'z') } catch (e) { e instanceof TypeError }",
       "true"},
      {"try { document.documentElement.outerHTML = '<p>' } catch (e) { e.name }",
       "NoModificationAllowedError"},
      {"body.lastChild.outerHTML = 'end'; body.lastChild.nodeValue", "end"},
      {"const attr = p.getAttributeNode('id');"
       "[attr.name, attr.value, attr.ownerElement === p, p.getAttributeNode('id') === attr].join()",
       "id,main,true,true"},
      {"p.removeAttribute('id'); [attr.value, attr.ownerElement].join()", "main,"},
      {"const other = document.createElement('div'); other.setAttributeNode(attr);"
       "try { p.setAttributeNode(attr) } catch (e) { e.name }",
       "InUseAttributeError"},
      {"other.removeAttributeNode(attr) === attr && !other.hasAttribute('id')", "true"},
      {"const map = p.attributes; p.setAttribute('title', 't');"
       "[map === p.attributes, map.length, map[1] === map.item(1), map[1].name, map[2]].join()",
       "true,2,true,title,"},
      {"try { p.attributes.removeNamedItem('Nope') } catch (e) { e.name }", "NotFoundError"},
      {"const title = map.getNamedItem('title');"
       "[map.removeNamedItem('title') === title, title.value, map.length].join()",
       "true,t,1"},
      {"const modes = [document.designMode]; document.designMode = 'ON';"
       "modes.push(document.designMode); document.designMode = 'yes';"
       "modes.push(document.designMode); modes.join()",
       "off,on,on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// In steps: 'abc' grows to '>abcde', deleting 2 at offset 1 gives '>cde', deleting from offset 3
// gives '>cd', and replacing from offset 1 gives '>xy'. In 32 bits 3 + 4294967295 would wrap to 2,
// so the count has to be limited by what remains after the offset.
TEST_F(NodeBindingsTest, ScriptEditsCharacterDataAndSplitsText) {
  // An offset equal to the length is allowed: substringData(3, 5) on '>xy' gives the empty string.
  // An offset beyond it is an IndexSizeError even when the count is 0. Setting data to null makes
  // the length 0, so offset 1 fails in the four methods tried and the text stays empty.
  struct Case {
    // splitText(1) cuts 'one' into 'o' and 'ne' and puts the new node right after the old one, so
    // p has 2 children and wholeText still reads 'one' across both. 'ne' has length 2, so
    // splitting it at 3 fails. A text without a parent can be split too, and the new node has no
    // parent either.
    const char* script;
    const char* result;
  } cases[] = {
      {"var t = document.createTextNode('abc'); t.data + t.length", "abc3"},
      {"t.appendData('de'); t.insertData(0, '>'); t.data", ">abcde"},
      {"t.deleteData(1, 2); t.data", ">cde"},
      // An over-long count, even one that wraps past 2^32, stops at the end.
      {"t.deleteData(3, 4294967295); t.replaceData(1, 99, 'xy'); t.data", ">xy"},
      {"t.substringData(1, 1) + '|' + t.substringData(3, 5) + '|'", "x||"},
      {"t.data = null; t.data + t.length", "0"},
      {"var errs = [];"
       "for (const f of [() => t.substringData(1, 0), () => t.insertData(1, 'q'),"
       "                 () => t.deleteData(1, 0), () => t.replaceData(1, 0, 'q')])"
       "  try { f(); errs.push('ok'); } catch (e) { errs.push(e.name); }"
       "errs.join(' ') + ' [' + t.data + ']'",
       "IndexSizeError IndexSizeError IndexSizeError IndexSizeError []"},
      {"const c = document.createComment('note'); c.replaceData(0, 1, 'N'); c.data + c.nodeType",
       "Note8"},
      {"const pi = document.createProcessingInstruction('x-t', 'd'); pi.appendData('!');"
       "pi.nodeType + pi.nodeName + pi.data + ' ' + (() => { try {"
       " document.createProcessingInstruction('x', '?>'); } catch (e) { return e.name; } })()",
       "7x-td! InvalidCharacterError"},
      {"const f = document.createDocumentFragment(); f.appendChild(c); f.nodeName + "
       "f.firstChild.data",
       "#document-fragmentNote"},
      {"const p = document.body.firstChild; const rest = p.firstChild.splitText(1);"
       "p.childNodes.length + p.firstChild.data + '|' + rest.data + (rest.previousSibling ==="
       " p.firstChild) + '|' + rest.wholeText",
       "2o|netrue|one"},
      {"try { rest.splitText(3); 'ok' } catch (e) { e.name }", "IndexSizeError"},
      {"const lone = document.createTextNode('ab').splitText(0); lone.data + lone.parentNode",
       "abnull"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// In an HTML document createElement lowers 'DiV' to the local name div, and tagName gives it in
// capitals. The SVG element keeps its case, and tagName includes its prefix. A null namespace
// reads back as null, not as an empty string.
TEST_F(NodeBindingsTest, ScriptReadsTheNamesOfAnElement) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const h = document.implementation.createHTMLDocument('');"
       "const e = h.createElement('DiV'); e.tagName + ' ' + e.localName + ' ' +"
       " e.namespaceURI + ' ' + e.prefix",
       "DIV div http://www.w3.org/1999/xhtml null"},
      {"const s = document.createElementNS('http://www.w3.org/2000/svg', 'g:foreignObject');"
       "s.tagName + ' ' + s.localName + ' ' + s.prefix",
       "g:foreignObject foreignObject g"},
      {"const n = document.createElementNS(null, 'Plain'); n.tagName + ' ' + n.namespaceURI",
       "Plain null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// The doctype property follows the tree: it is null while the node is out of the document and
// gives the same object once the node is back.
TEST_F(NodeBindingsTest, ScriptReadsTheDocumentItsDoctypeAndTheNamesOfAttributes) {
  // Namespaced attributes are found by namespace and local name, so ('urn:x', 'q') matches p:q and
  // (null, 'q') does not. The comma operator removes the attribute first and then asks again. In
  // the box markup the texts a, b and c are not counted, so two elements remain and i has no
  // element before it.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"document.URL + ' ' + (document.documentURI === document.URL) + ' ' + document.compatMode"
       " + ' ' + document.characterSet + ' ' + document.charset + ' ' + document.inputEncoding",
       "https://a.example/ true CSS1Compat UTF-8 UTF-8 UTF-8"},
      {"const made = document.implementation.createHTMLDocument('');"
       "made.URL + ' ' + made.doctype.name + '|' + made.doctype.publicId + '|' +"
       " (made.doctype === made.firstChild)",
       "about:blank html||true"},
      // The doctype is the one under the document: it goes with its removal and comes back.
      {"const dt = made.doctype; made.removeChild(dt); const gone = made.doctype;"
       "made.insertBefore(dt, made.documentElement); gone + ' ' + (made.doctype === dt)",
       "null true"},
      {"const x = document.implementation.createDocument(null, 'r',"
       " document.implementation.createDocumentType('r', 'pub', 'sys'));"
       "x.doctype.name + ' ' + x.doctype.publicId + ' ' + x.doctype.systemId",
       "r pub sys"},
      {"const e = document.createElement('div'); e.setAttributeNS('urn:x', 'p:q', 'v');"
       "const a = e.attributes[0];"
       "a.name + ' ' + a.localName + ' ' + a.prefix + ' ' + a.namespaceURI + ' ' + a.specified",
       "p:q q p urn:x true"},
      {"const plain = document.createAttribute('k'); plain.prefix + ' ' + plain.namespaceURI",
       "null null"},
      {"e.hasAttributeNS('urn:x', 'q') + ' ' + e.hasAttributeNS(null, 'q') + ' ' +"
       " (e.removeAttributeNS('urn:x', 'q'), e.hasAttributeNS('urn:x', 'q'))",
       "true false false"},
      {"const box = document.createElement('div'); box.innerHTML = 'a<i></i>b<b></b>c';"
       "const i = box.firstElementChild; box.childElementCount + ' ' + i.localName + ' ' +"
       " box.lastElementChild.localName + ' ' + i.nextElementSibling.localName + ' ' +"
       " i.previousElementSibling + ' ' + box.lastElementChild.nextElementSibling",
       "2 i b b null null"},
      {"document.createElement('p').firstElementChild + ' ' +"
       " document.createElement('p').childElementCount",
       "null 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

// The listener on target calls target.click() again while the first click is still running. That
// inner call has to do nothing: otherwise seen would hold further entries or the calls would
// recurse without end. No 'down' entry appears, so click() sends no mousedown. The four trues are
// bubbles, cancelable, composed and the listener on body, which runs because target was appended
// there first.
TEST_F(NodeBindingsTest, ScriptClicksAnElement) {
  EXPECT_EQ(
      RunInFrame(frame_,
                 "const target = document.createElement('div'); document.body.append"
                 "Child(target); const seen = [];"
                 "target.addEventListener('mousedown', () => seen.push('down'));"
                 "target.addEventListener('click', (e) => { seen.push(e.type, e.isTrusted,"
                 " e.constructor.name, e.bubbles, e.cancelable, e.composed); target.click(); });"
                 "document.body.addEventListener('click', (e) => seen.push(e.target === target));"
                 "target.click(); seen.join(' ')"),
      "click false MouseEvent true true true true");
}

// join writes null as nothing, so two expected strings end in spaces: 'nope' is bound to no
// namespace, and four of the six prefix lookups give null. A null or empty prefix asks for the
// default namespace, here kid's own urn:k. text finds the prefix x through its ancestors, on svg.
TEST_F(NodeBindingsTest, ScriptLooksUpNamespacesSlotsAndVisibility) {
  // The slot case builds the same host twice. With an open root both the element and the text
  // report the slot; with a closed one the element's assignedSlot is null, as it is for an element
  // that has no host. A document made by createHTMLDocument has no frame and counts as hidden.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"const svg = document.createElementNS('http://www.w3.org/2000/svg', 's:svg');"
       "svg.setAttributeNS('http://www.w3.org/2000/xmlns/', 'xmlns:x', 'urn:x');"
       "const kid = svg.appendChild(document.createElementNS('urn:k', 'kid'));"
       "[svg.lookupNamespaceURI('s'), kid.lookupNamespaceURI('x'), kid.lookupNamespaceURI(null),"
       " kid.lookupNamespaceURI(''), kid.lookupNamespaceURI('nope')].join(' ')",
       "http://www.w3.org/2000/svg urn:x urn:k urn:k "},
      // The prefix bound to a namespace: the element's own, else a declaration's, outwards; the
      // default namespace is the one bound to no prefix.
      {"const text = kid.appendChild(document.createTextNode('t'));"
       "[svg.lookupPrefix('http://www.w3.org/2000/svg'), text.lookupPrefix('urn:x'),"
       " kid.lookupPrefix('urn:k'), kid.lookupPrefix(''), kid.lookupPrefix(null),"
       " document.createDocumentFragment().lookupPrefix('urn:x')].join(' ')",
       "s x    "},
      {"[kid.isDefaultNamespace('urn:k'), kid.isDefaultNamespace('urn:x'),"
       " text.isDefaultNamespace('urn:k'), document.createElementNS(null, "
       "'n').isDefaultNamespace(''),"
       " document.createElementNS(null, 'n').isDefaultNamespace(null)].join()",
       "true,false,true,true,true"},
      // Children of a host are assigned to the root's slot, seen only through an open root.
      {"const html = document.implementation.createHTMLDocument('');"
       "const slotted = (mode) => { const host = html.createElement('div');"
       "  const a = host.appendChild(html.createElement('i'));"
       "  const t = host.appendChild(html.createTextNode('t'));"
       "  const root = host.attachShadow({mode});"
       "  const slot = root.appendChild(html.createElement('slot'));"
       "  return (a.assignedSlot === slot) + ' ' + (t.assignedSlot === slot) + ' ' +"
       "      a.assignedSlot; };"
       "slotted('open') + ' | ' + slotted('closed') + ' | ' +"
       " html.createElement('b').assignedSlot",
       "true true [object HTMLSlotElement] | false false null | null"},
      {"const made = document.implementation.createHTMLDocument('');"
       "document.visibilityState + ' ' + document.hidden + ' ' + made.visibilityState + ' ' +"
       " made.hidden",
       "visible false hidden true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

}  // namespace
}  // namespace engine
