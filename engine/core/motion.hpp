#pragma once
// Something that can carry an object by a displacement (a character controller), so the
// animator's root motion can move a cat through its mover instead of teleporting it.
#include "engine/core/math.hpp"

namespace hc {

class MotionReceiver {
public:
    virtual ~MotionReceiver() = default;
    virtual void moveBy(const Vec3& worldDelta) = 0;
};

}  // namespace hc
