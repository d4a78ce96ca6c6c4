#include "base/windows/shell_properties.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace base {
namespace {

// Records what is stored and committed; can be told to refuse.
class RecordingStore : public win::IPropertyStore {
 public:
  win::HRESULT QueryInterface(const win::IID&, void**) override { return win::kENoInterface; }
  win::ULONG AddRef() override { return 1; }
  win::ULONG Release() override { return 1; }
  win::HRESULT GetCount(win::DWORD*) override { return win::kENotImpl; }
  win::HRESULT GetAt(win::DWORD, win::PROPERTYKEY*) override { return win::kENotImpl; }
  win::HRESULT GetValue(const win::PROPERTYKEY&, win::PROPVARIANT*) override {
    return win::kENotImpl;
  }
  win::HRESULT SetValue(const win::PROPERTYKEY& key, const win::PROPVARIANT& value) override {
    if (refuse_set) return win::kEFail;
    keys.push_back(key);
    types.push_back(value.vt);
    if (value.vt == win::kVtLpwstr) texts.push_back(value.pwszVal);
    if (value.vt == win::kVtBool) booleans.push_back(value.boolVal);
    return win::kSOk;
  }
  win::HRESULT Commit() override {
    ++commits;
    return commit_result;
  }

  bool refuse_set = false;
  win::HRESULT commit_result = win::kSOk;
  std::vector<win::PROPERTYKEY> keys;
  std::vector<win::VARTYPE> types;
  std::vector<std::u16string> texts;
  std::vector<win::VARIANT_BOOL> booleans;
  int commits = 0;
};

TEST(ShellPropertiesTest, TextVariants) {
  win::PROPVARIANT variant;
  ASSERT_EQ(MakeTextVariant(u"", &variant), win::kSOk);
  EXPECT_EQ(variant.vt, win::kVtLpwstr);
  EXPECT_EQ(variant.pwszVal[0], u'\0');  // one NUL unit
  win::PropVariantClear(&variant);
  EXPECT_EQ(variant.vt, win::kVtEmpty);
  EXPECT_EQ(MakeTextVariant(nullptr, &variant), win::kEInvalidArg);
  EXPECT_EQ(variant.vt, win::kVtEmpty);
  EXPECT_EQ(variant.pwszVal, nullptr);
}

TEST(ShellPropertiesTest, ValuesAreSetAndCommitted) {
  RecordingStore store;
  EXPECT_TRUE(SetBooleanPropertyValue(&store, win::kPkeyAppUserModelIsDualMode, true));
  EXPECT_TRUE(SetBooleanPropertyValue(&store, win::kPkeyAppUserModelIsDualMode, false));
  EXPECT_TRUE(SetAppIdPropertyValue(&store, u"Kiln.Editor"));
  EXPECT_EQ(store.booleans, (std::vector<win::VARIANT_BOOL>{-1, 0}));
  EXPECT_EQ(store.texts, (std::vector<std::u16string>{u"Kiln.Editor"}));
  ASSERT_EQ(store.keys.size(), 3u);
  EXPECT_TRUE(win::IsEqualPropertyKey(store.keys[2], win::kPkeyAppUserModelId));
  EXPECT_EQ(store.commits, 3);

  // A refused value is not committed; a failed commit fails the call.
  store.refuse_set = true;
  EXPECT_FALSE(SetTextPropertyValue(&store, win::kPkeyAppUserModelId, u"x"));
  EXPECT_EQ(store.commits, 3);
  store.refuse_set = false;
  store.commit_result = win::kEFail;
  EXPECT_FALSE(SetBooleanPropertyValue(&store, win::kPkeyAppUserModelIsDualMode, true));
  EXPECT_FALSE(SetTextPropertyValue(&store, win::kPkeyAppUserModelId, nullptr));
}

}  // namespace
}  // namespace base
