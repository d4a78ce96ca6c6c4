// The tree builder's form element pointer: which elements it offers the open form to.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime_base/markup/markup_text_tree.h"

namespace runtime_base {
namespace {

std::string IdOf(const MarkupTextTree& tree, const MarkupTextTree::Node* node) {
  std::string id;
  if (tree.FindAttribute(node, "id", &id)) return id;
  return tree.NameOf(node);
}

// The form offered to each element with an id, by the element's id.
std::map<std::string, std::string> OffersOf(const char16_t* markup) {
  MarkupParseRequest request;
  request.text = markup;
  MarkupTextTree tree;
  MarkupParseErrors errors;
  ParseMarkup(request, &tree, &errors);
  std::map<std::string, std::string> offers;
  for (const MarkupTextTree::FormOffer& offer : tree.form_offers()) {
    offers[IdOf(tree, offer.element)] = IdOf(tree, offer.form);
  }
  return offers;
}

TEST(MarkupFormPointerTest, ElementsMadeWhileAFormIsOpenAreOfferedIt) {
  std::map<std::string, std::string> offers =
      OffersOf(u"<form id=a><input id=i><div><input id=deep></div></form><input id=after>");
  EXPECT_EQ(offers["i"], "a");
  EXPECT_EQ(offers["deep"], "a");
  // The pointer is gone once the form closed, and the form is not offered to itself.
  EXPECT_EQ(offers.count("after"), 0u);
  EXPECT_EQ(offers.count("a"), 0u);
}

TEST(MarkupFormPointerTest, AFormInATableStaysThePointerForItsCells) {
  // The form is popped at once, but its pointer stays set for the cells' controls.
  std::map<std::string, std::string> offers =
      OffersOf(u"<table><form id=t><tr><td><input id=cell></td></tr></form></table>");
  EXPECT_EQ(offers["cell"], "t");
}

TEST(MarkupFormPointerTest, NothingIsOfferedInsideATemplate) {
  std::map<std::string, std::string> offers =
      OffersOf(u"<form id=a><template><input id=inside></template><input id=out></form>");
  EXPECT_EQ(offers.count("inside"), 0u);
  EXPECT_EQ(offers["out"], "a");
}

}  // namespace
}  // namespace runtime_base
