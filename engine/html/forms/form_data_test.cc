/*
 * Exercises a form's entry list through its native interface, with no script involved. Tests fill
 * a list and then observe it through name lookups and iteration, through the raw entries with
 * their stored bytes, or through the encoded request bodies. The fixture gives each test a fresh,
 * rooted list; the last two tests build their own instead, one for a file chosen in a control and
 * one to pick the text encoding.
 */
#include "engine/html/forms/form_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/time/time_values.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob_file.h"
#include "engine/html/fileapi/file_blob.h"

namespace engine {
namespace {

// Takes the literal's bytes as UTF-8, so "\xc3\xa9" becomes the single character é.
RefString Utf8(const std::string& text) {
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

class FormDataTest : public DomTest {
 protected:
  // name=value pairs of the list's entries, the files as "name=<file:NAME>".
  std::string Pairs() const {
    // Pairs are joined by a space with nothing escaped, so the result is unambiguous only for
    // names and values without spaces.
    std::string pairs;
    FormDataIterationSource source(list_.Get());
    RefString key;
    FormDataEntryValue value;
    while (source.Next(&key, &value)) {
      if (!pairs.empty()) pairs += ' ';
      pairs += RefStringToUtf8(key) + "=";
      pairs += value.kind == FormDataEntryValue::kText
                   ? RefStringToUtf8(value.text)
                   : "<file:" + RefStringToUtf8(value.file->name()) + ">";
    }
    return pairs;
  }

  // The root handle keeps the list alive when a test forces a collection; whatever the list traces
  // then survives with it.
  GcRootHandle<FormData> list_{MakeGarbageCollected<FormData>()};
};

TEST_F(FormDataTest, SetReplacesAtTheFirstPositionAndDeleteKeepsTheOrder) {
  // Gives a, b, a, c, a. Setting "a" then rewrites the first of the three and drops the other two,
  // which leaves a=x b=b c=c.
  for (const char* name : {"a", "b", "a", "c", "a"}) list_->Append(Utf8(name), Utf8(name));
  list_->Set(Utf8("a"), Utf8("x"));
  EXPECT_EQ(Pairs(), "a=x b=b c=c");
  // No entry has this name yet, so Set behaves like Append and adds it at the end.
  list_->Set(Utf8("new"), Utf8("n"));
  EXPECT_EQ(Pairs(), "a=x b=b c=c new=n");
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("z", 1, ""));
  // The replacement rule does not depend on the kind of value: a blob takes the place of the text
  // entry in the same position.
  list_->SetBlob(Utf8("b"), blob.Get(), Utf8("z.bin"));
  EXPECT_EQ(Pairs(), "a=x b=<file:z.bin> c=c new=n");
  list_->Delete(Utf8("c"));
  EXPECT_EQ(Pairs(), "a=x b=<file:z.bin> new=n");
  EXPECT_TRUE(list_->Has(Utf8("new")));
  EXPECT_FALSE(list_->Has(Utf8("c")));
  EXPECT_FALSE(list_->Get(Utf8("c")).has_value());
}

TEST_F(FormDataTest, EntriesKeepTheirBlobsAliveThroughACollection) {
  // The blob is deliberately left without a root handle. After the collection only the list can be
  // keeping it alive, which is what the test is about.
  list_->AppendBlob(Utf8("b"), Blob::CreateFromBytes("kept", 4, "text/plain"), Utf8("k.txt"));
  FilePropertyBag options;
  list_->AppendBlob(Utf8("f"), FileBlob::Create(nullptr, {}, Utf8("f.txt"), options), RefString());
  CollectGarbageNow();
  std::string bytes;
  EXPECT_TRUE(list_->entry_list()[0]->blob()->data_handle()->ReadRange(0, 4, &bytes));
  EXPECT_EQ(bytes, "kept");
  EXPECT_EQ(RefStringToUtf8(list_->Get(Utf8("f"))->file->name()), "f.txt");
}

TEST_F(FormDataTest, NamesThatDifferOnlyInLineBreaksAreOneName) {
  // A lone CR, a lone LF and a CRLF all become CRLF, in stored names and in the name looked up.
  // Both entries are thus named "a\r\nb", and the lookup for "a\nb" finds the two of them.
  list_->Append(Utf8("a\rb"), Utf8("1\n2"));
  list_->Append(Utf8("a\r\nb"), Utf8("3"));
  std::vector<FormDataEntryValue> all = list_->GetAll(Utf8("a\nb"));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(RefStringToUtf8(all[0].text), "1\r\n2");
  EXPECT_EQ(list_->entry_list()[0]->name(), "a\r\nb");
}

TEST_F(FormDataTest, BlobEntriesComeBackAsFiles) {
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("abc", 3, "text/plain"));
  list_->AppendBlob(Utf8("named"), blob.Get(), Utf8("n.txt"));
  list_->AppendBlob(Utf8("plain"), blob.Get(), RefString());
  FilePropertyBag options;
  GcRootHandle<FileBlob> file(FileBlob::Create(nullptr, {}, Utf8("orig.txt"), options));
  list_->AppendBlob(Utf8("file"), file.Get(), RefString());
  list_->AppendBlob(Utf8("renamed"), file.Get(), Utf8("other.txt"));

