/*
 * Gives scene objects behaviour that runs from engine callbacks: trigger events switch physics or
 * drawing by the cat's presence, and awake, start and update hooks turn, fade, colour or merge
 * what is drawn. Most components keep to their own object and the references they were given, but
 * the fog colour goes into the shared render settings and merged meshes go into the shared mesh
 * library. Static merging happens once, at awake: it gathers renderers, groups their geometry by
 * look and layer, then creates one child object per group. The types become known to the engine
 * through the registration function at the end.
 */
#include "game/world/presentation.hpp"

#include <cmath>
#include <map>
#include <memory>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_system.hpp"
#include "game/world/cat_link.hpp"

namespace hc::game {

namespace {

// Tests the tag of the object that carries the collider itself, so a collider on an untagged child
// of the cat does not count.
bool isCat(const Collider& c) {
    return c.gameObject()->compareTag(kPlayerTag);
}

}  // namespace

// ---- Optimal ----

void Optimal::setPhysics(bool on) {
    // Kinematic bodies ignore forces and gravity, so they rest at no simulation cost until
    // released. Children without a body are passed over, and deeper descendants are not visited.
    // Until the cat first crosses the boundary, each body keeps the flag it already had.
    for (GameObject* child : gameObject()->children())
        if (auto* body = child->getComponent<Rigidbody>()) body->setKinematic(!on);
}

void Optimal::onTriggerEnter(Collider& other) {
    if (isCat(other)) setPhysics(true);
}

void Optimal::onTriggerExit(Collider& other) {
    if (isCat(other)) setPhysics(false);
}

// ---- HideShowRender ----

void HideShowRender::awake() {
    // The list is a reflected field, so it may arrive filled; clearing it first avoids stale or
    // double entries. It must be complete before the hide below, which works only on this list.
    renderers.clear();
    if (GameObject* root = RendererOBject.get())
        for (MeshRenderer* r : root->getComponentsInChildren<MeshRenderer>()) renderers.push_back(r);
    show(false);
}

void HideShowRender::show(bool on) {
    for (auto& r : renderers)
        if (r) r->setEnabled(on);
}

void HideShowRender::onTriggerStay(Collider& other) {
    // Enter latches the first contact, so the renderers are switched once per visit and not on
    // each further stay event.
    if (Enter || !isCat(other)) return;
    Enter = true;
    show(true);
}

void HideShowRender::onTriggerExit(Collider& other) {
    if (!isCat(other)) return;
    Enter = false;
    show(false);
}

void HideShowRender::reflect(TypeBuilder<HideShowRender>& t) {
    t.field("RendererOBject", &HideShowRender::RendererOBject)
        .field("renderers", &HideShowRender::renderers)
        .field("Enter", &HideShowRender::Enter);
}

// ---- KeepComponentActive ----

void KeepComponentActive::update() {
    // Checked every frame, so whatever switched the component off is undone at this object's next
    // update. The log line appears only when something was really switched back on.
    Component* cat = catOn(gameObject());
    if (!cat || cat->enabled()) return;
    cat->setEnabled(true);
    log::info("Component {} on object {} was reactivated.", cat->typeName(), gameObject()->name());
}

// ---- StaticBatching ----

namespace {

// Walks from the object up through all its ancestors, even above the batching root. A mesh hanging
// under a body would be left behind if its vertices were baked into a static batch.
bool movesOnItsOwn(const GameObject* g) {
    for (const GameObject* p = g; p; p = p->parent())
        if (p->getComponent<Rigidbody>()) return true;
    return false;
}

// Renderers whose four values agree share one merged mesh; a difference in any of them starts
// another.
struct BatchKey {
    MaterialDesc material;
    bool castShadows;
    bool receiveShadows;
    int layer;
    // Each flag adds exactly one character before the layer, so the suffix is unambiguous: casting
    // on, receiving off and layer 3 give "103". Layers sort as text, 10 before 2, which affects
    // only the batch numbering.
    bool operator<(const BatchKey& o) const {
        // Materials compare by what is drawn; the JSON form orders them cheaply and fully.
        const std::string a = FieldCodec<MaterialDesc>::write(material).dump() + (castShadows ? "1" : "0") +
                              (receiveShadows ? "1" : "0") + std::to_string(layer);
        const std::string b = FieldCodec<MaterialDesc>::write(o.material).dump() +
                              (o.castShadows ? "1" : "0") + (o.receiveShadows ? "1" : "0") +
                              std::to_string(o.layer);
        return a < b;
    }
};

}  // namespace

void StaticBatching::awake() {
    GameObject* root = gameObject();
    std::vector<MeshRenderer*> found;
    // Disabled renderers are left out because merging would make them visible, and billboards
    // because they need a transform of their own.
    auto collect = [&](GameObject* from) {
        for (MeshRenderer* r : from->getComponentsInChildren<MeshRenderer>())
            if (r->enabled() && r->billboard == 0 && !movesOnItsOwn(r->gameObject())) found.push_back(r);
    };
    // A filled gos replaces the search below this object entirely: if all its references are
    // empty, nothing is merged.
    if (!gos.empty()) {
        for (auto& g : gos)
            if (g) collect(g.get());
    } else {
        collect(root);
    }
    std::map<BatchKey, Mesh> groups;
    // The batches become children of root, so vertices are stored in root's space and not in world
    // space.
    const Mat4 toRoot = root->worldToLocal();
    for (MeshRenderer* r : found) {
        auto mesh = MeshLibrary::get(r->mesh);
        // A renderer without usable geometry stays enabled and is not counted as merged.
        if (!mesh || mesh->vertices.empty()) continue;
        const Mat4 m = toRoot * r->gameObject()->localToWorld();
        // The inverse transpose keeps normals perpendicular to their surface under uneven scale:
        // with x scaled by 2, a normal along (1, 1, 0) turns to (0.5, 1, 0).
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
        Mesh& out = groups[{r->effectiveMaterial(), r->castShadows, r->receiveShadows, r->layer}];
        // Must be read before this mesh's vertices are appended. After a 24-vertex mesh, base is
        // 24 and the next mesh's index 0 becomes 24.
        const auto base = static_cast<uint32_t>(out.vertices.size());
        for (Vertex vtx : mesh->vertices) {
            vtx.position = Vec3(m * glm::vec4(vtx.position, 1.0f));
            const Vec3 nn = n * vtx.normal;
            // A zero normal cannot be normalized without dividing by zero, so it is kept as it
            // was.
            if (glm::length(nn) > 0) vtx.normal = glm::normalize(nn);
            out.vertices.push_back(vtx);
        }
        // A mirrored transform turns the triangles inside out: wind them the other way.
        const bool flip = glm::determinant(glm::mat3(m)) < 0;
        // Written as i + 2 < size, because size - 2 would wrap around for an empty list; an
        // incomplete last triangle is dropped. Mirrored, the corners 0, 1, 2 are stored as 0, 2,
        // 1.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            out.indices.push_back(base + mesh->indices[i]);
            out.indices.push_back(base + mesh->indices[flip ? i + 2 : i + 1]);
            out.indices.push_back(base + mesh->indices[flip ? i + 1 : i + 2]);
        }
        // The geometry now lives in the batch, so leaving the source enabled would draw it twice.
        r->setEnabled(false);
        ++merged;
    }
    for (auto& [key, mesh] : groups) {
        // Root's path and the running number keep names apart in the shared library, both between
        // roots and between the groups of one root.
        const std::string name = "batch:" + root->path() + ":" + std::to_string(batches);
        MeshLibrary::add(name, std::make_shared<const Mesh>(std::move(mesh)));
        GameObject* g = root->engine().createObject("Batch" + std::to_string(batches), root);
        auto* r = g->addComponent<MeshRenderer>();
        r->mesh = name;
        r->material = key.material;
        r->castShadows = key.castShadows;
        r->receiveShadows = key.receiveShadows;
        r->layer = key.layer;
        ++batches;
    }
}

