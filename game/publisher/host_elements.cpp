/*
 * Turns a click on a host-configured button into one action, and writes the host's answers into
 * labels. A click travels from the button's onClick list by name to OnClick and on to the derived
 * clicked(). Answers arrive through the callback op each type binds to hostAnswer, which passes
 * them to answered() unless they are "-1".
 */
#include "game/publisher/host_elements.hpp"

#include "engine/core/log.hpp"
#include "game/publisher/adss.hpp"

namespace hc::game {

namespace {
std::string g_mailDomain;
}

void HostButton::bindClick() {
    // The action is added by object, op and type name, so "OnClick" has to match the op registered
    // in reflect.
    if (Button* b = getComponent<Button>())
        b->onClick.add(gameObject(), "OnClick", std::string(typeName()));
    else
        log::warn("{}: no button to take the click", gameObject()->path());
}

void HostButton::OnClick() {
    clicked();
}

void HostButton::reflect(TypeBuilder<HostButton>& t) {
    t.op("OnClick", &HostButton::OnClick);
}

void PolicyManager::clicked() {
    ShowAD("Policy");
}
void PolicyManager::reflect(TypeBuilder<PolicyManager>& t) {
    t.op("setPolicy", &HostElement::hostAnswer);
}

void MoreGameManager::clicked() {
    ShowAD("MoreGame");
}
void MoreGameManager::reflect(TypeBuilder<MoreGameManager>& t) {
    t.op("setMoreGame", &HostElement::hostAnswer);
}

void ZhuXiaoButton::clicked() {
    if (ADSS* bridge = ADSS::Ins()) bridge->CleanPackageData();
}
void ZhuXiaoButton::reflect(TypeBuilder<ZhuXiaoButton>& t) {
    t.op("setZhuXiao", &HostElement::hostAnswer);
}

void EmailManager::awake() {
    // A label assigned in the scene wins; the search runs only when the reference is empty.
    if (!EmailNum.get()) EmailNum = gameObject()->getComponentInChildren<Label>(true);
}

void EmailManager::afterRegistration() {
    // The label is text, not a link: its button (if the scene gave it one) stays off.
    if (Button* b = getComponent<Button>()) b->setEnabled(false);
}

void EmailManager::answered(const std::string& answer) {
    if (Label* l = EmailNum.get()) l->text = std::string(kPrefix) + answer + g_mailDomain;
}

void EmailManager::setMailDomain(std::string domain) {
    // Only answers that come later use the new domain; text already written to a label is left as
    // it is.
    g_mailDomain = std::move(domain);
}
const std::string& EmailManager::mailDomain() {
    return g_mailDomain;
}

void EmailManager::reflect(TypeBuilder<EmailManager>& t) {
    t.field("EmailNum", &EmailManager::EmailNum).op("setEmail", &HostElement::hostAnswer);
}

void GameName::awake() {
    if (!EmailNum.get()) EmailNum = getComponent<Label>();
}

void GameName::answered(const std::string& answer) {
    if (Label* l = EmailNum.get()) l->text = answer;
}

void GameName::reflect(TypeBuilder<GameName>& t) {
    // The op name has to equal callbackMethod(), which is "setEmail" for this type too.
    t.field("EmailNum", &GameName::EmailNum).op("setEmail", &HostElement::hostAnswer);
}

void registerHostElementTypes() {
    registerType<HostButton, HostElement>("HostButton");
    registerType<PolicyManager, HostButton>("PolicyManager");
    registerType<MoreGameManager, HostButton>("MoreGameManager");
    registerType<ZhuXiaoButton, HostButton>("ZhuXiaoButton");
    registerType<EmailManager, HostElement>("EmailManager");
    registerType<GameName, HostElement>("GameName");
}

}  // namespace hc::game