  FileBlob* named = list_->Get(Utf8("named"))->file;
  EXPECT_EQ(RefStringToUtf8(named->name()), "n.txt");
  EXPECT_EQ(named->Size(), 3);
  EXPECT_EQ(RefStringToUtf8(named->type()), "text/plain");
  // Read after the append but before Get, so the check below expects the modification time of the
  // File that Get makes, not the time the blob was added.
  double before = base::WallTime::Now().ToScriptTime();
  FileBlob* plain = list_->Get(Utf8("plain"))->file;
  EXPECT_EQ(RefStringToUtf8(plain->name()), kFormDataDefaultFileName);
  EXPECT_GE(plain->LastModifiedMs(), before);
  // A file without a file name is itself; with one, a copy of the same source.
  EXPECT_EQ(list_->Get(Utf8("file"))->file, file.Get());
  FileBlob* renamed = list_->Get(Utf8("renamed"))->file;
  EXPECT_NE(renamed, file.Get());
  EXPECT_EQ(RefStringToUtf8(renamed->name()), "other.txt");
  EXPECT_TRUE(renamed->HasSameSource(*file));
  // Renaming works on the copy; the file handed in keeps its own name.
  EXPECT_EQ(RefStringToUtf8(file->name()), "orig.txt");
}

TEST_F(FormDataTest, UrlEncodedAndPlainTextBodiesGiveFilesByName) {
  list_->Append(Utf8("a b"), Utf8("1&2\n\xc3\xa9"));
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("abc", 3, ""));
  list_->AppendBlob(Utf8("f"), blob.Get(), Utf8("x y.txt"));
  // A space becomes +, & becomes %26, the lone line feed is widened to %0D%0A and é is escaped
  // byte by byte. The blob adds its file name; its bytes "abc" appear in neither of these
  // encodings.
  EXPECT_EQ(list_->EncodeFormData(runtime_base::FormEncodingType::kUrlEncoded).FlattenBytes(),
            "a+b=1%262%0D%0A%C3%A9&f=x+y.txt");
  // Nothing is escaped here: the & and the bytes of é go out as they are, and each entry ends with
  // CRLF, so a line break inside a value looks the same as the end of an entry.
  EXPECT_EQ(list_->EncodeFormData(runtime_base::FormEncodingType::kPlainText).FlattenBytes(),
            "a b=1&2\r\n\xc3\xa9\r\nf=x y.txt\r\n");
}