void StaticBatching::reflect(TypeBuilder<StaticBatching>& t) {
    t.field("gos", &StaticBatching::gos)
        .field("batches", &StaticBatching::batches)
        .field("merged", &StaticBatching::merged);
}

// ---- camera-facing ----

void BillboardLaub::awake() {
    if (Camera* c = Camera::main()) camera_ = c->gameObject();
}

void BillboardLaub::update() {
    // Covers a main camera that did not exist at awake or has gone since; the search repeats each
    // frame until one is found.
    if (!camera_)
        if (Camera* c = Camera::main()) camera_ = c->gameObject();
    GameObject* cam = camera_.get();
    if (!cam) return;
    GameObject* self = gameObject();
    auto* r = getComponent<MeshRenderer>();
    const Vec3 camPos = cam->position();
    // The sign tells which side of the camera's plane the object is on: with the camera at the
    // origin looking along +z, an object at z = -3 gives -3 and is hidden.
    const bool inFront = glm::dot(self->position() - camPos, cam->forward()) >= 0.0f;
    if (inFront) {
        // Aiming at the camera's x and z but at the object's own height turns it about the
        // vertical only. With the camera straight above or below, the two points coincide and
        // there is no direction to look in, hence the length check.
        const Vec3 at{camPos.x, self->position().y, camPos.z};
        if (glm::length(at - self->position()) > 1e-4f) self->lookAt(at);
    }
    // Written every frame, so a renderer disabled elsewhere comes back while the object is in
    // front.
    if (r) r->setEnabled(inFront);
}

