#pragma once
// The level cameras: a follow camera behind and above the cat, and the market's dolly camera
// that pulls in when something stands between it and the cat.
#include <vector>

#include "engine/core/engine.hpp"

namespace hc {
class MeshRenderer;
}

namespace hc::game {

// Behind and above the cat, looking at it. Beyond that placement it never loses the cat: a
// sphere cast from the cat keeps it out of walls and furniture (easing in before it touches,
// lifting over what blocks it), things between it and the cat fade, the mouse, the wheel and
// the right stick orbit and zoom it, and it swings back behind a running cat.
class ThirdPersonCamera2 : public Component {
  public:
    float distanceAway = 2.6f;
    float distanceUp = 1.4f;
    float smooth = 4.0f;
    Vec3 targetPosition{0.0f};  // the wanted place, before orbit, zoom and collision
    Ref<GameObject> follow;     // the cat, found by its "Player" tag at scene start

    float lookHeight = 0;  // the point looked at and cast from, above the cat's feet
    bool collide = true;   // keep out of static geometry
    float collisionRadius = 0.14f;
    float pullOutSpeed = 2.5f;  // per second, once what pushed the camera in is gone
    bool fadeOccluders = true;
    float fadeAlpha = 0.28f;
    float orbitSensitivity = 40;         // degrees per unit of the "Mouse X"/"Mouse Y" axes
    float stickOrbitSpeed = 150;         // degrees per second at full "CameraX"/"CameraY"
    bool invertY = false;                // also the profile key "cameraInvertY"
    float pitchMin = -5, pitchMax = 65;  // elevation of the camera seen from the cat, degrees
    float zoom = 1;                      // the wheel scales the distance within zoomMin..zoomMax
    float zoomMin = 0.6f, zoomMax = 1.8f;
    float recentreDelay = 1.2f;  // seconds without orbit input before swinging back
    float recentreSpeed = 1.6f;
    bool comfort = false;                // also "cameraComfort": no bob, quicker orbit settling
    float bob = 0.012f;                  // metres of up and down at a full run
    float orbitYaw = 0, orbitPitch = 0;  // the player's orbit, degrees off the placement
    float reach = 0;                     // distance kept from the look point this frame

    void start() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;
    static void reflect(TypeBuilder<ThirdPersonCamera2>& t);

  private:
    struct Faded {
        Ref<MeshRenderer> renderer;
        float alpha = 1;  // the renderer's own
        bool transparent = false;
        float now = 1;
        bool wanted = false;  // still between the camera and the cat this frame
    };
    void readInput(float dt);
    void fade(const Vec3& eye, const Vec3& pivot, float dt);
    void restoreFaded();

    bool placed_ = false;
    float yaw_ = 0, pitch_ = 0, length_ = 0;  // the smoothed direction and length from the pivot
    float lift_ = 0, swing_ = 0;              // degrees risen over / swung along an obstacle
    float liftChoiceYaw_ = 0, liftChoicePitch_ = 0;
    float idle_ = 0;  // seconds since the last orbit input
    float bobPhase_ = 0;
    std::vector<Faded> faded_;
};

// A child of the object it looks along; its local position is the direction and the reach.
class kamera : public Component {
  public:
    float minDistance = 2;
    float maxDistance = 3;
    float smooth = 3;
    Vec3 dollyDir{0.0f};
    float distance = 0;

    void awake() override;
    void update() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void onDisable() override;
    static void reflect(TypeBuilder<kamera>& t);

  private:
    float sceneMinDistance_ = 2;
    int shelvesTouched_ = 0;  // a stall's counter and back wall are two shelves side by side
};

}  // namespace hc::game
