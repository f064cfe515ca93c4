#pragma once
// KockaFeel: what the cat's deeds and moves sound and look like, beside the rules. On the
// cat's model next to kockaskript, it watches the cat's state each frame and answers it:
// - the animator's "pohyb" follows the cat's real speed while the stick is pushed, so the cat
//   never runs in place against a wall; a landing squashes the body briefly, thumps and
//   raises dust;
// - footsteps by floor kind (wood, tiles, carpet, grass), a meow on M (or the pad), a purr
//   when the cat rests;
// - a "+N" popup and a sparkle where the score rose, a sound for a quest step, a completed
//   quest and the level end, the banner naming the finished quest, finished board lines ticked
//   and dimmed, and on the end panel what the next star needs;
// - Tab folds the quest board away and back;
// - a timed action (scratch, open) turns the cat to its target and puts its front paws on it
//   (reared up against an armchair, a printer or a cooler, head down on a rug), with the
//   close-up camera moved to the cat's side so the target is in view.
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "game/gameplay/quest_tables.hpp"

namespace hc {
class Label;
}

namespace hc::game {

class kockaskript;

// Which footstep a floor object gives, by its name.
enum class FloorKind { Wood, Tiles, Carpet, Grass };
FloorKind floorKindOf(std::string_view objectName, std::string_view sceneName);
std::string_view footstepClip(FloorKind kind);
// What the end panel says the next star needs ("" at three stars).
std::string nextStarText(int skore, int lang);

class KockaFeel : public Component {
  public:
    Ref<GameObject> popups;    // a stretched UI rect the score popups live in
    Ref<Label> questName;      // on the banner: the quest just finished
    Ref<Label> nextStar;       // on the end panel
    Ref<GameObject> board;     // folded by Tab
    Ref<GameObject> boardTab;  // shown while the board is folded
    float stride = 0.3f;       // metres between footsteps at a walk
    float restBeforePurr = 6;  // seconds standing still
    float squash = 0.18f;      // how much a landing flattens the body
    bool showPopups = true;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void Meow();
    void ToggleBoard();
    static void reflect(TypeBuilder<KockaFeel>& t);

    // Live popups (tests and the dump).
    struct Popup {
        Ref<GameObject> object;
        Vec3 at{0.0f};
        float age = 0;
    };
    const std::vector<Popup>& livePopups() const { return popups_; }
    // Footsteps so far and the clip of the last (tests and the dump).
    int footsteps() const { return footsteps_; }
    std::string_view lastFootstep() const { return lastFootstep_; }

  private:
    kockaskript* cat() const;
    void moveFeel(float dt);
    void deedFeel(float dt);
    void actionFeel(float dt);
    void spawnPopup(int amount, const Vec3& at);
    void updatePopups(float dt);
    void play(std::string_view clip, float volume = 1.0f);

    bool grounded_ = true;
    float airTime_ = 0;
    float fallSpeed_ = 0;
    float squashLeft_ = 0;
    float stepDistance_ = 0;
    bool stepLeft_ = false;
    int footsteps_ = 0;
    std::string_view lastFootstep_;
    float still_ = 0;
    bool purring_ = false;
    int lastScore_ = 0;
    bool scoreSeen_ = false;
    std::vector<int> counters_;
    std::vector<bool> done_;
    bool endSeen_ = false;
    std::vector<Popup> popups_;
    Ref<GameObject> body_;
    Vec3 bodyScale_{1.0f};
    // The timed action under way.
    bool acting_ = false;
    float actionTime_ = 0;
    float fromYaw_ = 0, toYaw_ = 0;
    Vec3 startPosition_{0.0f};
    float rear_ = 0;  // degrees the front rises (below 0: the head goes down)
    Quat bodyRotation_{1, 0, 0, 0};
    Vec3 closeUpPosition_{0.0f};
    Quat closeUpRotation_{1, 0, 0, 0};

  public:
    // Tests: whether a timed action's pose is on, and how far the front is raised.
    bool acting() const { return acting_; }
    float rear() const { return rear_; }
};

}  // namespace hc::game
