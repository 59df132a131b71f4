/*
 * Loads a shared library by soname, looks up entry points and frees it; failures must come back as
 * null, and freeing a null handle must do nothing.
 */
#include "platform/os/dynlib.h"

#include <gtest/gtest.h>

TEST(Dynlib, LoadsALibraryBySonameAndFindsItsEntryPoints) {
  TDllHandle jpeg = LoadDll("libjpeg.so.62");
  ASSERT_NE(jpeg, nullptr);
  EXPECT_NE(GetDllProc(jpeg, "jpeg_std_error"), nullptr);
  EXPECT_EQ(GetDllProc(jpeg, "no_such_entry_point"), nullptr);
  FreeDll(jpeg);
}

TEST(Dynlib, AMissingLibraryGivesNullAndNothingThrows) {
  EXPECT_EQ(LoadDll("libquorvel-missing.so.9"), nullptr);
  EXPECT_EQ(LoadDll(""), nullptr);
  EXPECT_EQ(GetDllProc(nullptr, "jpeg_std_error"), nullptr);
  FreeDll(nullptr);
}
