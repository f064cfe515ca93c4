/*
 * Registers ten component classes with the engine's reflection, each under a string equal to its
 * class name. A gameplay component added later needs its own line here, and changing a string
 * changes the name by which reflection knows that type.
 */
#include "game/gameplay/register.hpp"

#include "game/gameplay/cameras.hpp"
#include "game/gameplay/cat_feel.hpp"
#include "game/gameplay/control_hints.hpp"
#include "game/gameplay/how_to_play.hpp"
#include "game/gameplay/kockaskript.hpp"
#include "game/gameplay/mouse_flee.hpp"
#include "game/gameplay/star_fx.hpp"
#include "game/gameplay/typhry.hpp"

namespace hc::game {

void registerGameplayTypes() {
    registerType<kockaskript>("kockaskript");
    registerType<Vanoce>("Vanoce");
    registerType<ThirdPersonCamera2>("ThirdPersonCamera2");
    registerType<kamera>("kamera");
    registerType<KockaFeel>("KockaFeel");
    registerType<ControlHints>("ControlHints");
    registerType<HowToPlay>("HowToPlay");
    registerType<MyskaUtek>("MyskaUtek");
    registerType<starFxController>("starFxController");
    registerType<typhry>("typhry");
}

}  // namespace hc::game
