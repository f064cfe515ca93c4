#include "game/gameplay/register.hpp"

#include "game/gameplay/cameras.hpp"
#include "game/gameplay/kockaskript.hpp"

namespace hc::game {

void registerGameplayTypes() {
    registerType<kockaskript>("kockaskript");
    registerType<Vanoce>("Vanoce");
    registerType<ThirdPersonCamera2>("ThirdPersonCamera2");
    registerType<kamera>("kamera");
}

}  // namespace hc::game
