// InternalPageSupport: what the application gives the page contents so that it can show its
// internal pages (pages of its own, served from built-in files): which addresses are internal,
// which documents are shown by an internal page instead of themselves (a document viewer), the
// internal-page factory, and how the page's named messages and the calls into its script travel
// on the page channel, whose messages the application layer defines.
//
//   class ViewerSupport final : public runtime_base::InternalPageSupport { ... };
//   ViewerSupport support;
//   runtime_base::InternalPageSupport* before = runtime_base::SetInternalPageSupport(&support);
//   ...
//   runtime_base::SetInternalPageSupport(before);
//
// One process-wide support (none by default: no address is internal, every document shows
// itself). Not owned; it outlives every page contents that uses it. Main thread only.

#ifndef RUNTIME_BASE_PAGE_INTERNAL_PAGE_SUPPORT_H_
#define RUNTIME_BASE_PAGE_INTERNAL_PAGE_SUPPORT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/values/value_list.h"
#include "runtime_base/ipc/host_message.h"
#include "runtime_base/page/internal_page_contents.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class InternalPageSupport {
 public:
  // True when `url` names an internal page or one of its files.
  virtual bool IsInternalAddress(const ParsedUrl& url) const = 0;
  // The internal page that shows the document `document` of `mime_type` (as its server named
  // it), or an invalid address when the document shows itself.
  virtual ParsedUrl InternalPageFor(const ParsedUrl& document,
                                    const std::string& mime_type) const = 0;
  // The internal-page factory: the controller of the internal page `page_address`, or null when
  // no internal page answers that address.
  virtual std::unique_ptr<InternalPageController> CreateController(
      const InternalPageProfile& profile, PageMessageRouter* router,
      const ParsedUrl& page_address) = 0;
  // Reads a named message of the page (its name and arguments); false when `message` is not one
  // or does not read.
  virtual bool ReadNamedMessage(const HostMessage& message, std::string* name,
                                base::ValueList* arguments) const = 0;
  // The message that calls the script function `name` of the page's frame `routing_id`.
  virtual std::unique_ptr<HostMessage> MakeScriptCall(int32_t routing_id, const std::string& name,
                                                      const base::ValueList& arguments) const = 0;

 protected:
  virtual ~InternalPageSupport() = default;
};

// Installs `support` (null: none) and answers the one installed before.
InternalPageSupport* SetInternalPageSupport(InternalPageSupport* support);
InternalPageSupport* GetInternalPageSupport();

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INTERNAL_PAGE_SUPPORT_H_
