#pragma once
// Small components that only change how things look, move or cost: waking physics and
// drawing while the cat is near, merged static meshes, things that face the camera, turn or
// drift, the scene's fog colour, a panel background that follows open menus, health-bar
// colours, the cat behaviour kept switched on, and a screenshot key.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_components.hpp"
#include "engine/render/render_components.hpp"
#include "engine/ui/widgets.hpp"

namespace hc::game {

// Its direct children's rigid bodies simulate only while the cat is inside its volume.
class Optimal : public Component {
  public:
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

  private:
    void setPhysics(bool on);
};

class HideShowRender : public Component {
  public:
    Ref<GameObject> RendererOBject;
    std::vector<Ref<MeshRenderer>> renderers;  // runtime
    bool Enter = false;

    void awake() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    static void reflect(TypeBuilder<HideShowRender>& t);

  private:
    void show(bool on);
};

class KeepComponentActive : public Component {
  public:
    void update() override;
};

// Merges the static meshes below it (or of `gos`) into one mesh per material, drawn under
// this object; the originals stop drawing but keep their colliders.
class StaticBatching : public Component {
  public:
    std::vector<Ref<GameObject>> gos;
    int batches = 0;  // runtime: merged meshes made
    int merged = 0;   // runtime: renderers folded into them

    void awake() override;
    static void reflect(TypeBuilder<StaticBatching>& t);
};

class BillboardLaub : public Component {
  public:
    void awake() override;
    void update() override;

  private:
    Ref<GameObject> camera_;
};

class SimpleFaceCamera : public Component {
  public:
    Vec3 fixedRotation{0.0f};
    void update() override;
    static void reflect(TypeBuilder<SimpleFaceCamera>& t);
};

class SimpleTurn : public Component {
  public:
    static constexpr float kDegreesPerSecond = 12.0f;
    void update() override;
};

class RotateObject : public Component {
  public:
    Vec3 axisSpeed{0.0f};
    void update() override;
    static void reflect(TypeBuilder<RotateObject>& t);
};

class randomRotate : public Component {
  public:
    float x = 0.1f, y = 0.1f, z = 0.1f;  // degrees per frame
    void update() override;
    static void reflect(TypeBuilder<randomRotate>& t);
};

class rotace_z : public Component {
  public:
    void awake() override;
};

class movement : public Component {
  public:
    void update() override;
};

class background : public Component {
  public:
    Ref<GameObject> backgroundImage;
    std::vector<Ref<GameObject>> UI;
    void update() override;
    static void reflect(TypeBuilder<background>& t);
};

class Fog : public Component {
  public:
    Color fogColor{0.75f, 0.82f, 0.9f, 1};
    void start() override;
    static void reflect(TypeBuilder<Fog>& t);
};

class CanvasSliderColors : public Component {
  public:
    Ref<Image> sprite;
    std::vector<Color> colors{{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    Ref<Slider> mBar;    // runtime
    Ref<Image> mSprite;  // runtime

    void start() override;
    void update() override;
    // The colour for a bar at `v` (0..1) over `colors`.
    static Color blend(const std::vector<Color>& colors, float v);
    static void reflect(TypeBuilder<CanvasSliderColors>& t);
};

class screenshots : public Component {
  public:
    int counter = 0;
    void update() override;
    static void reflect(TypeBuilder<screenshots>& t);
};

void registerPresentationTypes();

}  // namespace hc::game