TEST_F(FormDataTest, MultipartBodiesFrameEachEntryAndAnEmptyListIsTheClosingLine) {
  EncodedFormBody empty = list_->EncodeMultiPartFormData();
  ASSERT_FALSE(empty.boundary().empty());
  // The boundary is read from the body, so the test does not depend on its text. With no entries
  // the closing line is all there is.
  EXPECT_EQ(empty.FlattenBytes(), "--" + empty.boundary() + "--\r\n");

  list_->Append(Utf8("t\"x"), Utf8("v"));
  GcRootHandle<Blob> blob(Blob::CreateFromBytes("abc", 3, ""));
  list_->AppendBlob(Utf8("b"), blob.Get(), RefString());
  EncodedFormBody body = list_->EncodeMultiPartFormData();
  const std::string& boundary = body.boundary();
  // Text is gathered into one run of bytes until a blob interrupts it: the whole "t" entry plus
  // the headers of "b", then the blob, then the closing line. Two entries therefore give three
  // elements.
  ASSERT_EQ(body.elements().size(), 3u);
  EXPECT_EQ(body.elements()[0].bytes,
            "--" + boundary + "\r\nContent-Disposition: form-data; name=\"t%22x\"\r\n\r\nv\r\n--" +
                boundary +
                "\r\nContent-Disposition: form-data; name=\"b\"; filename=\"blob\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n");
  EXPECT_EQ(body.elements()[1].kind, EncodedFormBody::Element::Kind::kBlob);
  // The body refers to the blob by id and does not carry its bytes; the conversion to upload data
  // below is where "abc" comes in.
  EXPECT_EQ(body.elements()[1].blob_id, blob->id());
  EXPECT_EQ(body.elements()[2].bytes, "\r\n--" + boundary + "--\r\n");
  std::shared_ptr<runtime_base::UploadData> upload = body.ToUploadData();
  std::string sent;
  for (const runtime_base::UploadElement& element : upload->elements()) sent += element.bytes;
  EXPECT_EQ(sent, body.elements()[0].bytes + "abc" + body.elements()[2].bytes);
}

TEST_F(FormDataTest, ControlFilesAreSentByPathUnderTheirNames) {
  FormData data;
  // The path's last part, a.png, differs from the given name, pic.png, so the checks can tell
  // which is used: the name in the headers, the path for the content. The file need not exist, as
  // the body only records where to read it.
  BlobFile* chosen = BlobFile::CreateForPathWithName(u"/tmp/no-such/a.png", u"pic.png", 0);
  data.AppendFile(Utf8("up"), chosen);
  ASSERT_EQ(data.entries().size(), 1u);
  EXPECT_EQ(data.entries()[0].file, chosen);
  FileBlob* file = data.Get(Utf8("up"))->file;
  // The entry's file is the one script sees in the control's file list.
  EXPECT_EQ(file, chosen->ScriptFile());
  EXPECT_EQ(RefStringToUtf8(file->name()), "pic.png");
  EXPECT_TRUE(file->has_backing_file());
  EXPECT_EQ(RefStringToUtf8(file->type()), "image/png");
  EncodedFormBody body = data.EncodeMultiPartFormData();
  ASSERT_EQ(body.elements().size(), 3u);
  EXPECT_NE(body.elements()[0].bytes.find("name=\"up\"; filename=\"pic.png\"\r\n"
                                          "Content-Type: image/png\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(body.elements()[1].kind, EncodedFormBody::Element::Kind::kFile);
  EXPECT_EQ(body.elements()[1].path, "/tmp/no-such/a.png");
}

TEST_F(FormDataTest, TextsAreKeptInTheListsEncodingWithReferencesForTheRest) {
  FormData latin(runtime_base::FindTextEncoding("latin1"));
  latin.Append(Utf8("k"), Utf8("\xc3\xa9\xe2\x98\xba"));  // é and U+263A
  // Latin-1 holds é as the one byte E9. It has no U+263A, which becomes a decimal character
  // reference: hex 263A is 9786.
  EXPECT_EQ(latin.entry_list()[0]->value(), "\xe9&#9786;");
  // Decoding restores é, but the reference stays as seven plain characters: the replacement made
  // on append is not undone on reading.
  EXPECT_EQ(RefStringToUtf8(latin.Get(Utf8("k"))->text), "\xc3\xa9&#9786;");
  // UTF-16 lists keep UTF-8 bytes.
  FormData wide(runtime_base::FindTextEncoding("utf-16le"));
  wide.Append(Utf8("k"), Utf8("\xc3\xa9"));
  EXPECT_EQ(wide.entry_list()[0]->value(), "\xc3\xa9");
}

}  // namespace
}  // namespace engine
