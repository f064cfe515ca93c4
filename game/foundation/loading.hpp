#pragma once
// The launch scene's loader: after a second it loads the next scene of the build in the
// background and fills a bar with the progress.
#include <memory>

#include "engine/core/engine.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

class Loading : public Component {
  public:
    std::shared_ptr<AsyncOperation> async;
    bool nacitani = false;
    Ref<Image> loadingUI;

    static constexpr float kDelay = 1.0f;
    static constexpr int kNextScene = 1;  // build position

    void start() override;
    void update() override;
    static void reflect(TypeBuilder<Loading>& t);

  private:
    Task run();
};

}  // namespace hc::game
