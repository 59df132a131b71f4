// Window ownership of pop-ups: who owns whom, and forms that are freed only after main returned
// (by the exit handlers, after the application and the program's other statics are gone).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <cstdlib>

#include "platform/gui/forms.h"
#include "platform/gui/layered_window.h"
#include "platform/gui/popup_window.h"

namespace {

TForm* leakedOwner = nullptr;
TForm* leakedPopup = nullptr;

// Runs after every static of the program that was made after it was registered has been
// destroyed: the pop-up lets go of its owner as a pop-up form does in its destructor.
void LetGoAtExit() {
  SetWindowOwner(leakedPopup, nullptr);
  const bool released = WindowOwner(leakedPopup) == nullptr && !IsOwnedBy(leakedPopup, leakedOwner);
  std::_Exit(released ? 3 : 4);
}

}  // namespace

TEST(PopupWindow, OwnershipFollowsTheChainOfOwnersButNotTheWindowItself) {
  TForm a(nullptr), b(nullptr), c(nullptr);
  SetWindowOwner(&b, &a);
  SetWindowOwner(&c, &b);
  EXPECT_EQ(WindowOwner(&c), &b);
  EXPECT_TRUE(IsOwnedBy(&c, &a));
  EXPECT_TRUE(IsOwnedBy(&c, &b));
  EXPECT_FALSE(IsOwnedBy(&c, &c));
  EXPECT_FALSE(IsOwnedBy(&a, &c));
  SetWindowOwner(&c, nullptr);
  EXPECT_FALSE(IsOwnedBy(&c, &a));
  SetWindowOwner(&b, nullptr);
}

TEST(PopupWindowDeathTest, APopupFreedByTheExitHandlersLetsGoOfItsOwner) {
  // A fresh process, so that the ownership registry is first used after the handler is registered
  // (and so would be torn down before the handler runs if it were an ordinary static).
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(LetGoAtExit);
        leakedOwner = new TForm(nullptr);
        leakedPopup = new TForm(nullptr);
        MakePopupWindow(leakedPopup, leakedOwner, true);
        // As when main returns: the application object (main's own) ends before the handlers.
        QCoreApplication::instance()->~QCoreApplication();
        std::exit(0);
      },
      ::testing::ExitedWithCode(3), "");
}

// A window that already holds child objects of its own (a form's layout, a timer) still becomes a
// layered pop-up and shows the picture it is given.
TEST(LayeredWindow, AWindowWithChildObjectsBecomesLayeredAndShowsItsPicture) {
  TForm form(nullptr);
  new QObject(form.Widget());
  MakeLayeredPopup(&form);
  EXPECT_TRUE(LayeredState(&form).Layered);
  TBitmap picture;
  picture.SetSize(3, 2);
  ASSERT_TRUE(UpdateLayeredPicture(&form, picture, {10, 20}, 200));
  EXPECT_EQ(LayeredState(&form).Opacity, 200);
  EXPECT_EQ(LayeredPicture(&form).Width(), 3);
}
