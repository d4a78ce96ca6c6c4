// InlineFrameElement: the iframe element of a running page's documents. Over the shared frame
// element it maps width, height, align and frameborder to style, turns its sandbox and allow
// token lists into the sandbox flags and allowed features of its content frame, and keeps the
// referrerpolicy, allowfullscreen, allowpaymentrequest and csp values the content frame reads of
// its owner.
//
//   <iframe sandbox="allow-scripts" allow="fullscreen" frameborder=0 width=300></iframe>
//
// The sandbox flags reach the frame's next document (InProcessFrame::CreationSandboxFlags).
// Main thread of the page process.

#ifndef ENGINE_FRAME_PAGE_INLINE_FRAME_ELEMENT_H_
#define ENGINE_FRAME_PAGE_INLINE_FRAME_ELEMENT_H_

#include <stdint.h>

#include <vector>

#include "engine/frame/page/frame_element_base.h"

namespace engine {

// Features counted by the iframe's attributes.
inline constexpr uint16_t kIframeSandboxFeature = 672;
inline constexpr uint16_t kIframeReferrerPolicyFeature = 1755;
inline constexpr uint16_t kIframeAllowFullscreenFeature = 1805;

class InlineFrameElement final : public FrameElementBase {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  InlineFrameElement(QualifiedName* tag, Document* document, bool made_by_parser = false);
  void Trace(GcTracer* tracer) const override;

  void ParseAttributeValue(const AttributeChange& change) override;
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;

  // The token lists tell of their new value.
  void OnSandboxChanged();
  void OnAllowChanged();

  // FrameOwner: the flags the sandbox list last gave (0 without the attribute).
  uint32_t SandboxFlags() const override { return sandbox_flags_; }

  FrameSandboxTokenList* sandbox_list() const { return sandbox_; }
  FrameAllowTokenList* allow_list() const { return allow_; }
  const std::vector<int32_t>& allowed_features() const { return allowed_features_; }
  // The referrer policy of referrerpolicy (kLinkPolicy*; 1, the default, without one).
  int32_t ReferrerPolicy() const override { return referrer_policy_; }
  bool allow_fullscreen() const { return allow_fullscreen_; }
  bool allow_payment_request() const { return allow_payment_request_; }
  // The csp attribute while it holds only ASCII characters, else null.
  const RefString& csp() const { return csp_; }
  // A flag of the frame-owner side: starts false, and once set stays set.
  bool OwnerFlag() const { return owner_flag_; }
  void SetOwnerFlag() { owner_flag_ = true; }

 private:
  RefString name_;
  RefString csp_;
  bool owner_flag_ = false;
  bool allow_fullscreen_ = false;
  bool allow_payment_request_ = false;
  FrameSandboxTokenList* sandbox_;
  FrameAllowTokenList* allow_;
  std::vector<int32_t> allowed_features_;
  int32_t referrer_policy_ = 1;
  uint32_t sandbox_flags_ = 0;
};

// The parser's factory of iframe and frame elements (runtime_base::HtmlElementFactoryFunction).
void* MakePageFrameElement(void* tag_name, void* document, int32_t flags);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_INLINE_FRAME_ELEMENT_H_
