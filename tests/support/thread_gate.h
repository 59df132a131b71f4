// A test thread whose body waits for Terminate instead of polling Terminated() in a sleep loop:
// Base is the thread class (TThread or one derived from it).
#pragma once

#include "tests/support/pump.h"

template <class Base>
class WakesOnTerminate : public Base {
public:
  using Base::Base;
  // Blocks the body until Terminate was called, or Ms passed (negative: no limit); answers
  // whether Terminate was called.
  bool WaitTerminated(int Ms = -1) {
    if (Ms < 0) {
      terminateAsked_.Wait();
      return true;
    }
    return terminateAsked_.WaitFor(Ms);
  }

protected:
  void TerminatedSet() override {
    Base::TerminatedSet();
    terminateAsked_.Open();
  }

private:
  Gate terminateAsked_;
};
