/*
 * Checks logins against an in-memory user list. Each test builds its own manager, fills it through
 * AddAccount and then calls AuthenticateUser for a yes or no, or AuthenticateAccess for the access
 * number and a handle. The event handlers are assignable members, so the tests set them between
 * calls to see what a handler can change in the result and what it is told after a failure.
 */
#include <gtest/gtest.h>

#include "net/core/useraccounts.h"

namespace {

// The account is created by the manager's own list, so callers only borrow the pointer. Access 0
// lets a login with the right password succeed; a test passes -1 to get an account that is refused
// even then.
TNetUserAccount* AddAccount(TNetUserManager& m, const std::string& name, const std::string& pass, int access = 0) {
  TNetUserAccount* a = m.Accounts().Add();
  a->SetUserName(name);
  a->SetPassword(pass);
  a->SetAccess(access);
  return a;
}

TEST(UserAccounts, CaseRulesFollowTheOptions) {
  TNetUserManager m(nullptr);
  AddAccount(m, "KELMOR", "Secret");
  struct Case {
    TNetCustomUserManagerOptions options;
    const char* user;
    const char* pass;
    bool ok;
  };
  // The stored pair is KELMOR and Secret. With options 0 neither part looks at case. Each flag
  // tightens its own part only: kelmor with secret fails under either flag, while KELMOR with
  // secret passes under the user name flag.
  const Case cases[] = {
      {0, "kelmor", "secret", true},
      {0, "KELMOR", "SECRET", true},
      {0, "kelmor", "wrong", false},
      {0, "other", "secret", false},
      {umoCaseSensitivePassword, "kelmor", "Secret", true},
      {umoCaseSensitivePassword, "kelmor", "secret", false},
      {umoCaseSensitiveUsername, "kelmor", "secret", false},
      {umoCaseSensitiveUsername, "KELMOR", "secret", true},
  };
  for (const auto& c : cases) {
    m.SetOptions(c.options);
    EXPECT_EQ(m.Options(), c.options);
    EXPECT_EQ(m.AuthenticateUser(c.user, c.pass), c.ok) << c.user << "/" << c.pass << " options " << c.options;
  }
}

TEST(UserAccounts, FirstAccountOfANameDecides) {
  TNetUserManager m(nullptr);
  AddAccount(m, "bob", "one");
  AddAccount(m, "BOB", "two");
  EXPECT_TRUE(m.AuthenticateUser("bob", "one"));
  // The name is settled by the first entry that matches, so the password of a later one is not
  // tried.
  EXPECT_FALSE(m.AuthenticateUser("bob", "two"));

  AddAccount(m, "", "empty");
  EXPECT_TRUE(m.AuthenticateUser("", "empty"));
}

TEST(UserAccounts, HandleAccessAndReleaseEvent) {
  TNetUserManager m(nullptr);
  AddAccount(m, "first", "x");
  TNetUserAccount* blocked = AddAccount(m, "blocked", "pw", -1);
  std::vector<uint32_t> released;
  m.OnReleaseUser = [&](TNetCustomUserManager*, uint32_t& h) { released.push_back(h); };

  uint32_t handle = 0;
  EXPECT_EQ(m.AuthenticateAccess("first", "x", handle), 0);
  EXPECT_EQ(handle, 0u);

  EXPECT_FALSE(m.AuthenticateUser("blocked", "pw"));
  EXPECT_FALSE(m.AuthenticateUser("nobody", "pw"));
  // A failed login reports its handle through OnReleaseUser, even when no account matched. The
  // successful login above released nothing, hence two entries and not three.
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0], static_cast<uint32_t>(blocked->ID()));
  EXPECT_EQ(released[1], UserHandleNone);

  EXPECT_EQ(m.AuthenticateAccess("nobody", "", handle), UserAccessDenied);
  EXPECT_EQ(handle, UserHandleNone);
}

TEST(UserAccounts, BeforeEventCannotGrantAfterEventCan) {
  TNetUserManager m(nullptr);
  AddAccount(m, "user", "pw");
  m.OnBeforeAuthentication = [](TNetCustomUserManager*, const std::string&, std::string& pass, uint32_t&,
                                int& access) {
    // This value does not survive the account check: the stranger is still refused. The replaced
    // password does count, so the known user gets in after typing a wrong one.
    access = 5;
    pass = "pw";  // a changed password is used by the account check
  };
  EXPECT_FALSE(m.AuthenticateUser("stranger", "any"));
  EXPECT_TRUE(m.AuthenticateUser("user", "wrong"));

  // With the first handler removed, only the later one can be the reason that an unknown name is
  // accepted: it runs after the check and its access value is final.
  m.OnBeforeAuthentication = nullptr;
  m.OnAfterAuthentication = [](TNetCustomUserManager*, const std::string&, std::string&, uint32_t&, int& access) {
    access = 0;
  };
  EXPECT_TRUE(m.AuthenticateUser("stranger", "any"));
}

}  // namespace
