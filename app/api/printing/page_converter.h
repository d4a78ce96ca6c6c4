// Page conversion for printing: a document's bytes go to a converter process (the utility
// process's document conversion, app/api/process/utility_message_handlers.h), which counts its
// pages and draws each asked page into an enhanced metafile (win/services/enhanced_metafile.h) in a file
// of ours; a ConvertedPage holds that file until the page is played onto a printer's context.
//
//   std::unique_ptr<app::PageConverter> converter = app::StartPageConverter(
//       std::move(pdf), settings, app::LaunchConverterProcess(),
//       base::BindOnce(&Run::OnPageCount, weak));            // 0: the document failed
//   converter->GetPage(0, base::BindOnce(&Run::OnPage, weak));
//   // OnPage(page_number, scale, std::unique_ptr<app::ConvertedPage> page): page null on failure
//
// Messages of class 0x4b on the control route; answers to page requests are matched to the
// requests by their order. The converter process's messages are outside input: a payload that
// does not read is dropped and logged, a page-done message with no request waiting fails the
// conversion, and the font preload request gets an error reply when it does not read. A failure
// (the process gone, a file not made, the document not written whole) answers the page count with
// 0 and every waiting page with its number and no page; later requests fail the same way.
// Destroying the converter tells the process to stop; completions not run yet are dropped.
//
// Files are anonymous memory files, gone with their last descriptor. Everything runs on the
// thread that made the converter (the main thread), where completions run too; the connection's
// messages must arrive there.

#ifndef APP_API_PRINTING_PAGE_CONVERTER_H_
#define APP_API_PRINTING_PAGE_CONVERTER_H_

#include <stdint.h>

#include <deque>
#include <memory>
#include <string>

#include "app/messages/host_message_kinds.h"
#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/memory/weak_link.h"
#include "runtime_base/ipc/host_message.h"
#include "win/services/enhanced_metafile.h"
#include "win/desktop/gdi.h"

namespace app {

using PageRenderSettings = ConversionSettings;

// The channel to a converter process.
class ConverterConnection {
 public:
  class Client {
   public:
    virtual void OnConverterMessage(const runtime_base::HostMessage& message) = 0;
    // The process ended, crashed or could not start.
    virtual void OnConverterGone() = 0;

   protected:
    virtual ~Client() = default;
  };
  virtual ~ConverterConnection() = default;
  // `client` hears the process until it is replaced (null: nobody).
  virtual void SetClient(Client* client) = 0;
  // False (the message dropped) when the process is gone.
  virtual bool Send(std::unique_ptr<runtime_base::HostMessage> message) = 0;
};

// A utility child process of this executable; null when it cannot be started (logged).
std::unique_ptr<ConverterConnection> LaunchConverterProcess();

class ConvertedPage {
 public:
  // Takes `descriptor`, which must be valid.
  explicit ConvertedPage(int descriptor);
  ConvertedPage(const ConvertedPage&) = delete;
  ConvertedPage& operator=(const ConvertedPage&) = delete;
  ~ConvertedPage();

  // Reads the page's metafile; false with the reason for an empty, short or broken file.
  bool Load(win::EnhancedMetafile* out, std::string* error) const;
  // Plays the page onto `target` of `dc`; PlayOnce lets go of the file afterwards.
  bool Play(win::HDC dc, const win::RECT& target);
  bool PlayOnce(win::HDC dc, const win::RECT& target);

 private:
  int descriptor_;
};

class PageConversionClient;

class PageConverter {
 public:
  using PageCallback = base::Callback<void(int32_t, float, std::unique_ptr<ConvertedPage>)>;

  PageConverter(const PageConverter&) = delete;
  PageConverter& operator=(const PageConverter&) = delete;
  ~PageConverter();

  void GetPage(int32_t page_number, PageCallback completion);

 private:
  friend std::unique_ptr<PageConverter> StartPageConverter(std::string, const PageRenderSettings&,
                                                           std::unique_ptr<ConverterConnection>,
                                                           base::Callback<void(int32_t)>);
  PageConverter() = default;

  base::RefPtr<PageConversionClient> client_;
  base::WeakLinkIssuerFor<PageConverter> weak_links_{this};
};

// Starts a conversion of `document` over `connection` (null: fails at once, later).
std::unique_ptr<PageConverter> StartPageConverter(std::string document,
                                                  const PageRenderSettings& settings,
                                                  std::unique_ptr<ConverterConnection> connection,
                                                  base::Callback<void(int32_t)> start_completion);

// The client side of one conversion; owned by its converter and by the tasks bound to it.
class PageConversionClient final : public base::RefCountedObject,
                                   private ConverterConnection::Client {
 public:
  PageConversionClient(base::WeakLink<PageConverter> converter, const PageRenderSettings& settings,
                       std::unique_ptr<ConverterConnection> connection);

  void Start(std::string document, base::Callback<void(int32_t)> completion);
  void RequestPage(int32_t page_number, PageConverter::PageCallback completion);
  void Stop();

 private:
  struct PendingPageRequest {
    PageConverter::PageCallback completion;
    int32_t page_number = 0;
    int descriptor = -1;
  };

  ~PageConversionClient() override;

  void OnConverterMessage(const runtime_base::HostMessage& message) override;
  void OnConverterGone() override;
  void OnPageCount(int32_t count);
  void OnPageDone(bool success, float scale);
  void Fail();
  bool SendToConverter(std::unique_ptr<runtime_base::HostMessage> message);
  void PostToConverterOwner(base::Callback<void()> task);

  base::WeakLink<PageConverter> converter_;
  const PageRenderSettings settings_;
  base::Callback<void(int32_t)> start_completion_;
  std::unique_ptr<ConverterConnection> connection_;
  std::deque<PendingPageRequest> pending_;
  bool failing_ = false;
};

}  // namespace app

#endif  // APP_API_PRINTING_PAGE_CONVERTER_H_
