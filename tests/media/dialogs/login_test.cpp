// The camera login dialog: its texts in the chosen language and the password's show/hide button.
#include "media/dialogs/vs_login.h"

#include <gtest/gtest.h>

#include "platform/gui/buttons.h"
#include "platform/gui/input.h"
#include "platform/gui/stdctrls.h"

TEST(VsLogin, PasswordStartsHiddenAndTheButtonTogglesIt) {
  TfrmVsLogin form(nullptr);
  form.Localize(vsmlGerman);
  EXPECT_EQ(form.Caption(), "Einloggen");
  // The ampersand marks the access key and has to survive translation.
  EXPECT_EQ(form.lblUsername->Caption(), "&Benutzername:");
  EXPECT_EQ(form.btnCancel->Caption(), "Abbrechen");
  EXPECT_EQ(form.ClientWidth(), 376);
  form.Show();
  // Down stands for hidden: the edit masks its text with '*'. Releasing the button sets the
  // password character to '\0', which shows the text, and a second click restores the mask.
  EXPECT_TRUE(form.btnHidePassword->Down());
  EXPECT_EQ(form.txtPassword->PasswordChar(), '*');
  SendClick(form.btnHidePassword);
  EXPECT_FALSE(form.btnHidePassword->Down());
  EXPECT_EQ(form.txtPassword->PasswordChar(), '\0');
  SendClick(form.btnHidePassword);
  EXPECT_EQ(form.txtPassword->PasswordChar(), '*');
}
