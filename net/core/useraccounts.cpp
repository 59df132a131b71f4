/*
 * Looks up accounts, checks passwords and runs the fixed sequence that turns a login into an
 * access level and a user handle. AuthenticateAccess starts from refusal and hands one working
 * password, handle and access level by reference through the before step, CheckAccount and the
 * after step, so each step sees what the last one left. TNetUserManager fills in CheckAccount from
 * its account list, whose two case flags are also the storage behind its options.
 */
#include "net/core/useraccounts.h"

#include "net/core/textutil.h"


// The case rule belongs to the list, not the account. When the owning collection is not a
// TNetUserAccounts the cast gives null and case is ignored.
bool TNetUserAccount::CheckPassword(const std::string& password) const {
  const auto* accounts = dynamic_cast<const TNetUserAccounts*>(Collection());
  if (accounts != nullptr && accounts->CaseSensitivePasswords()) return password == password_;
  return netcore::SameTextIgnoringCase(password, password_);
}

// While case is ignored, "Bob" and "BOB" are the same name, so the earlier entry hides the later
// one.
TNetUserAccount* TNetUserAccounts::FindAccount(const std::string& userName) const {
  for (int i = 0; i < Count(); ++i) {
    TNetUserAccount* account = Items(i);
    const bool same = caseSensitiveUsernames_ ? account->UserName() == userName
                                              : netcore::SameTextIgnoringCase(account->UserName(), userName);
    if (same) return account;
  }
  return nullptr;
}

void TNetUserAccounts::Assign(const TNetUserAccounts& source) {
  // Clear() would otherwise empty the source before anything was copied.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) {
    const TNetUserAccount* from = source.Items(i);
    // Only the account fields are copied; this list keeps its own case flags.
    TNetUserAccount* to = Add();
    to->SetUserName(from->UserName());
    to->SetPassword(from->Password());
    to->SetRealName(from->RealName());
    to->SetAccess(from->Access());
    to->SetAttributes(from->Attributes());
  }
}

// ---------------------------------------------------------------------------------------------

int TNetCustomUserManager::AuthenticateAccess(const std::string& userName, const std::string& password,
                                             uint32_t& userHandle) {
  // The steps may rewrite the password, so they work on a copy and the caller's text stays
  // unchanged.
  std::string pass = password;
  userHandle = UserHandleNone;
  int access = UserAccessDenied;
  DoBeforeAuthentication(userName, pass, userHandle, access);
  CheckAccount(userName, pass, userHandle, access);
  DoAfterAuthentication(userName, pass, userHandle, access);
  return access;
}

bool TNetCustomUserManager::AuthenticateUser(const std::string& userName, const std::string& password) {
  uint32_t handle = UserHandleNone;
  const int access = AuthenticateAccess(userName, password, handle);
  // This also runs after a refused login, so an OnReleaseUser handler has to expect
  // UserHandleNone.
  ReleaseUser(handle);
  return access >= 0;
}

std::string TNetCustomUserManager::UserChallenge(bool& isSafe, const std::string&) {
  isSafe = true;
  return {};
}

void TNetCustomUserManager::DoBeforeAuthentication(const std::string& userName, std::string& password,
                                                   uint32_t& userHandle, int& userAccess) {
  if (OnBeforeAuthentication) OnBeforeAuthentication(this, userName, password, userHandle, userAccess);
}

void TNetCustomUserManager::DoAfterAuthentication(const std::string& userName, std::string& password,
                                                  uint32_t& userHandle, int& userAccess) {
  if (OnAfterAuthentication) OnAfterAuthentication(this, userName, password, userHandle, userAccess);
}

void TNetCustomUserManager::DoReleaseUser(uint32_t& userHandle) {
  if (OnReleaseUser) OnReleaseUser(this, userHandle);
}

// ---------------------------------------------------------------------------------------------

TNetCustomUserManagerOptions TNetUserManager::Options() const {
  TNetCustomUserManagerOptions o = 0;
  if (accounts_.CaseSensitiveUsernames()) o |= umoCaseSensitiveUsername;
  if (accounts_.CaseSensitivePasswords()) o |= umoCaseSensitivePassword;
  return o;
}

void TNetUserManager::SetOptions(TNetCustomUserManagerOptions options) {
  // An absent bit switches its flag off, so options of 0 make both comparisons ignore case.
  accounts_.SetCaseSensitiveUsernames((options & umoCaseSensitiveUsername) != 0);
  accounts_.SetCaseSensitivePasswords((options & umoCaseSensitivePassword) != 0);
}

void TNetUserManager::CheckAccount(const std::string& userName, std::string& password, uint32_t& userHandle,
                                   int& userAccess) {
  // Discards any handle or access level set by the before event; of its changes only the password
  // counts here. An unknown name and a wrong password both end with these values.
  userHandle = UserHandleNone;
  userAccess = UserAccessDenied;
  const TNetUserAccount* account = accounts_.FindAccount(userName);
  if (account != nullptr && account->CheckPassword(password)) {
    userHandle = static_cast<uint32_t>(account->ID());
    userAccess = account->Access();
  }
}