// Copies the camera's orientation instead of aiming at its position, so all such objects stand
// parallel. Angles add per axis: camera (10, 90, 0) with an offset of (0, 180, 0) gives (10, 270,
// 0).
void SimpleFaceCamera::update() {
    if (Camera* c = Camera::main())
        gameObject()->setEulerAngles(c->gameObject()->eulerAngles() + fixedRotation);
}

void SimpleFaceCamera::reflect(TypeBuilder<SimpleFaceCamera>& t) {
    t.field("fixedRotation", &SimpleFaceCamera::fixedRotation);
}

// ---- turning and drifting ----

void SimpleTurn::update() {
    // Scaling by frame time keeps the speed independent of frame rate: a full turn takes 30
    // seconds.
    gameObject()->rotate({0, kDegreesPerSecond * Time::deltaTime(), 0}, true);
}

void RotateObject::update() {
    gameObject()->rotate(axisSpeed * Time::deltaTime(), false);
}

void RotateObject::reflect(TypeBuilder<RotateObject>& t) {
    t.field("axisSpeed", &RotateObject::axisSpeed);
}

void randomRotate::update() {
    // The step is per frame, without frame time: 0.1 makes 6 degrees a second at 60 frames per
    // second and 3 at 30.
    gameObject()->rotate({x, y, z}, false);
}

void randomRotate::reflect(TypeBuilder<randomRotate>& t) {
    t.field("x", &randomRotate::x).field("y", &randomRotate::y).field("z", &randomRotate::z);
}

void rotace_z::awake() {
    const Vec3 e = gameObject()->eulerAngles();
    gameObject()->setEulerAngles({e.x, e.y, 0});
}

void movement::update() {
    const float dt = Time::deltaTime();
    GameObject* g = gameObject();
    g->translate({0, 2.0f * dt, 0}, true);
    // Read after the translate, so the write below adds to that step; an earlier copy would undo
    // it.
    Vec3 p = g->localPosition();
    p.y += 1.0f * dt;
    g->setLocalPosition(p);
}

// ---- scene look ----

void background::update() {
    GameObject* bg = backgroundImage.get();
    if (!bg) return;
    bool open = false;
    // Only the first four entries are looked at, and each by its own active flag, not its
    // parents'. One open entry is enough to show the background.
    for (size_t i = 0; i < 4 && i < UI.size(); ++i)
        if (UI[i] && UI[i]->activeSelf()) open = true;
    if (bg->activeSelf() != open) bg->setActive(open);
}

