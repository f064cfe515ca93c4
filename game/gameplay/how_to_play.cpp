/*
 * Drives the tutorial as a counter raised one step at a time: update polls the cat through
 * stepDone, and once the current step is met it raises step, shows the tick and has show rewrite
 * the card. The Step values double as row indices of the text table, so the two must keep the same
 * order. start records where the cat stands, and the walking step is measured from there. After
 * the last counted step update only runs down timers, and the second of them loads the menu scene.
 */
#include "game/gameplay/how_to_play.hpp"

#include <array>
#include <iterator>
#include <string>

#include "engine/services/prefs.hpp"
#include "game/foundation/profile_keys.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/level_tables.hpp"

namespace hc::game {

namespace {

using S = HowToPlay::Step;

// Per step: Chinese, Russian, Portuguese, Spanish, Turkish, Polish, Italian, German, Indonesian,
// French, English (the HUD's language order).
constexpr std::array<std::array<std::string_view, 11>, 5> kTexts = {{
    {"用摇杆或方向键走一走", "Походи: джойстик или стрелки", "Ande com o direcional ou as setas",
     "Camina con el joystick o las flechas", "Joystick ya da ok tuşlarıyla yürü",
     "Pochodź: gałka lub strzałki", "Cammina con la levetta o le frecce",
     "Lauf mit dem Stick oder den Pfeiltasten", "Jalan dengan joystick atau panah",
     "Marche avec le joystick ou les flèches", "Walk with the stick or the arrow keys"},
    {"按空格或跳跃键跳起来", "Прыгни: пробел или кнопка прыжка", "Pule com a barra de espaço ou o botão",
     "Salta con la barra espaciadora o el botón", "Boşluk tuşu ya da düğmeyle zıpla",
     "Skocz: spacja lub przycisk", "Salta con la barra spaziatrice o il tasto",
     "Spring mit der Leertaste oder dem Knopf", "Lompat dengan spasi atau tombol lompat",
     "Saute avec la barre d'espace ou le bouton", "Jump with Space or the jump button"},
    {"走到地毯上，按爪子键挠一挠", "Встань на коврик и поцарапай его лапкой",
     "Suba no tapete e arranhe com a patinha", "Súbete a la alfombra y arañála con la pata",
     "Halıya çık ve pati düğmesiyle tırmala", "Wejdź na dywan i podrap go łapką",
     "Sali sul tappeto e graffialo con la zampa", "Lauf auf den Teppich und kratz mit der Pfote",
     "Naik ke karpet dan cakar dengan tombol kaki", "Monte sur le tapis et griffe-le avec la patte",
     "Step on the rug and scratch it with the paw button"},
    {"跳上桌子，把花瓶推下去！", "Запрыгни на стол и столкни вазу!", "Pule na mesa e derrube o vaso!",
     "¡Salta a la mesa y tira el jarrón!", "Masaya zıpla ve vazoyu düşür!", "Wskocz na stół i zrzuć wazon!",
     "Salta sul tavolo e butta giù il vaso!", "Spring auf den Tisch und schubs die Vase runter!",
     "Lompat ke meja dan jatuhkan vasnya!", "Saute sur la table et fais tomber le vase !",
     "Jump on the table and push the vase off!"},
    {"太棒了！你已经是一只真正的家猫了", "Отлично! Теперь ты настоящий домашний кот",
     "Muito bem! Agora você é um gato de verdade", "¡Genial! Ya eres un gato de verdad",
     "Harika! Artık gerçek bir ev kedisisin", "Brawo! Jesteś prawdziwym kotem domowym",
     "Bravissimo! Ora sei un vero gatto di casa", "Super! Jetzt bist du eine echte Hauskatze",
     "Hebat! Kamu sudah jadi kucing rumahan sejati", "Bravo ! Te voilà un vrai chat de maison",
     "Well done! You are a real house cat now"},
}};

// Done follows four steps, so this is 4. The text table has one row more, because show also asks
// for the row of Done.
constexpr int kSteps = static_cast<int>(S::Done);  // the steps that are counted

}  // namespace

std::string_view HowToPlay::textOf(Step s, int language) {
    const auto& row = kTexts[static_cast<size_t>(s)];
    // A language outside the columns falls back to the last one, English: both -1 and 11 become
    // 10.
    if (language < 0 || language >= static_cast<int>(row.size())) language = static_cast<int>(row.size()) - 1;
    return row[static_cast<size_t>(language)];
}

// The lookup is repeated on each call while the reference is empty, so a cat that appears after
// start is still found. The result can be null.
kockaskript* HowToPlay::cat() {
    if (!cat_)
        if (GameObject* p = gameObject()->engine().findWithTag("Player"))
            cat_ = p->getComponent<kockaskript>();
    return cat_.get();
}

void HowToPlay::start() {
    step = 0;
    // The position comes from the controller's object when there is one. stepDone makes the same
    // choice, so the distance compares one object with itself.
    if (kockaskript* k = cat())
        if (GameObject* root = k->controller ? k->controller->gameObject() : k->gameObject())
            startPosition_ = root->position();
    show();
}

bool HowToPlay::stepDone(Step s, kockaskript& k) const {
    switch (s) {
        case S::Walk: {
            GameObject* root = k.controller ? k.controller->gameObject() : k.gameObject();
            Vec3 d = root->position() - startPosition_;
            // Height is dropped so that a jump or a fall does not count as walking. With the
            // default distance, a move of (0.9, 2, 1.2) becomes (0.9, 0, 1.2), whose length of 1.5
            // is just enough.
            d.y = 0;
            return glm::length(d) >= walkDistance;
        }
        case S::Jump:
            return k.skokk;
        case S::Scratch:
            // This count and the vase count are not cleared when their step begins, so a rug or
            // vase dealt with early passes its step at the first check.
            return k.koberce > 0;
        case S::Vase:
            return k.vases > 0;
        case S::Done:
            return false;
    }
    return false;
}

void HowToPlay::update() {
    const float dt = gameObject()->engine().time().deltaTime;
    // Runs ahead of the Done branch, which returns early; otherwise the tick of the last step
    // would stay on the screen.
    if (tickTime_ > 0) {
        tickTime_ -= dt;
        if (tickTime_ <= 0)
            if (GameObject* t = tick.get()) t->setActive(false);
    }
    if (step >= kSteps) {
        doneTime_ += dt;
        if (doneTime_ >= backToMenuAfter) {
            // A float this large does not change when a frame's time is added, so the limit is not
            // reached again and the scene is requested once.
            doneTime_ = -1e9f;  // once
            gameObject()->engine().loadScene(kMenuScene);
        }
        return;
    }
    kockaskript* k = cat();
    // At most one step is passed per frame, and without a cat the card waits.
    if (!k || !stepDone(static_cast<Step>(step), *k)) return;
    ++step;
    if (GameObject* t = tick.get()) {
        t->setActive(true);
        tickTime_ = 1.0f;
    }
    show();
}

void HowToPlay::show() {
    // The language is read anew at each step, so a changed setting shows from the next card on.
    const int language = static_cast<int>(Prefs::getInt(keys::kLanguage));
    if (Label* l = text.get()) l->text = std::string(textOf(static_cast<Step>(step), language));
    if (Label* p = progress.get())
        p->text = step < kSteps ? std::to_string(step + 1) + " / " + std::to_string(kSteps) : "";
}

void HowToPlay::reflect(TypeBuilder<HowToPlay>& t) {
    t.field("text", &HowToPlay::text)
        .field("progress", &HowToPlay::progress)
        .field("tick", &HowToPlay::tick)
        .field("walkDistance", &HowToPlay::walkDistance)
        .field("backToMenuAfter", &HowToPlay::backToMenuAfter)
        .field("step", &HowToPlay::step);
}

}  // namespace hc::game
