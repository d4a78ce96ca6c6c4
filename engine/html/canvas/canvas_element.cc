#include "engine/html/canvas/canvas_element.h"

#include <memory>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/html_microsyntax.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/canvas/canvas_blob_creator.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/markup/html_element_factory.h"
#include "runtime_base/markup/markup_text.h"

namespace engine {
namespace {

constexpr char kTaintedMessage[] =
    "This canvas holds pixels of another origin and cannot be read.";

QualifiedName* CanvasTag() {
  static QualifiedName* const tag = HtmlTagName("canvas");
  return tag;
}
QualifiedName* WidthName() {
  static QualifiedName* const name = AttributeName("width");
  return name;
}
QualifiedName* HeightName() {
  static QualifiedName* const name = AttributeName("height");
  return name;
}

// The rules for non-negative integers, with the default for a missing or invalid value.
int32_t DimensionFrom(const RefString& value, int32_t fallback) {
  if (value.IsNull() || value.IsEmpty()) return fallback;
  uint32_t number = 0;
  bool ok;
  if (value.Is8Bit()) {
    const uint8_t* first = value.record()->Characters8();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  } else {
    const char16_t* first = value.record()->Characters16();
    ok = ParseHtmlNonNegativeInteger(first, first + value.Length(), &number);
  }
  if (!ok || number > 0x7FFFFFFF) return fallback;
  return static_cast<int32_t>(number);
}

void* MakeCanvasElement(void*, void* document, int32_t) {
  return CanvasElement::Create(*static_cast<Document*>(document));
}

}  // namespace

CanvasElement* CanvasElement::Create(Document& document) {
  return MakeNode<CanvasElement>(&document);
}

CanvasElement::CanvasElement(Document* document) : HtmlElement(CanvasTag(), document) {}

int32_t CanvasElement::width() const {
  return DimensionFrom(const_cast<CanvasElement*>(this)->GetAttributeByQualifiedName(WidthName()),
                       kDefaultCanvasWidth);
}

int32_t CanvasElement::height() const {
  return DimensionFrom(const_cast<CanvasElement*>(this)->GetAttributeByQualifiedName(HeightName()),
                       kDefaultCanvasHeight);
}

void CanvasElement::SetWidth(uint32_t width) {
  RefString text;
  MakeRefString(&text, std::to_string(width).c_str());
  SetAttribute(WidthName(), text);
}

void CanvasElement::SetHeight(uint32_t height) {
  RefString text;
  MakeRefString(&text, std::to_string(height).c_str());
  SetAttribute(HeightName(), text);
}

int32_t CanvasElement::MimeKindOf(const RefString& type) {
  std::string text = RefStringToUtf8(type);
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  if (text == "image/jpeg") return CanvasBlobCreator::kMimeJpeg;
  if (text == "image/webp") return CanvasBlobCreator::kMimeWebp;
  return CanvasBlobCreator::kMimePng;
}

void CanvasElement::ToBlob(BlobCallback* callback, const RefString& type, double quality,
                           BindingErrorState* errors) {
  if (!origin_clean_) {
    errors->ThrowSecurityError(kTaintedMessage, kTaintedMessage);
    return;
  }
  const int32_t w = width();
  const int32_t h = height();
  // A snapshot is taken only of a size a bitmap may have; other canvases serialise to null.
  const uint64_t bytes = uint64_t{static_cast<uint32_t>(w)} * static_cast<uint32_t>(h) * 4;
  const bool has_pixels = w > 0 && h > 0 && w <= gfx2d::Bitmap::kMaxDimension &&
                          h <= gfx2d::Bitmap::kMaxDimension && bytes <= gfx2d::Bitmap::kMaxByteSize;
  if (!has_pixels) {
    if (callback == nullptr || !base::HasCurrentTaskRunner()) return;
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE,
        base::BindOnce([](GcRootHandle<BlobCallback> callback) { callback.Get()->Invoke(nullptr); },
                       GcRootHandle<BlobCallback>(callback)));
    return;
  }
  // FIXME: the blank bitmap until the rendering contexts draw into one.
  auto pixels = std::make_shared<const std::vector<uint8_t>>(static_cast<size_t>(bytes), 0);
  CanvasBlobCreator* creator =
      CanvasBlobCreator::Create(std::move(pixels), MimeKindOf(type), {w, h}, callback,
                                CanvasBlobCreator::Now(), document(), nullptr);
  creator->Start(quality);
}

void InstallCanvasElementClass() {
  runtime_base::RegisterHtmlElementFactory(runtime_base::InternMarkupName("canvas"),
                                           &MakeCanvasElement);
}

}  // namespace engine
