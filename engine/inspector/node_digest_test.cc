#include "engine/inspector/node_digest.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/text/base64.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/loader/resource_digest.h"

namespace engine {
namespace {

std::string Digest10(const std::string& bytes) {
  std::vector<uint8_t> sha;
  EXPECT_TRUE(runtime_base::ComputeResourceDigest(runtime_base::kResourceDigestSha256, bytes.data(),
                                                  bytes.size(), &sha));
  return base::EncodeBase64(sha.data(), 10);
}

std::string TypeBytes(uint32_t type) { return std::string{static_cast<char>(type), 0, 0, 0}; }

using NodeDigestTest = EnginePageTest;

// The digests follow the byte layout: type (4 bytes, little-endian), name, value, the children's
// digests, the attributes' digest; equal subtrees share a text, and the table keeps the first.
TEST_F(NodeDigestTest, DigestsFollowTheByteLayout) {
  Commit("<p id=a title=t>x<b>y</b></p><p id=a title=t>x<b>y</b></p>");
  Document* document = MainInProcessFrame()->document();
  Element* p = document->GetElementById(InternedString("a"));
  ASSERT_NE(p, nullptr);
  NodeDigestTable table;
  GcRootHandle<NodeDigest> digest(ComputeNodeDigest(p, &table));

  std::string text_x = Digest10(TypeBytes(3) + "#text" + "x");
  std::string text_y = Digest10(TypeBytes(3) + "#text" + "y");
  std::string b = Digest10(TypeBytes(1) + "B" + text_y);
  std::string attributes = Digest10(std::string("id") + "a" + "title" + "t");
  std::string whole = Digest10(TypeBytes(1) + "P" + text_x + b + attributes);
  EXPECT_EQ(RefStringToUtf8(digest->digest), whole);
  EXPECT_EQ(RefStringToUtf8(digest->attribute_digest), attributes);
  ASSERT_EQ(digest->children.size(), 2u);
  EXPECT_EQ(RefStringToUtf8(digest->children[0]->digest), text_x);
  EXPECT_TRUE(digest->children[0]->attribute_digest.IsNull());
  EXPECT_TRUE(digest->children[1]->attribute_digest.IsNull());  // an element without attributes
  EXPECT_EQ(table.size(), 4u);
  EXPECT_EQ(table.at(whole), digest.Get());

  GcRootHandle<NodeDigest> twin(ComputeNodeDigest(p->nextSibling(), &table));
  EXPECT_EQ(twin->digest, digest->digest);
  EXPECT_EQ(table.at(whole), digest.Get());
}

// A reference for DiffDigestLists written from its rules with plain scans.
void ReferenceDiff(const std::vector<std::string>& o, const std::vector<std::string>& n,
                   std::vector<int64_t>* om, std::vector<int64_t>* nm) {
  const size_t m_size = o.size(), n_size = n.size();
  om->assign(m_size, -1);
  nm->assign(n_size, -1);
  auto match = [&](size_t i, size_t j) {
    (*om)[i] = static_cast<int64_t>(j);
    (*nm)[j] = static_cast<int64_t>(i);
  };
  size_t head = 0;
  while (head < m_size && head < n_size && o[head] == n[head]) match(head, head), ++head;
  for (size_t i = 0;
       head + i < m_size && head + i < n_size && o[m_size - 1 - i] == n[n_size - 1 - i]; ++i) {
    match(m_size - 1 - i, n_size - 1 - i);
  }
  auto count = [](const std::vector<std::string>& list, const std::string& text) {
    size_t c = 0;
    for (const std::string& t : list) c += t == text;
    return c;
  };
  for (size_t j = 0; j < n_size; ++j) {
    if (count(n, n[j]) != 1 || count(o, n[j]) != 1) continue;
    for (size_t i = 0; i < m_size; ++i) {
      if (o[i] == n[j]) match(i, j);
    }
  }
  for (size_t j = 0; j + 1 < n_size; ++j) {
    if ((*nm)[j] < 0 || (*nm)[j + 1] >= 0) continue;
    size_t i = static_cast<size_t>((*nm)[j]) + 1;
    if (i < m_size && (*om)[i] < 0 && n[j + 1] == o[i]) match(i, j + 1);
  }
  for (size_t j = n_size; j-- > 1;) {
    if ((*nm)[j] <= 0 || (*nm)[j - 1] >= 0) continue;
    size_t i = static_cast<size_t>((*nm)[j]) - 1;
    if ((*om)[i] < 0 && n[j - 1] == o[i]) match(i, j - 1);
  }
}

class DigestListTest : public testing::Test {
 protected:
  void SetUp() override { runtime_base::SetUpEngineHeap(); }
  // Digests standing for the texts, kept alive by the fixture.
  std::vector<NodeDigest*> List(const std::vector<std::string>& texts) {
    std::vector<NodeDigest*> list;
    for (const std::string& text : texts) {
      NodeDigest* digest = MakeGarbageCollected<NodeDigest>(nullptr);
      MakeRefString(&digest->digest, text.c_str());
      kept_.emplace_back(digest);
      list.push_back(digest);
    }
    return list;
  }
  std::vector<GcRootHandle<NodeDigest>> kept_;
};

// Random lists over a small alphabet (so texts repeat), against the reference; every match is
// mutual and pairs equal texts.
TEST_F(DigestListTest, MatchesTheReferenceOnRandomLists) {
  std::mt19937 random(178);
  for (int round = 0; round < 400; ++round) {
    std::vector<std::string> o, n;
    size_t m_size = random() % 12, n_size = random() % 12;
    int alphabet = 1 + static_cast<int>(random() % 8);
    for (size_t i = 0; i < m_size; ++i) o.push_back(std::string(1, 'a' + random() % alphabet));
    // The new list is often an edit of the old one.
    if (random() % 2 == 0) {
      n = o;
      for (int edits = static_cast<int>(random() % 3); edits > 0 && !n.empty(); --edits) {
        n[random() % n.size()] = std::string(1, 'a' + random() % alphabet);
      }
      if (random() % 2 == 0) n.insert(n.begin() + random() % (n.size() + 1), "z");
    } else {
      for (size_t j = 0; j < n_size; ++j) n.push_back(std::string(1, 'a' + random() % alphabet));
    }
    SCOPED_TRACE(testing::PrintToString(o) + " -> " + testing::PrintToString(n));
    std::vector<NodeDigest*> old_list = List(o), new_list = List(n);
    DigestMatchList om, nm;
    ASSERT_TRUE(DiffDigestLists(old_list, new_list, &om, &nm));
    std::vector<int64_t> rom, rnm;
    ReferenceDiff(o, n, &rom, &rnm);
    ASSERT_EQ(om.size(), o.size());
    ASSERT_EQ(nm.size(), n.size());
    for (size_t i = 0; i < o.size(); ++i) {
      EXPECT_EQ(om[i].digest != nullptr ? static_cast<int64_t>(om[i].index) : -1, rom[i]) << i;
      if (om[i].digest == nullptr) {
        EXPECT_EQ(om[i].index, 0u);
        continue;
      }
      EXPECT_EQ(om[i].digest, old_list[i]);
      ASSERT_LT(om[i].index, n.size());
      EXPECT_EQ(nm[om[i].index].digest, new_list[om[i].index]);
      EXPECT_EQ(nm[om[i].index].index, i);
      EXPECT_EQ(o[i], n[om[i].index]);
    }
    for (size_t j = 0; j < n.size(); ++j) {
      EXPECT_EQ(nm[j].digest != nullptr ? static_cast<int64_t>(nm[j].index) : -1, rnm[j]) << j;
    }
    kept_.clear();
  }
}

// Overlapping head and tail runs ([a a] against [a]) match one pair, not two old entries to one
// new one.
TEST_F(DigestListTest, HeadAndTailNeverMatchOneEntryTwice) {
  std::vector<NodeDigest*> old_list = List({"a", "a"}), new_list = List({"a"});
  DigestMatchList om, nm;
  ASSERT_TRUE(DiffDigestLists(old_list, new_list, &om, &nm));
  EXPECT_EQ(om[0].digest, old_list[0]);
  EXPECT_EQ(om[1].digest, nullptr);
  EXPECT_EQ(nm[0].index, 0u);
}

// A list longer than the engine's vectors hold for these entries is refused before any entry is
// read (these are all null), and the outputs stay as they were.
TEST_F(DigestListTest, OverlongListsAreRefused) {
  std::vector<NodeDigest*> overlong(kMaxDigestListSize + 1, nullptr);
  DigestMatchList om(1), nm(2);
  EXPECT_FALSE(DiffDigestLists(overlong, {}, &om, &nm));
  EXPECT_FALSE(DiffDigestLists({}, overlong, &om, &nm));
  EXPECT_EQ(om.size(), 1u);
  EXPECT_EQ(nm.size(), 2u);
}

}  // namespace
}  // namespace engine
