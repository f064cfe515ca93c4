#pragma once
// MyskaUtek: a mouse that scurries away along the floor when the cat comes at it fast, and
// can be cornered. A cat that stalks (walks slowly) gets close unnoticed; a running cat sends
// it off for a while, turning aside from walls and furniture, until nothing is left open.
// It only moves itself; the catch is the cat's own contact rule.
#include "engine/core/engine.hpp"

namespace hc::game {

class MyskaUtek : public Component {
  public:
    float alertRadius = 1.8f;  // metres: a fast cat inside this starts a flight
    float stalkSpeed = 0.9f;   // m/s: a cat slower than this is not noticed
    float speed = 1.5f;        // m/s of a fleeing mouse (a running cat is faster)
    float panicTime = 1.6f;    // seconds a flight lasts after the last scare
    float bodyRadius = 0.1f;   // for the look-ahead

    bool fleeing() const { return panic_ > 0; }
    bool cornered() const { return cornered_; }

    void start() override;
    void update() override;
    static void reflect(TypeBuilder<MyskaUtek>& t);

  private:
    Ref<GameObject> cat_;
    float panic_ = 0;
    bool cornered_ = false;
};

}  // namespace hc::game
