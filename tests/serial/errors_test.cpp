/*
 * Checks how serial result codes turn into exceptions and message texts. RaiseFor passes a code to
 * CheckSerResult and flattens whatever is thrown into a Raised record, which a table of expected
 * classes, texts and codes is compared with. Further tests cover the exception groups, the codes
 * that are returned instead of raised, and the message lookup with its fallback to the system's
 * text. A last one covers the cleanup of control characters. The tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

#include "platform/base/component.h"
#include "platform/os/system_errors.h"
#include "serial/errors.h"

namespace {

// What one code led to. The code stays 0 when the exception caught offers no error code, and type
// is "none" when nothing was thrown.
struct Raised {
  std::string type;
  std::string message;
  int code = 0;
};

// The handlers go from special to general: Exception is a base of ESerException, so placed first
// it would catch those too and their error code would be lost.
Raised RaiseFor(int code) {
  Raised r;
  try {
    CheckSerResult(code);
    r.type = "none";
  } catch (const ESerException& e) {
    // Applied to a reference, typeid names the class actually thrown, so EBadId is told apart from
    // ESerException although the handler names only the base.
    r.type = typeid(e).name();
    r.message = e.Message();
    r.code = e.ErrorCode();
  } catch (const EInOutError& e) {
    r.type = typeid(e).name();
    r.message = e.Message();
    r.code = e.ErrorCode();
  } catch (const Exception& e) {
    r.type = typeid(e).name();
    r.message = e.Message();
  }
  return r;
}

}  // namespace

TEST(CheckSerResult, MapsCodesToTheirClassesMessagesAndErrorCodes) {
  struct Case {
    int code;
    const char* type;
    // Null where the wording is not pinned down; such a row still requires some text.
    const char* message;
    // Not always the code passed in: system codes come back positive, as -5 gives 5, and unknown
    // codes give 0.
    int errorCode;
  };
  const Case cases[] = {
      {-2008, typeid(EAlreadyOpen).name(), "ie_Open - device already open", -2008},
      {-2001, typeid(EBadId).name(), "ie_BadId - Specified comport doesn't exist", -2001},
      {-2007, typeid(ECommNotOpen).name(), "ie_NOpen - device not open", -2007},
      {-2011, typeid(ENoPortSelected).name(), "The ComNumber property of the TSerComPort has not been set", -2011},
      {-3006, typeid(EOutputBufferTooSmall).name(), "Output buffer too small for block", -3006},
      {-3007, typeid(EBufferIsEmpty).name(), "Buffer is empty", -3007},
      {-1002, typeid(EBadArgument).name(), "Bad argument passed to function", -1002},
      {-13868, typeid(ETapiNoMem).name(), "No memory", -13868},
      {-13824, typeid(ETapiInvalCallHandle).name(), nullptr, -13824},
      {-7003, typeid(EInternal).name(), nullptr, -7003},
      {-6008, typeid(EProtocol).name(), nullptr, -6008},
      {-13980, typeid(ERasLoadFail).name(), nullptr, -13980},
      // Operating-system codes become I/O errors with the positive code.
      {-5, typeid(EInOutError).name(), "File access denied", 5},
      {-161, typeid(EInOutError).name(), "Device read error", 161},
      {-87, typeid(EInOutError).name(), "The parameter is incorrect.", 87},
      // Anything else.
      {-1, typeid(ESerException).name(), "Apro exception", 0},
      {-200, typeid(ESerException).name(), "Apro exception", 0},
      {-99999, typeid(ESerException).name(), "Apro exception", 0},
  };
  for (const Case& c : cases) {
    const Raised r = RaiseFor(c.code);
    EXPECT_EQ(r.type, c.type) << c.code;
    if (c.message) {
      EXPECT_EQ(r.message, c.message) << c.code;
    }
    EXPECT_FALSE(r.message.empty()) << c.code;
    EXPECT_EQ(r.code, c.errorCode) << c.code;
  }
  // Checked apart from the table, by class alone.
  EXPECT_THROW(CheckSerResult(-8), EOutOfMemory);
}

// EXPECT_THROW also accepts derived classes, which is what proves the grouping: -2008 raises
// EAlreadyOpen, and here it is caught as EOpenComm and as Exception.
TEST(CheckSerResult, ExceptionsBelongToTheirGroups) {
  EXPECT_THROW(CheckSerResult(-2008), EOpenComm);
  EXPECT_THROW(CheckSerResult(-3007), ESerialIO);
  EXPECT_THROW(CheckSerResult(-5002), ETrigger);
  EXPECT_THROW(CheckSerResult(-13868), ETapi);
  EXPECT_THROW(CheckSerResult(-4004), EModem);
  EXPECT_THROW(CheckSerResult(-7014), EINI);
  EXPECT_THROW(CheckSerResult(-8070), EFax);
  EXPECT_THROW(CheckSerResult(-1009), EGeneral);
  EXPECT_THROW(CheckSerResult(-2008), Exception);
}

// Zero and positive results pass straight through. With a component given, a negative code is also
// returned instead of raised, but only between BeginLoading and Loaded.
TEST(CheckSerResult, AnswersSuccessCodesAndAnythingWhileLoading) {
  EXPECT_EQ(CheckSerResult(0), 0);
  EXPECT_EQ(CheckSerResult(5), 5);
  TComponent component;
  EXPECT_THROW(CheckSerResult(&component, -2008), EAlreadyOpen);
  component.BeginLoading();
  EXPECT_EQ(CheckSerResult(&component, -2008), -2008);
  component.Loaded();
  EXPECT_THROW(CheckSerResult(&component, -2008), EAlreadyOpen);
}

TEST(ErrorMessages, LookupComparesAbsoluteValues) {
  EXPECT_EQ(LookupErrorMessage(15601), "DCTS ");
  EXPECT_EQ(LookupErrorMessage(-15601), "DCTS ");
  EXPECT_EQ(LookupErrorMessage(-3007), "Buffer is empty");
  EXPECT_EQ(LookupErrorMessage(3007), "Buffer is empty");
  EXPECT_EQ(LookupErrorMessage(15502), "--------  --------  ------------  --------  ---------");
  EXPECT_EQ(LookupErrorMessage(10035), "Warning : the socket would block on this call");
  // A code without a row gives an empty string, not an exception.
  EXPECT_EQ(LookupErrorMessage(-12345), "");
  // Codes the table lacks fall back to the system's text, or to nothing.
  EXPECT_EQ(ErrorMessageForCode(-87), "The parameter is incorrect.");
  // Neither the table nor the system knows this code, so the result is empty.
  EXPECT_EQ(ErrorMessageForCode(-4242), "");
}

TEST(ErrorMessages, EveryCodeThatRaisesHasAText) {
  // Every code of the exception tree must find its row, wherever it sits in the table.
  int missing = 0;
// SER_EXCEPTION_CODES expands this once per exception code. ADD_FAILURE does not end the test, so
// one run names every code without a text. The macro counts in the local variable missing and
// therefore works only inside this function.
#define SER_CHECK_CODE(Name, Code)                                          \
  if (LookupErrorMessage(Code).empty()) {                                   \
    ++missing;                                                              \
    ADD_FAILURE() << #Name << " " << Code << " has no text";                \
  }
  SER_EXCEPTION_CODES(SER_CHECK_CODE)
#undef SER_CHECK_CODE
  EXPECT_EQ(missing, 0);
}

TEST(ErrorMessages, CleanupTurnsControlsIntoSingleBlanks) {
  // Carriage return and line feed together become one blank, and that blank stays at the end: the
  // text is not trimmed.
  EXPECT_EQ(CleanupMessageText("Access is denied.\r\n"), "Access is denied. ");
  EXPECT_EQ(CleanupMessageText("a\t\tb   c"), "a b c");
  EXPECT_EQ(CleanupMessageText(""), "");
}
