#pragma once
// A meal as a loose body: it stands on the floor or a counter, the cat pushes it about and
// knocks it off. Its trigger rides on the body, so walking into it counts wherever it lies;
// a meal messed up before the cat walks into it (pushed away, knocked over, sent flying by
// something falling) counts then. Either way it counts once: a counted meal is untagged.
#include "engine/core/engine.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

// The cat's controller walks through meals (layer 8 against 9): only its body, the model's
// colliders, meets them, so it pushes them along instead of being stopped by a bowl.
inline constexpr int kCatControllerLayer = 8;
inline constexpr int kLooseMealLayer = 9;

class LooseMeal : public Component {
  public:
    CatLink kocka;
    float moveLimit = 0.15f;  // metres from where it came to rest
    float tipLimit = 35.0f;   // degrees off upright

    // The body comes to rest this long after the level starts; only then does it watch.
    static constexpr float kSettle = 0.6f;
    static constexpr std::string_view kMealTag = "meal";

    void awake() override;
    void update() override;
    bool settled() const { return settled_; }

    static void reflect(TypeBuilder<LooseMeal>& t);

  private:
    Task settle();
    bool settled_ = false;
    Vec3 rest_{0.0f};
    Vec3 restUp_{0.0f, 1.0f, 0.0f};
};

}  // namespace hc::game
