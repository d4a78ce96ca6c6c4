#include "app/startup/main_delegate_base.h"

namespace app {

MainDelegateBase::MainDelegateBase() = default;

MainDelegateBase::~MainDelegateBase() = default;

bool MainDelegateBase::OnStartup(int* /*exit_code*/) {
  std::unique_ptr<runtime_base::EmbedderClient> client;
  CreateEmbedderClient(&client);
  embedder_client_ = std::move(client);
  runtime_base::RegisterEmbedderClient(embedder_client_.get());
  return false;
}

void MainDelegateBase::CreateEmbedderClient(std::unique_ptr<runtime_base::EmbedderClient>* out) {
  *out = std::make_unique<runtime_base::EmbedderClient>();
}

}  // namespace app
