// The frame editor's cut, copy and paste, their availability, the clipboard events that let a page
// take them over, the clipboard writes of the selection and of an image, and the two editing steps
// of a drop inside editable content. They live here, beside the data transfer they carry, rather
// than with the rest of the editor one folder down.

#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/before_input_with_transfer.h"
#include "engine/editing/clipboard_commands.h"
#include "engine/editing/data_transfer.h"
#include "engine/editing/editor/before_input.h"
#include "engine/editing/editor/clipboard_option_commands.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/fragment_insertion_edit.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/internal/script_text.h"
#include "engine/editing/native_data_object.h"
#include "engine/editing/pasted_markup_sanitizer.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/events/clipboard_event.h"
#include "engine/html/events/input_event.h"
#include "engine/html/events/static_range.h"
#include "engine/html/events/text_event.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/hit_test_result.h"
#include "engine/layout/layout_node.h"
#include "gfx2d/image.h"
#include "runtime_base/ui/clipboard.h"
#include "win/desktop/drag_drop.h"

namespace engine {

namespace {

using runtime_base::Clipboard;

// Document class flag of a document that shows one image.
constexpr uint8_t kDocumentClassImageViewer = 0x4;

// The buffer the editing commands use: the standard clipboard, or the selection buffer while a
// paste from it runs.
int32_t CommandBuffer() { return CurrentClipboardBuffer(); }

// The clipboard format that marks content copied with word-aware (smart) selection.
uint32_t SmartPasteFormat() {
  static const uint32_t kFormat = Clipboard::FormatFromName("application/x-kiln-word-aware-paste");
  return kFormat;
}

// FIXME: the frame settings' word-aware editing switch once settings carry it (as for
// FrameEditor::UsesSmartDeletion); until then editing is never word-aware.
bool WordAwareEditingEnabled() { return false; }

PasteMode ModeOf(int32_t paste_mode) { return paste_mode == 1 ? kPastePlainTextOnly : kPasteAll; }

// Password fields never show their text: an input element has no way to reveal it, so every
// password field is unrevealed.
bool IsInUnrevealedPasswordField(const Position& position) { return IsInPasswordField(position); }

bool IsInTextControl(const Position& position) {
  return !position.IsNull() && TextControlHostOf(position.ContainerNode()) != nullptr;
}

}  // namespace

Element* ImageElementOfImageDocument(Document* document) {
  if (document == nullptr || (document->class_flags() & kDocumentClassImageViewer) == 0) {
    return nullptr;
  }
  Element* body = document->Body();
  if (body == nullptr) return nullptr;
  static const InternedString& kImg = PermanentTagName("img");
  Node* first = body->firstChild();
  if (first == nullptr || !first->IsHtmlElement()) return nullptr;
  Element* image = static_cast<Element*>(first);
  return image->HasHtmlTagName(kImg) ? image : nullptr;
}

namespace {

bool IsHtmlWhiteSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\f' || unit == u'\r';
}

std::u16string StrippedOfHtmlWhiteSpace(const std::u16string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsHtmlWhiteSpace(text[begin])) ++begin;
  while (end > begin && IsHtmlWhiteSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

RefString AttributeOf(Element* element, const char* name) {
  RefString attribute;
  MakeRefString(&attribute, name);
  return element->GetAttributeByName(attribute);
}

// The address an element's image was loaded from, as written in its markup.
RefString ImageSourceText(Element* element) {
  static const InternedString& kImg = PermanentTagName("img");
  static const InternedString& kInput = PermanentTagName("input");
  static const InternedString& kObject = PermanentTagName("object");
  static const InternedString& kEmbed = PermanentTagName("embed");
  static const InternedString& kVideo = PermanentTagName("video");
  if (element->HasHtmlTagName(kImg) || element->HasHtmlTagName(kInput) ||
      element->HasHtmlTagName(kEmbed)) {
    return AttributeOf(element, "src");
  }
  if (element->HasHtmlTagName(kObject)) return AttributeOf(element, "data");
  if (element->HasHtmlTagName(kVideo)) return AttributeOf(element, "poster");
  return RefString();
}

// Writes `markup` (with the address it came from), its text and, for a word-aware copy, the
// marker a word-aware paste looks for: one clipboard change.
void WriteHtmlToClipboard(const std::u16string& markup, const std::string& url,
                          const std::u16string& text, bool smart) {
  std::u16string plain = text;
  for (char16_t& unit : plain) {
    if (unit == u'\u00A0') unit = u' ';
  }
  runtime_base::ClipboardWriteBatch writer(CommandBuffer());
  writer.WriteHtml(markup, url);
  writer.WriteText(plain);
  if (smart) writer.WriteData(SmartPasteFormat(), std::string());
}

// What a page put into the data transfer of a copy or cut it cancelled: its text, its markup and
// its other string items under formats of their own. One clipboard change.
void WriteDataObjectToClipboard(const NativeDataObject& data) {
  // A page that cancels without setting any data leaves the clipboard empty, not as it was.
  Clipboard::Clear(CommandBuffer());
  runtime_base::ClipboardWriteBatch writer(CommandBuffer());
  for (const NativeDataObject::ItemPtr& item : data.items()) {
    if (item->kind() != NativeDataObjectItem::kStringKind) continue;
    const std::u16string& type = item->type();
    const std::u16string value = item->GetAsString().value_or(std::u16string());
    if (type == kMimeTypeTextPlain) {
      writer.WriteText(value);
    } else if (type == kMimeTypeTextHtml) {
      writer.WriteHtml(value, std::string());
    } else if (type == kMimeTypeTextUriList) {
      writer.WriteBookmark(std::u16string(), base::ConvertWideToUtf8(value));
    } else {
      const uint32_t format = Clipboard::FormatFromName(base::ConvertWideToUtf8(type));
      if (format != 0) writer.WriteData(format, base::ConvertWideToUtf8(value));
    }
  }
}

// The drag operations a drop's source allows, from the desktop's drop effects.
int32_t DragOperationsOf(uint32_t effects) {
  int32_t operations = kDragOperationNone;
  if ((effects & win::kDropEffectCopy) != 0) operations |= kDragOperationCopy;
  if ((effects & win::kDropEffectMove) != 0) operations |= kDragOperationMove;
  if ((effects & win::kDropEffectLink) != 0) operations |= kDragOperationLink;
  return operations;
}

}  // namespace

Node* EventTargetForSelection(InProcessFrame& frame) {
  Document* document = frame.document();
  if (document == nullptr) return nullptr;
  SelectionOwner* owner = SelectionOwner::Of(frame);
  if (owner != nullptr) {
    const Position& start = owner->DisplaySelectionAfterUpdate().start();
    if (Node* anchor = start.AnchorNode()) {
      if (anchor->IsElementNode()) return anchor;
      // A shadow root is no element: a node right under one has no element to take the event.
      Node* parent = anchor->parentNode();
      if (parent != nullptr && parent->IsElementNode()) return parent;
    }
  }
  return document->Body();
}

bool FrameEditor::CanCopy() {
  if (ImageElementOfImageDocument(document()) != nullptr) return true;
  SelectionOwner* owner = selection();
  if (owner == nullptr) return false;
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  return shown.IsRange() && !IsInUnrevealedPasswordField(shown.start());
}

bool FrameEditor::CanCut() { return CanCopy() && CanDelete(); }

bool FrameEditor::CanPaste() { return CanEdit(); }

namespace {

bool AskBefore(FrameEditor& editor, const RefString& type) {
  SelectionOwner* owner = editor.selection();
  if (owner == nullptr) return false;
  if (IsInPasswordField(owner->DisplaySelectionAfterUpdate().start())) return false;
  Node* target = EventTargetForSelection(*editor.frame());
  if (target == nullptr) return false;
  auto* transfer = MakeGarbageCollected<DataTransfer>(
      kCopyAndPaste, 0, NativeDataObject::CreateFromClipboard(kPasteAll));
  ClipboardEvent* event = CreateClipboardEvent(type, transfer);
  event->SetTrusted();
  target->DispatchEventInternal(event);
  transfer->set_access_mode(0);
  return event->DefaultPrevented();
}

}  // namespace

bool FrameEditor::AskBeforeCut() { return AskBefore(*this, ClipboardEventTypeBeforeCut()); }

bool FrameEditor::AskBeforeCopy() { return AskBefore(*this, ClipboardEventTypeBeforeCopy()); }

bool FrameEditor::DispatchClipboardEvent(const RefString& type, int32_t access_mode,
                                         int32_t paste_mode) {
  Node* target = EventTargetForSelection(*frame_);
  if (target == nullptr) return true;
  NativeDataObject* data = access_mode == kDataTransferWritable
                               ? NativeDataObject::Create()
                               : NativeDataObject::CreateFromClipboard(ModeOf(paste_mode));
  auto* transfer = MakeGarbageCollected<DataTransfer>(kCopyAndPaste, access_mode, data);
  ClipboardEvent* event = CreateClipboardEvent(type, transfer);
  event->SetTrusted();
  target->DispatchEventInternal(event);
  const bool cancelled = event->DefaultPrevented();
  // A page that cancels a copy or cut gives the clipboard what it put in the transfer.
  if (cancelled && access_mode == kDataTransferWritable) WriteDataObjectToClipboard(*data);
  transfer->set_access_mode(0);
  return !cancelled;
}

bool FrameEditor::TryCopyEvent() {
  SelectionOwner* owner = selection();
  if (owner == nullptr || IsInPasswordField(owner->DisplaySelectionAfterUpdate().start())) {
    return false;
  }
  return !DispatchClipboardEvent(ClipboardEventTypeCopy(), kDataTransferWritable, 0);
}

bool FrameEditor::TryCutEvent() {
  SelectionOwner* owner = selection();
  if (owner == nullptr || IsInPasswordField(owner->DisplaySelectionAfterUpdate().start())) {
    return false;
  }
  return !DispatchClipboardEvent(ClipboardEventTypeCut(), kDataTransferWritable, 0);
}

bool FrameEditor::TryPasteEvent(int32_t paste_mode) {
  Node* target = EventTargetForSelection(*frame_);
  if (target == nullptr) return false;
  auto* transfer =
      MakeGarbageCollected<DataTransfer>(kCopyAndPaste, kDataTransferReadable,
                                         NativeDataObject::CreateFromClipboard(ModeOf(paste_mode)));
  ClipboardEvent* event = CreateClipboardEvent(ClipboardEventTypePaste(), transfer);
  event->SetTrusted();
  target->DispatchEventInternal(event);
  transfer->set_access_mode(0);
  return event->DefaultPrevented();
}

bool FrameEditor::UsesSmartPaste() {
  return WordAwareEditingEnabled() &&
         Clipboard::IsFormatAvailable(SmartPasteFormat(), CommandBuffer());
}

void FrameEditor::Cut(int32_t source) {
  if (TryCutEvent() || !CanCut()) return;
  SelectionOwner* owner = selection();
  Document* started_in = document();
  if (owner == nullptr || started_in == nullptr) return;
  // The copied text is read from the layout: it must show the latest edits.
  UpdateStyleAndLayout();
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (!CanDeleteRange(shown.IsRange() ? shown.FirstRange() : PositionRange())) return;
  // The words around the cut change: their spelling markers go.
  if (spell_checker() != nullptr) spell_checker()->UpdateMarkersAroundEdit(true);
  if (IsInTextControl(shown.start())) {
    WritePlainTextToClipboard(internal::WideTextOf(owner->SelectedTextForClipboard()));
  } else {
    WriteSelectionToClipboard();
  }
  if (source == kCommandFromMenu) {
    Node* target = EventTargetForSelection(*frame_);
    if (FireBeforeInputWithTransfer(target, kInputTypeDeleteByCut, nullptr) !=
            kDispatchNotCanceled ||
        document() != started_in) {
      return;
    }
  }
  DeleteSelectionSmartly(UsesSmartDeletion(), kInputTypeDeleteByCut, Position());
}

void FrameEditor::Copy() {
  if (TryCopyEvent() || !CanCopy()) return;
  SelectionOwner* owner = selection();
  if (owner == nullptr || document() == nullptr) return;
  UpdateStyleAndLayout();
  const DisplaySelection& shown = owner->DisplaySelectionAfterUpdate();
  if (IsInTextControl(shown.start())) {
    WritePlainTextToClipboard(internal::WideTextOf(owner->SelectedTextForClipboard()));
    return;
  }
  if (Element* image = ImageElementOfImageDocument(document())) {
    CopyImageNodeToClipboard(image, document()->title());
    return;
  }
  WriteSelectionToClipboard();
}

void FrameEditor::Paste(int32_t source) {
  if (TryPasteEvent(0) || !CanPaste()) return;
  Document* started_in = document();
  if (started_in == nullptr) return;
  if (spell_checker() != nullptr) spell_checker()->UpdateMarkersAroundEdit(false);
  // FIXME: the document's resource fetcher stops revalidating cached resources while the paste
  // runs once the fetcher has that switch.
  const bool rich = CanEditRichly();
  if (source == kCommandFromMenu) {
    auto* transfer = MakeGarbageCollected<DataTransfer>(
        kCopyAndPaste, kDataTransferReadable,
        NativeDataObject::CreateFromClipboard(rich ? kPasteAll : kPastePlainTextOnly));
    Node* target = EventTargetForSelection(*frame_);
    if (FireBeforeInputWithTransfer(target, kInputTypeInsertFromPaste, transfer) !=
            kDispatchNotCanceled ||
        document() != started_in) {
      return;
    }
  }
  if (rich) {
    PasteFromClipboard();
  } else {
    PasteAsPlainTextFromClipboard();
  }
}

namespace {

// The text event's default handling replaces the selection with what it carries.
// FIXME: the DOM's default handling of textInput events reaches FrameEditor::ProcessTextEvent
// once it is wired; until then the paste runs it after an uncancelled dispatch.
void DispatchPasteTextEvent(FrameEditor& editor, Node* target, TextEvent* event) {
  event->SetTrusted();
  target->DispatchEventInternal(event);
  if (!event->DefaultPrevented() && target->document() == editor.frame()->document()) {
    editor.ProcessTextEvent(event);
  }
}

}  // namespace

void FrameEditor::PasteFromClipboard() {
  Document* document = this->document();
  if (document == nullptr) return;
  const int32_t buffer = CommandBuffer();
  DocumentFragment* fragment = nullptr;
  bool plain = false;
  if (Clipboard::IsFormatAvailable(Clipboard::HtmlFormat(), buffer)) {
    std::u16string markup;
    std::string source_url;
    uint32_t start = 0;
    uint32_t end = 0;
    if (Clipboard::ReadHtml(buffer, &markup, &source_url, &start, &end) && end > start) {
      RefString source;
      MakeRefStringFromUtf8(&source, source_url.data(), source_url.size());
      fragment = CreateFragmentFromMarkupWithContext(
          document, MakeRefString16(markup.data(), static_cast<uint32_t>(markup.size())), start,
          end, source);
      if (fragment != nullptr) RemoveActiveContent(fragment);
    }
  }
  if (fragment == nullptr) {
    std::u16string text;
    if (Clipboard::ReadText(buffer, &text) && !text.empty()) {
      UpdateStyleAndLayout();
      plain = true;
      fragment = FragmentFromPlainText(
          document, MakeRefString16(text.data(), static_cast<uint32_t>(text.size())));
    }
  }
  if (fragment == nullptr) return;
  Node* target = EventTargetForSelection(*frame_);
  if (target == nullptr) return;
  DispatchPasteTextEvent(*this, target,
                         TextEvent::CreateForFragmentPaste(document->ExecutingWindow(), fragment,
                                                           UsesSmartPaste(), plain));
}

void FrameEditor::PasteAsPlainTextFromClipboard() {
  Document* document = this->document();
  if (document == nullptr) return;
  std::u16string text;
  Clipboard::ReadText(CommandBuffer(), &text);
  const bool smart = WordAwareEditingEnabled() &&
                     Clipboard::IsFormatAvailable(SmartPasteFormat(), CommandBuffer());
  Node* target = EventTargetForSelection(*frame_);
  if (target == nullptr) return;
  DispatchPasteTextEvent(
      *this, target,
      TextEvent::CreateForPlainTextPaste(
          document->ExecutingWindow(),
          MakeRefString16(text.data(), static_cast<uint32_t>(text.size())), smart));
}

void FrameEditor::WriteSelectionToClipboard() {
  SelectionOwner* owner = selection();
  Document* document = this->document();
  if (owner == nullptr || document == nullptr) return;
  const std::u16string html = internal::WideTextOf(owner->SelectedMarkupForClipboard());
  const std::u16string text = internal::WideTextOf(owner->SelectedTextForClipboard());
  WriteHtmlToClipboard(html, document->url(), text, UsesSmartDeletion());
}

void CopyImageNodeToClipboard(Node* node, const RefString& title) {
  if (node == nullptr || !node->IsElementNode()) return;
  // FIXME: a canvas's copied image once canvases have layout boxes; and the document's lifecycle
  // is held still while the image is taken once the document has a transition lock.
  LayoutNode* box = node->GetLayoutNode();
  const gfx2d::Image* image = box != nullptr ? box->replaced_image() : nullptr;
  const gfx2d::Bitmap* pixels = image != nullptr ? image->GetPixels() : nullptr;
  if (pixels == nullptr || pixels->IsNull() || pixels->IsEmpty()) return;
  Element* element = static_cast<Element*>(node);
  std::string url;
  const RefString source = ImageSourceText(element);
  if (source.Length() != 0) {
    const std::u16string stripped = StrippedOfHtmlWhiteSpace(internal::WideTextOf(source));
    url = node->document()
              ->CompleteUrlForContext(
                  MakeRefString16(stripped.data(), static_cast<uint32_t>(stripped.size())))
              .text();
  }
  WriteImageToClipboard(*pixels, url, internal::WideTextOf(title));
}

void FrameEditor::CopyImage(const HitTestResult& result) {
  // The image under the point (over an image map's area, the map's image is the inner node),
  // titled with its alternative text.
  Node* node = result.inner_node();
  RefString alternative;
  if (node != nullptr && node->IsElementNode())
    alternative = AttributeOf(static_cast<Element*>(node), "alt");
  CopyImageNodeToClipboard(node, alternative);
}

bool FrameEditor::RemoveDraggedSelection(Node* source, bool smart, const Position& reference) {
  if (source == nullptr || !source->IsConnected()) return true;
  Document* started_in = document();
  DispatchResult result = kDispatchNotCanceled;
  if (BeforeInputEventsEnabled()) {
    std::vector<StaticRange*> ranges = InputEventTargetRanges(source);
    result = FireBeforeInputWithData(source, kInputTypeDeleteByDrag, RefString(), true,
                                     ranges.empty() ? nullptr : &ranges);
  }
  if (document() != started_in || frame_->document() == nullptr) return false;
  if (result == kDispatchNotCanceled && source->IsConnected()) {
    DeleteSelectionSmartly(smart, kInputTypeDeleteByDrag, reference);
  }
  return true;
}

bool FrameEditor::InsertDroppedContent(Node* target, const win::DesktopDrag& drag_data,
                                       DocumentFragment* fragment, int32_t insert_mode,
                                       int32_t source_kind) {
  if (target == nullptr || !target->IsConnected()) return true;
  Document* started_in = document();
  auto* transfer = MakeGarbageCollected<DataTransfer>(
      kDragAndDrop, kDataTransferWritable, NativeDataObject::CreateFromDragData(drag_data));
  transfer->SetEffectAllowed(
      DragOperationToEffectAllowed(DragOperationsOf(drag_data.allowed_effects)));
  transfer->set_access_mode(kDataTransferReadable);
  const DispatchResult result =
      FireBeforeInputWithTransfer(target, kInputTypeInsertFromDrop, transfer);
  if (document() != started_in) return false;
  if (result != kDispatchNotCanceled || !target->IsConnected()) return true;
  // Select the replacement, never nest it; word-aware and plain-text drops as they were made.
  uint32_t options = 1 | 8;
  if (insert_mode == 1) options |= 2;
  if (source_kind == 1) options |= 4;
  if (fragment != nullptr && document() != nullptr) {
    // Dropped markup may come from another origin: nothing in it may run script once inserted.
    RemoveActiveContent(fragment);
    RunEdit(FragmentInsertionEdit::Create(document(), fragment, options, kInputTypeInsertFromDrop));
  }
  return true;
}

namespace {

// The editor's clipboard work as the command table reaches it from the folder below.
const EditorClipboardOperations kEditorClipboardOperations = {
    [](FrameEditor& editor) { editor.Copy(); },
    [](FrameEditor& editor, int32_t source) { editor.Cut(source); },
    [](FrameEditor& editor, int32_t source) { editor.Paste(source); },
    [](FrameEditor& editor) { editor.PasteAsPlainTextFromClipboard(); },
    [](FrameEditor& editor) { return editor.CanCopy(); },
    [](FrameEditor& editor) { return editor.AskBeforeCopy(); },
    [](FrameEditor& editor) { return editor.AskBeforeCut(); },
    [](FrameEditor& editor, int32_t paste_mode) { return editor.TryPasteEvent(paste_mode); },
};

}  // namespace

void InstallEditorClipboardOperations() {
  SetEditorClipboardOperations(&kEditorClipboardOperations);
}

void UninstallEditorClipboardOperations() { SetEditorClipboardOperations(nullptr); }

}  // namespace engine