void background::reflect(TypeBuilder<background>& t) {
    t.field("backgroundImage", &background::backgroundImage).field("UI", &background::UI);
}

void Fog::start() {
    // Applied once, so changing the field later has no effect on the scene.
    RenderSettings::current().fogColor = fogColor;
}

void Fog::reflect(TypeBuilder<Fog>& t) {
    t.field("fogColor", &Fog::fogColor);
}

// ---- health-bar colours ----

Color CanvasSliderColors::blend(const std::vector<Color>& colors, float v) {
    // Stretches 0..1 over the gaps between colours. With red, yellow and green, 0.75 becomes 1.5:
    // index 1, weight 0.5, halfway from yellow to green, (0.5, 1, 0). The list must not be empty,
    // which update() checks before calling.
    v *= static_cast<float>(colors.size()) - 1.0f;
    const int i = static_cast<int>(std::floor(v));
    // Values below 0 take the first colour; 1 and above, or a list of one colour, fall through to
    // the last.
    if (i < 0) return colors.front();
    if (static_cast<size_t>(i) + 1 < colors.size()) {
        const Color& a = colors[static_cast<size_t>(i)];
        const Color& b = colors[static_cast<size_t>(i) + 1];
        const float w = v - static_cast<float>(i);
        return {a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w, a.a + (b.a - a.a) * w};
    }
    return colors.back();
}

void CanvasSliderColors::start() {
    mBar = getComponent<Slider>();
    mSprite = getComponent<Image>();
    update();
}

void CanvasSliderColors::update() {
    Image* target = sprite.get();
    if (!target || colors.empty()) return;
    float v = 0;
    // A slider on the same object wins over an image. Its value is read on a 0..100 scale, so 75
    // becomes 0.75, while fillAmount is used as it is.
    if (Slider* bar = mBar.get())
        v = bar->value / 100.0f;
    else if (Image* own = mSprite.get())
        v = own->fillAmount;
    else
        return;
    const Color c = blend(colors, v);
    // The target keeps its own alpha, so a fade applied elsewhere survives the recolouring.
    target->color = {c.r, c.g, c.b, target->color.a};
}

void CanvasSliderColors::reflect(TypeBuilder<CanvasSliderColors>& t) {
    t.field("sprite", &CanvasSliderColors::sprite)
        .field("colors", &CanvasSliderColors::colors)
        .field("mBar", &CanvasSliderColors::mBar)
        .field("mSprite", &CanvasSliderColors::mSprite);
}

// ---- screenshots ----

void screenshots::update() {
    if (Input::getKey(Key::Space)) log::info("space");
    if (Input::getKeyDown(Key::G)) {
        log::info("aa");
        // Counted before the name is built, so a counter of 0 gives screen1.png first.
        ++counter;
        ScreenCapture::captureScreenshot("screen" + std::to_string(counter) + ".png");
    }
}

void screenshots::reflect(TypeBuilder<screenshots>& t) {
    t.field("counter", &screenshots::counter);
}

// Called from registerWorldTypes(); a component added to this group needs its own line here.
void registerPresentationTypes() {
    registerType<Optimal>("Optimal");
    registerType<HideShowRender>("HideShowRender");
    registerType<KeepComponentActive>("KeepComponentActive");
    registerType<StaticBatching>("StaticBatching");
    registerType<BillboardLaub>("BillboardLaub");
    registerType<SimpleFaceCamera>("SimpleFaceCamera");
    registerType<SimpleTurn>("SimpleTurn");
    registerType<RotateObject>("RotateObject");
    registerType<randomRotate>("randomRotate");
    registerType<rotace_z>("rotace_z");
    registerType<movement>("movement");
    registerType<background>("background");
    registerType<Fog>("Fog");
    registerType<CanvasSliderColors>("CanvasSliderColors");
    registerType<screenshots>("screenshots");
}

}  // namespace hc::game
