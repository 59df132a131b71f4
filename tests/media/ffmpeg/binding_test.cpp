/*
 * Checks how the FFmpeg libraries are found by name, loaded and resolved into a table of entry
 * points, and which API level results. Some tests use the installed libraries directly; the
 * fixture tests build a folder of symbolic links whose names they choose and point the binding at
 * it. The binding's state is shared by the whole process and a load result is remembered, so the
 * fixture loads afresh after each of its tests.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "media/ffmpeg/vs_ffmpeg_binding.h"

namespace fs = std::filesystem;

namespace {

// The file behind an installed library's soname.
std::string InstalledPath(const std::string& Soname) {
  // Opening the library lets the loader do the search; its link map then holds the resolved path.
  // The path is copied before dlclose, which may free the map. A library that is not installed
  // gives an empty string.
  void* h = dlopen(Soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h == nullptr) return {};
  link_map* map = nullptr;
  std::string path;
  if (dlinfo(h, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr) path = map->l_name;
  dlclose(h);
  return path;
}

// For example, "libavutil" and 58 give "libavutil.so.58".
std::string Soname(const char* Lib, int Major) { return std::string(Lib) + ".so." + std::to_string(Major); }

// A folder of links to the installed libraries under names of the test's choosing; the binding
// is reloaded from the normal search when the test ends. Each test gets a folder of a name never
// used before in the process: the dynamic loader remembers every path a library was opened by
// for as long as the library stays loaded (the normal search keeps it loaded), so a path of an
// earlier run would still open after its link is gone.
class LibraryFolder : public ::testing::Test {
protected:
  void SetUp() override {
    static int uses = 0;
    dir = fs::temp_directory_path() / ("ffbind-" + std::to_string(getpid()) + "-" + std::to_string(++uses) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a dead process with the same process id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    LoadFFmpeg("");
    fs::remove_all(dir);
  }
  // If the target is not installed its path is empty, and create_symlink throws, which fails the
  // test.
  void Link(const std::string& Name, const std::string& Target) { fs::create_symlink(InstalledPath(Target), dir / Name); }
  // Just the avformat link can take an unusual name. Swresample is never linked, so these folders
  // also show that it is optional, while leaving out swscale makes the load fail.
  void LinkAll(const std::string& AvformatName, bool WithSwscale = true) {
    Link(AvformatName, Soname("libavformat", LIBAVFORMAT_VERSION_MAJOR));
    Link(Soname("libavcodec", LIBAVCODEC_VERSION_MAJOR), Soname("libavcodec", LIBAVCODEC_VERSION_MAJOR));
    Link(Soname("libavutil", LIBAVUTIL_VERSION_MAJOR), Soname("libavutil", LIBAVUTIL_VERSION_MAJOR));
    if (WithSwscale) Link(Soname("libswscale", LIBSWSCALE_VERSION_MAJOR), Soname("libswscale", LIBSWSCALE_VERSION_MAJOR));
  }
  fs::path dir;
};

}  // namespace

TEST(FFmpegBinding, TheInstalledLibrariesLoadOnceAtTheHeadersLevel) {
  ASSERT_TRUE(FFmpegAvailable());
  EXPECT_TRUE(FFmpegLoadTried());
  EXPECT_EQ(FFmpegApiLevel(), 4);
  EXPECT_EQ(FFmpegAvformatMajor(), LIBAVFORMAT_VERSION_MAJOR);
  EXPECT_EQ(FFmpegLibName(vsflAvformat), Soname("libavformat", LIBAVFORMAT_VERSION_MAJOR));
  EXPECT_EQ(FFmpegLibName(vsflSwscale), Soname("libswscale", LIBSWSCALE_VERSION_MAJOR));
  EXPECT_EQ(FFmpegLibName(vsflSwresample), Soname("libswresample", LIBSWRESAMPLE_VERSION_MAJOR));
  const TFFmpegProcs& ff = FFmpegProcs();
  EXPECT_NE(ff.avcodec_send_packet, nullptr);
  EXPECT_NE(ff.swr_convert, nullptr);
  // Entries the driven generation no longer has are not demanded.
  EXPECT_EQ(ff.av_register_all, nullptr);
  EXPECT_EQ(ff.avcodec_decode_video2, nullptr);
  // The allocator slot must hold av_frame_alloc on this generation; the casts allow the two
  // pointers to be compared whatever their declared types.
  EXPECT_EQ(reinterpret_cast<void*>(ff.frame_allocator), reinterpret_cast<void*>(ff.av_frame_alloc));
  EXPECT_EQ(FFmpegErrorText(AVERROR_EOF), "End of file");
  EXPECT_TRUE(FFmpegAvailable());
}

TEST(FFmpegBinding, ApiLevelOfTheOlderGenerations) {
  struct Case {
    bool allocFrame, findStreamInfo;
    int avformat, level;
  };
  // When the old frame allocator exists, the stream info entry separates level 1 from level 0.
  // Without it the avformat major decides: 57 gives 2, while 58 and 59 give 3, with or without the
  // stream info entry.
  for (const Case& c : {Case{false, true, 57, 2}, Case{false, true, 58, 3}, Case{false, false, 58, 3},
                        Case{true, true, 57, 1}, Case{true, false, 52, 0}, Case{false, true, 59, 3}})
    EXPECT_EQ(FFmpegApiLevelOf(c.allocFrame, c.findStreamInfo, c.avformat), c.level)
        << c.allocFrame << c.findStreamInfo << c.avformat;
}

TEST(FFmpegBinding, AMissingRequiredEntryStopsTheLoadAndOptionalOnesDoNot) {
  // This also makes sure the libraries are loaded, which the lookup below relies on.
  ASSERT_TRUE(FFmpegAvailable());
  struct Case {
    const char* hidden;
    bool withSwr, loads;
  };
  const Case cases[] = {
      {"", true, true},
      {"av_packet_rescale_ts", true, false},
      {"avcodec_send_packet", true, false},
      {"av_image_fill_arrays", true, false},
      {"avformat_network_init", true, true},
      {"swr_get_out_samples", true, true},
      {"swr_convert", true, false},
      {"swr_convert", false, true},  // the group is skipped without its library
  };
  // Builds a resolver that answers for the real libraries but denies one entry, as if the library
  // did not export it.
  auto lookup = [](const char* Hidden) {
    return [Hidden](TVsFFmpegLib Lib, const char* Name) -> void* {
      if (std::string(Name) == Hidden) return nullptr;
      // Both arrays are indexed by the TVsFFmpegLib value, so their order has to follow that
      // enumeration.
      static const char* names[] = {"libavformat", "libavcodec", "libavutil", "libswscale", "libswresample"};
      static const int majors[] = {LIBAVFORMAT_VERSION_MAJOR, LIBAVCODEC_VERSION_MAJOR, LIBAVUTIL_VERSION_MAJOR,
                                   LIBSWSCALE_VERSION_MAJOR, LIBSWRESAMPLE_VERSION_MAJOR};
      // RTLD_NOLOAD yields a handle only for a library already in the process. The dlclose below
      // gives back just this extra reference, so the address stays valid while the binding keeps
      // the library loaded.
      void* h = dlopen(Soname(names[Lib], majors[Lib]).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
      void* p = h ? dlsym(h, Name) : nullptr;
      if (h) dlclose(h);
      return p;
    };
  };
  for (const Case& c : cases) {
    TFFmpegProcs procs;
    EXPECT_EQ(ResolveFFmpegEntries(procs, lookup(c.hidden), c.withSwr), c.loads) << c.hidden;
  }
}

TEST_F(LibraryFolder, AnEmptyFolderAnswersFalseSilently) {
  LoadFFmpeg(dir.string());
  EXPECT_FALSE(FFmpegLoaded());
  EXPECT_FALSE(FFmpegAvailable());
  EXPECT_TRUE(FFmpegLoadTried());
}

TEST_F(LibraryFolder, TheSecondNameFormIsFoundAndOthersAreNot) {
  // Of the three links only this one has the accepted form, "-ffmpeg" directly before ".so."; the
  // next has a stray hyphen and the third puts the major ahead of ".so".
  Link("libavformat-ffmpeg.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
       Soname("libavformat", LIBAVFORMAT_VERSION_MAJOR));
  Link("libavcodec-ffmpeg-.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR), Soname("libavcodec", LIBAVCODEC_VERSION_MAJOR));
  Link("libavutil-ffmpeg" + std::to_string(LIBAVUTIL_VERSION_MAJOR) + ".so", Soname("libavutil", LIBAVUTIL_VERSION_MAJOR));
  std::string name;
  // The probe returns the major it found and writes the full path into name; -1 means no match.
  EXPECT_EQ(ProbeFFmpegDll(dir.string(), "libavformat", LIBAVFORMAT_VERSION_MAJOR, name), LIBAVFORMAT_VERSION_MAJOR);
  EXPECT_EQ(name, (dir / ("libavformat-ffmpeg.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR))).string());
  EXPECT_EQ(ProbeFFmpegDll(dir.string(), "libavcodec", LIBAVCODEC_VERSION_MAJOR, name), -1);
  EXPECT_EQ(ProbeFFmpegDll(dir.string(), "libavutil", LIBAVUTIL_VERSION_MAJOR, name), -1);
  // A major above the probe's start is not seen.
  EXPECT_EQ(ProbeFFmpegDll(dir.string(), "libavformat", LIBAVFORMAT_VERSION_MAJOR - 1, name), -1);
}

TEST_F(LibraryFolder, AFolderOfTheRightLibrariesLoadsWithoutSwresample) {
  // Using the second name form here shows that a full load accepts it too, not just the probe.
  LinkAll("libavformat-ffmpeg.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR));
  LoadFFmpeg(dir.string());
  ASSERT_TRUE(FFmpegLoaded());
  EXPECT_EQ(FFmpegFolder(), dir.string());
  EXPECT_EQ(FFmpegApiLevel(), 4);
  EXPECT_TRUE(FFmpegLibName(vsflSwresample).empty());
  EXPECT_EQ(FFmpegProcs().swr_convert, nullptr);
  EXPECT_NE(FFmpegProcs().sws_scale, nullptr);
}

TEST_F(LibraryFolder, AFailedLoadIsNotRetriedUntilLoadFFmpeg) {
  LinkAll(Soname("libavformat", LIBAVFORMAT_VERSION_MAJOR), false);
  LoadFFmpeg(dir.string());
  EXPECT_FALSE(FFmpegAvailable());
  // The folder is complete from here on, yet the next query still answers false: it reports the
  // remembered failure, and only an explicit LoadFFmpeg looks at the folder again.
  Link(Soname("libswscale", LIBSWSCALE_VERSION_MAJOR), Soname("libswscale", LIBSWSCALE_VERSION_MAJOR));
  EXPECT_FALSE(FFmpegAvailable());
  LoadFFmpeg(dir.string());
  EXPECT_TRUE(FFmpegAvailable());
}

TEST_F(LibraryFolder, LibrariesOfAnotherGenerationAreNotDriven) {
  // An older avformat major (a link under that name) is found, but its layouts are not known here.
  LinkAll(Soname("libavformat", LIBAVFORMAT_VERSION_MAJOR - 1));
  // The link leads to the current library file, so the refusal has to come from the major in its
  // name.
  LoadFFmpeg(dir.string());
  EXPECT_FALSE(FFmpegLoaded());
}

TEST(FFmpegBinding, LockManagerAnswers) {
  // Without a slot to store a lock in, the answer is -1.
  EXPECT_EQ(FFmpegLockManager(nullptr, 0), -1);
  void* slot = nullptr;
  // Operations 1 and 2 on a slot that is still null answer 1, a failure, instead of using a lock
  // that does not exist.
  EXPECT_EQ(FFmpegLockManager(&slot, 1), 1);
  EXPECT_EQ(FFmpegLockManager(&slot, 2), 1);
  // Operation 0 fills the slot, after which 1 and 2 succeed with 0.
  EXPECT_EQ(FFmpegLockManager(&slot, 0), 0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(FFmpegLockManager(&slot, 1), 0);
  EXPECT_EQ(FFmpegLockManager(&slot, 2), 0);
  // An unknown operation is accepted and leaves the lock usable, as the next call shows.
  EXPECT_EQ(FFmpegLockManager(&slot, 7), 0);
  // Operation 3 removes the lock and resets the slot to null, so later calls cannot reach the old
  // one.
  EXPECT_EQ(FFmpegLockManager(&slot, 3), 0);
  EXPECT_EQ(slot, nullptr);
}
