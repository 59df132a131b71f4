// The media tests' clip writer, shared with the application tests.
#include "tests/platform/testclip.cpp"
