#pragma once
// The autoplay player: plays the current level through the controls a player has (the
// stick's axes, the HUD's jump and action buttons), from the open quests of the cat to the
// end panel. It finds its way on a navigation grid built from the level's colliders, picks
// the nearest open target, recovers when stuck, and writes everything it pressed as replay
// lines. Deterministic: the same level, seed and frame time give the same run.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/nav/nav_grid.hpp"
#include "game/gameplay/quest_tables.hpp"

namespace hc::game {

class kockaskript;

// The player's hands: each change of an axis or a button is applied at once and written
// down as a replay line; frames in between become "frames N".
class BotHands {
  public:
    void axis(const std::string& name, float value);
    void press(GameObject& button);
    void release(GameObject& button);
    void click(GameObject& button);
    void frameDone() { ++pending_; }
    void say(const std::string& comment);
    // The replay so far (ends with the frames run since the last change).
    std::string script() const;

  private:
    void flush();
    std::vector<std::string> lines_;
    long pending_ = 0;
    float horizontal_ = 0, vertical_ = 0;
};

struct AutoplayOptions {
    std::uint64_t seed = 1;
};

class Autoplay {
  public:
    Autoplay(Engine& engine, const AutoplayOptions& options);
    ~Autoplay();
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Looks at the level and works the controls for the coming frame.
    void beforeFrame();
    // The coming frame has run.
    void afterFrame() { hands_.frameDone(); }
    // The player takes over (the attract mode in the window): every control let go, and the
    // bot plays no more.
    void handBack();
    bool handedBack() const { return handedBackAt_ >= 0; }

    bool finished() const;                                // the end panel is up
    bool over() const { return finished() || fellOut_; }  // nothing more will happen
    bool ready() const { return cat_ != nullptr; }
    const BotHands& hands() const { return hands_; }

    Json report(double wallSeconds) const;
    std::string reportText(double wallSeconds) const;

    // What the bot goes for, by quest (also the rows of the report).
    enum class Kind : std::uint8_t {
        Walk,
        Scratch,
        ScratchBeside,
        Open,
        Chase,
        Ambush,
        KnockOff,
        Slide,
        PushInto,
        Carousel,
        Nudge  // push a thing along the floor into a place (a candle into a decoration)
    };

  private:
    struct Task;
    struct Candidate {
        GameObject* object = nullptr;
        Quest quest{};
        Kind kind{};
    };

    bool findCat();
    void buildGrid();
    std::vector<Candidate> candidates() const;
    // The one quest left whose next step finishes the board (and so the level), if any.
    std::optional<Quest> finishingQuest() const;
    bool stillOpen(const Task& t) const;
    struct Left {
        std::string what, path;
        glm::vec3 at;
    };
    // What still pays and is on no quest (the report lists it).
    std::vector<Left> scoreLeft() const;
    // A thing to knock off was moved since its approach was planned (a landing beside it).
    bool knockedAside(const Task& t) const;
    bool onShelf(const GameObject& g) const;
    void chooseTask();
    bool planApproach(Task& t);
    void work(float dt);
    bool goTo(glm::vec3 goal, float dt, float speed);  // true when there
    void steer(glm::vec3 aim, float speed, float dt);
    bool face(glm::vec3 dir, float dt, float tolerance = 6.0f);  // true when facing
    void stop();
    void jump(int holdFrames);
    void act(float dt);
    void finishTask(bool done, const std::string& why);
    void checkStuck(float dt);
    int questCounter(Quest q) const;
    bool questDone(Quest q) const;
    glm::vec3 feet() const;
    float yaw() const;

    Engine& engine_;
    AutoplayOptions options_;
    std::mt19937_64 rng_;
    BotHands hands_;
    kockaskript* cat_ = nullptr;
    Ref<GameObject> catRef_;
    GameObject* jumpButton_ = nullptr;
    SceneKind kind_ = SceneKind::House;
    std::string scene_;
    nav::Grid grid_;
    bool gridBuilt_ = false;
    nav::Follower follow_;
    std::unique_ptr<Task> task_;

    // Jump in progress: frames left to hold the button, then airborne until landed.
    int holdFrames_ = -1;
    bool airborne_ = false;
    float airTime_ = 0;
    glm::vec3 jumpAim_{0.0f};
    bool jumpIsPathStep_ = false;
    std::vector<glm::vec3> missedJumps_;  // where path-step jumps landed short

    // Stuck watch.
    glm::vec3 watchFrom_{0.0f};
    float watchTime_ = 0;
    int stuckCount_ = 0;
    float recoverTime_ = 0;
    float recoverTurn_ = 0;
    bool recoverForward_ = false;
    int lost_ = 0;  // times no target could be reached from where the cat stood

    float clock_ = 0;
    float replanTime_ = 0;
    int round_ = 0;      // passes over the skipped targets
    int endPasses_ = 0;  // passes made with only the finishing step left
    std::vector<std::uintptr_t> skipped_;
    std::vector<std::uintptr_t> used_;  // targets done with for good (twice listed) or tried once
    struct Note {
        float time;
        glm::vec3 at;
        std::string what;
    };
    std::vector<Note> stuck_;
    std::vector<Note> skips_;
    std::vector<std::string> done_;
    struct Source {
        std::string what;  // a quest, or a kind of target that pays
        int count = 0;     // targets done
        int points = 0;    // what the score rose by while the bot went for them
    };
    std::vector<Source> tally_;
    std::vector<Ref<GameObject>> takenOnce_;  // squeaky toys taken (they pay on every entry)
    int lastSkore_ = 0;
    int again_ = 0, againCount_ = 0;  // what they paid after they were taken
    float lookAgain_ = 0;             // waiting for targets to come (on the clock)
    bool waiting_ = false;
    float handedBackAt_ = -1;
    bool noMoreTargets_ = false;
    bool fellOut_ = false;
};

}  // namespace hc::game
