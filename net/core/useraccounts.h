// User accounts and the login decision of the servers.
//
// TNetUserManager holds a list of accounts and decides a login from a user name and a
// password: the before event, the account check, the after event. A login succeeds exactly
// when the final access level is 0 or more. Name and password are compared without regard to
// case unless the options ask for exact comparison.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/core/collection.h"
#include "net/core/basecomponent.h"

class TNetUserAccounts;

constexpr uint32_t UserHandleNone = 0xFFFFFFFEu;
constexpr int32_t UserAccessDenied = INT32_MIN;

class TNetUserAccount : public TNetCollectionItem {
public:
  explicit TNetUserAccount(TNetCollection* collection) : TNetCollectionItem(collection) {}

  const std::string& UserName() const { return userName_; }
  void SetUserName(const std::string& v) { userName_ = v; }
  const std::string& Password() const { return password_; }
  virtual void SetPassword(const std::string& v) { password_ = v; }
  const std::string& RealName() const { return realName_; }
  void SetRealName(const std::string& v) { realName_ = v; }
  int Access() const { return access_; }
  void SetAccess(int v) { access_ = v; }
  const std::vector<std::string>& Attributes() const { return attributes_; }
  void SetAttributes(const std::vector<std::string>& v) { attributes_ = v; }

  // Exact comparison when the account list asks for case-sensitive passwords, else
  // ignoring case.
  virtual bool CheckPassword(const std::string& password) const;

private:
  std::string userName_;
  std::string password_;
  std::string realName_;
  int access_ = 0;
  std::vector<std::string> attributes_;
};

class TNetUserAccounts : public TNetCollectionOf<TNetUserAccount> {
public:
  explicit TNetUserAccounts(void* owner = nullptr) : TNetCollectionOf<TNetUserAccount>(owner) {}

  bool CaseSensitiveUsernames() const { return caseSensitiveUsernames_; }
  void SetCaseSensitiveUsernames(bool v) { caseSensitiveUsernames_ = v; }
  bool CaseSensitivePasswords() const { return caseSensitivePasswords_; }
  void SetCaseSensitivePasswords(bool v) { caseSensitivePasswords_ = v; }

  // The first account, in list order, whose user name equals the name; null when none.
  TNetUserAccount* FindAccount(const std::string& userName) const;
  // Replaces the accounts with copies of the other list's accounts.
  void Assign(const TNetUserAccounts& source);

protected:
  std::unique_ptr<TNetCollectionItem> NewItem() override { return std::make_unique<TNetUserAccount>(this); }

private:
  bool caseSensitiveUsernames_ = false;
  bool caseSensitivePasswords_ = false;
};

// Option set of the user manager.
enum TNetCustomUserManagerOption : unsigned {
  umoCaseSensitiveUsername = 1u << 0,
  umoCaseSensitivePassword = 1u << 1,
};
using TNetCustomUserManagerOptions = unsigned;

class TNetCustomUserManager;

using TNetUserManagerAuthenticationEvent =
    std::function<void(TNetCustomUserManager* sender, const std::string& userName, std::string& password,
                       uint32_t& userHandle, int& userAccess)>;
using TNetUserManagerReleaseUserEvent = std::function<void(TNetCustomUserManager* sender, uint32_t& userHandle)>;

class TNetCustomUserManager : public TNetBaseComponent {
public:
  using TNetBaseComponent::TNetBaseComponent;

  TNetUserManagerAuthenticationEvent OnBeforeAuthentication;
  TNetUserManagerAuthenticationEvent OnAfterAuthentication;
  TNetUserManagerReleaseUserEvent OnReleaseUser;

  const std::string& Domain() const { return domain_; }
  virtual void SetDomain(const std::string& v) {
    if (v != domain_) domain_ = v;
  }

  virtual TNetCustomUserManagerOptions Options() const { return 0; }
  virtual void SetOptions(TNetCustomUserManagerOptions) {}

  // The access level of the login (UserAccessDenied or negative: refused) and the user handle.
  int AuthenticateAccess(const std::string& userName, const std::string& password, uint32_t& userHandle);
  // True when the login succeeds; the handle is released at once.
  bool AuthenticateUser(const std::string& userName, const std::string& password);

  // Asked before the server answers a user name: isSafe False refuses the client, a returned
  // text is sent as challenge. The base accepts and sends nothing.
  virtual std::string UserChallenge(bool& isSafe, const std::string& userName);
  virtual void ReleaseUser(uint32_t& userHandle) { DoReleaseUser(userHandle); }
  virtual void UserConnectionEnded(const std::string&) {}
  virtual bool HasChallenge() const { return false; }

protected:
  virtual void DoBeforeAuthentication(const std::string& userName, std::string& password, uint32_t& userHandle,
                                      int& userAccess);
  virtual void CheckAccount(const std::string& userName, std::string& password, uint32_t& userHandle,
                            int& userAccess) = 0;
  virtual void DoAfterAuthentication(const std::string& userName, std::string& password, uint32_t& userHandle,
                                     int& userAccess);
  virtual void DoReleaseUser(uint32_t& userHandle);

private:
  std::string domain_;
};

class TNetUserManager : public TNetCustomUserManager {
public:
  using TNetCustomUserManager::TNetCustomUserManager;

  TNetUserAccounts& Accounts() { return accounts_; }
  const TNetUserAccounts& Accounts() const { return accounts_; }
  void SetAccounts(const TNetUserAccounts& v) { accounts_.Assign(v); }

  TNetCustomUserManagerOptions Options() const override;
  void SetOptions(TNetCustomUserManagerOptions options) override;

protected:
  void CheckAccount(const std::string& userName, std::string& password, uint32_t& userHandle,
                    int& userAccess) override;

private:
  TNetUserAccounts accounts_{this};
};
