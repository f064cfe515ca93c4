/*
 * Registers an element with the host on every enable, then applies the reply: "-1" hides the
 * object, and other replies go to the derived class.
 */
#include "game/publisher/host_element.hpp"

#include "engine/core/log.hpp"
#include "engine/host/host.hpp"

namespace hc::game {

void HostElement::onEnable() {
    ShowAD(std::string(registrationMethod()), gameObject()->name(), std::string(callbackMethod()), TestValue);
    // FirstEnable stays set when the object is switched off, so a later enable registers again
    // without adding a second click action.
    if (!FirstEnable) {
        FirstEnable = true;
        bindClick();
    }
    afterRegistration();
}

void HostElement::hostAnswer(std::string answer) {
    if (answer == "-1") {
        log::info("隐藏{}", gameObject()->name());
        gameObject()->setActive(false);
        return;
    }
    answered(answer);
}

void HostElement::ShowAD(const std::string& name) {
    HostBridge::call(name);
}

void HostElement::ShowAD(const std::string& name, const std::string& objectName, const std::string& method,
                         const std::string& value) {
    HostBridge::call(name, objectName, method, value);
}

void HostElement::reflect(TypeBuilder<HostElement>& t) {
    t.field("TestValue", &HostElement::TestValue);
}

}  // namespace hc::game
