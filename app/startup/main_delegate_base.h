// MainDelegateBase: the part of the application's start-up delegate that every program on the
// base layer shares: it makes the process's embedder client and registers it.
//
//   class MyDelegate : public app::MainDelegateBase { ... };
//   // the base layer calls OnStartup first in every process
//
// It owns the embedder client it made (and a second object that a later start-up step may give
// it to keep for the process's life); both are destroyed with the delegate, the second first. The
// delegate lives on the program entry's stack for the whole application main routine. Main
// thread.

#ifndef APP_STARTUP_MAIN_DELEGATE_BASE_H_
#define APP_STARTUP_MAIN_DELEGATE_BASE_H_

#include <memory>

#include "runtime_base/process/application_main.h"
#include "runtime_base/process/embedder_client.h"

namespace app {

class MainDelegateBase : public runtime_base::MainDelegateInterface {
 public:
  // What a start-up step may hand the delegate to keep.
  class KeptObject {
   public:
    virtual ~KeptObject() = default;
  };

  MainDelegateBase();
  MainDelegateBase(const MainDelegateBase&) = delete;
  MainDelegateBase& operator=(const MainDelegateBase&) = delete;
  ~MainDelegateBase() override;

  // Makes the embedder client (CreateEmbedderClient), keeps it, replacing the one kept before, and
  // registers it as the process's client. Always false: start-up goes on.
  bool OnStartup(int* exit_code) override;

  // Writes a new client of the base class to `out`.
  virtual void CreateEmbedderClient(std::unique_ptr<runtime_base::EmbedderClient>* out);

  runtime_base::EmbedderClient* embedder_client() const { return embedder_client_.get(); }
  void set_kept_object(std::unique_ptr<KeptObject> object) { kept_object_ = std::move(object); }

 private:
  // Declared in this order so that the kept object is destroyed before the client.
  std::unique_ptr<runtime_base::EmbedderClient> embedder_client_;
  std::unique_ptr<KeptObject> kept_object_;
};

}  // namespace app

#endif  // APP_STARTUP_MAIN_DELEGATE_BASE_H_
