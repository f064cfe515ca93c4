#pragma once
// The scene elements the host configures: the privacy-policy and more-games buttons, the
// support mailbox and game-name labels, and the account-deletion button. Each registers with
// the host whenever it is enabled and hides itself on the answer "-1".
#include <string>
#include <string_view>

#include "engine/ui/widgets.hpp"
#include "game/publisher/host_element.hpp"

namespace hc::game {

// A button whose click makes one host call; the click is bound to the own button on the first
// enable only.
class HostButton : public HostElement {
  public:
    void OnClick();
    static void reflect(TypeBuilder<HostButton>& t);

  protected:
    virtual void clicked() = 0;
    void bindClick() override;
};

class PolicyManager : public HostButton {
  public:
    static void reflect(TypeBuilder<PolicyManager>& t);

  protected:
    std::string_view registrationMethod() const override { return "SetPolicy"; }
    std::string_view callbackMethod() const override { return "setPolicy"; }
    void clicked() override;
};

class MoreGameManager : public HostButton {
  public:
    static void reflect(TypeBuilder<MoreGameManager>& t);

  protected:
    std::string_view registrationMethod() const override { return "SetMoreGame"; }
    std::string_view callbackMethod() const override { return "setMoreGame"; }
    void clicked() override;
};

class ZhuXiaoButton : public HostButton {
  public:
    static void reflect(TypeBuilder<ZhuXiaoButton>& t);

  protected:
    std::string_view registrationMethod() const override { return "SetZhuXiao"; }
    std::string_view callbackMethod() const override { return "setZhuXiao"; }
    void clicked() override;
};

// The support mailbox: the host supplies the part before the domain.
class EmailManager : public HostElement {
  public:
    Ref<Label> EmailNum;  // empty in the scene: the first label on the object or below it
    static constexpr std::string_view kPrefix = "客服邮箱：";

    void awake() override;
    // The mailbox domain ("@example.org"), a build setting.
    static void setMailDomain(std::string domain);
    static const std::string& mailDomain();
    static void reflect(TypeBuilder<EmailManager>& t);

  protected:
    std::string_view registrationMethod() const override { return "SetEmail"; }
    std::string_view callbackMethod() const override { return "setEmail"; }
    void afterRegistration() override;
    void answered(const std::string& answer) override;
};

class GameName : public HostElement {
  public:
    Ref<Label> EmailNum;  // empty in the scene: the object's own label

    void awake() override;
    static void reflect(TypeBuilder<GameName>& t);

  protected:
    std::string_view registrationMethod() const override { return "SetGameName"; }
    std::string_view callbackMethod() const override { return "setEmail"; }
    void answered(const std::string& answer) override;
};

void registerHostElementTypes();

}  // namespace hc::game
