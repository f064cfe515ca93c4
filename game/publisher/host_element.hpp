#pragma once
// Base of the scene elements the host configures (policy and more-games buttons, mailbox and
// game-name labels, account deletion). Every enable registers with the host: the registration
// method is called with the element's object name, its callback name and TestValue. The host
// answers through the callback; "-1" hides the element.
//
// A derived element names its two host methods, registers with this type as its base and
// binds its callback name to hostAnswer:
//
//   class PolicyManager : public HostElement {
//       std::string_view registrationMethod() const override { return "SetPolicy"; }
//       std::string_view callbackMethod() const override { return "setPolicy"; }
//       void bindClick() override;  // add the click action to the own button
//     public:
//       static void reflect(TypeBuilder<PolicyManager>& t) { t.op("setPolicy", &HostElement::hostAnswer); }
//   };
//   registerType<PolicyManager, HostElement>("PolicyManager");  // after registerPublisherTypes()
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"

namespace hc::game {

class HostElement : public Component {
  public:
    std::string TestValue = "-1";  // third argument of the registration
    bool FirstEnable = false;      // the one-time set-up (click binding) has run

    void onEnable() override;
    // The host's answer: "-1" logs "隐藏" + the object name and deactivates the object;
    // anything else goes to answered().
    void hostAnswer(std::string answer);

    // A host call with no arguments (the click actions); every failure is swallowed.
    static void ShowAD(const std::string& name);
    // A three-string host call; every failure is swallowed.
    static void ShowAD(const std::string& name, const std::string& objectName, const std::string& method,
                       const std::string& value);

    static void reflect(TypeBuilder<HostElement>& t);

  protected:
    // The registration host method ("SetPolicy") and the callback it names ("setPolicy").
    virtual std::string_view registrationMethod() const = 0;
    virtual std::string_view callbackMethod() const = 0;
    // Runs on the first enable only, after the registration.
    virtual void bindClick() {}
    // Runs on every enable, after the registration and the first-enable set-up.
    virtual void afterRegistration() {}
    // An answer other than "-1".
    virtual void answered(const std::string& /*answer*/) {}
};

}  // namespace hc::game
