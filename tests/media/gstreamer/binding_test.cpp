/*
 * Checks how the GStreamer binding chooses its library folder, loads the libraries at run time and
 * describes GStreamer's records without its headers. The folder rule is run as a plain function
 * over a made-up environment. The failure test works on a binding object of its own, with its
 * suffix and environment lookup replaced, while the loading test uses the shared binding and is
 * skipped where GStreamer 1.0 is absent. The layout test is built only when the real headers are
 * present.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "media/gstreamer/vs_gst_binding.h"

#ifdef QV_HAVE_GST_HEADERS
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#endif

namespace {

// A given root wins over the environment, and the 1.0 variable wins over the SDK one. A given root
// receives a missing slash and then "bin/", unless it already ends so in either case. An
// environment value gets "bin/" appended as it stands, which is why "/no-slash" turns into
// "/no-slashbin/".
TEST(GstBinding, RootFolderRule) {
  struct Case {
    std::string root;
    std::map<std::string, std::string> env;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"/opt/gst", {}, "/opt/gst/bin/"},
           {"/opt/gst/", {}, "/opt/gst/bin/"},
           {"/opt/gst/bin", {}, "/opt/gst/bin/"},
           {"/opt/gst/BIN/", {}, "/opt/gst/BIN/"},
           {"/opt/cabin/", {}, "/opt/cabin/"},  // the rule looks at the last four characters only
           {"/d", {{"GSTREAMER_1_0_ROOT_X86", "/env/"}}, "/d/bin/"},
           {"", {{"GSTREAMER_1_0_ROOT_X86", "/gst/1.0/x86/"}}, "/gst/1.0/x86/bin/"},
           {"", {{"GSTREAMER_SDK_ROOT_X86", "/sdk/"}}, "/sdk/bin/"},
           {"", {{"GSTREAMER_1_0_ROOT_X86", "/one/"}, {"GSTREAMER_SDK_ROOT_X86", "/sdk/"}}, "/one/bin/"},
           {"", {{"GSTREAMER_1_0_ROOT_X86", "/no-slash"}}, "/no-slashbin/"},
           {"", {}, ""},
       }) {
    // A variable missing from the case's map reads as an empty string, so the machine's real
    // environment cannot change the result.
    auto env = [&](const char* Name) {
      auto it = c.env.find(Name);
      return it == c.env.end() ? std::string() : it->second;
    };
    EXPECT_EQ(GStreamerRootFolder(c.root, env), c.expected) << c.root;
  }
}

TEST(GstBinding, UnresolvableLibrariesLeaveItUnavailableAndProbeAgain) {
  TVsGstBinding binding;
  // No library file carries this suffix, so loading fails even on a machine with GStreamer
  // installed.
  binding.Suffix = ".so.not-there";
  binding.GetEnv = [](const char*) { return std::string(); };
  EXPECT_FALSE(binding.Available());
  EXPECT_FALSE(binding.GStreamerLoaded);
  EXPECT_EQ(binding.GStreamerVersion, "");
  EXPECT_EQ(binding.LibGStreamer, nullptr);
  // Still not loaded: the next question probes again and finds the libraries once they are there.
  binding.Suffix = ".so.0";
  // The suffix is an ordinary one now, but the folder does not exist, so loading fails again.
  // RootFolder still holds the completed path, since it is set whether or not the libraries are
  // found.
  binding.Load("/nonexistent/folder");
  EXPECT_EQ(binding.RootFolder, "/nonexistent/folder/bin/");
  EXPECT_FALSE(binding.GStreamerInitialised);
  EXPECT_FALSE(binding.GStreamerLoaded);
}

TEST(GstBinding, LoadsTheInstalledSeries) {
  TVsGstBinding& binding = GStreamerBinding();
  // This question triggers the load, so it has to come before the fields below are read.
  if (!GStreamerAvailable()) GTEST_SKIP() << "GStreamer 1.0 is not installed";
  EXPECT_EQ(binding.GStreamerVersion, "1.0");
  EXPECT_EQ(binding.GLibVersion, "2.0");
  EXPECT_EQ(binding.LibraryName("libgstapp-", "1.0"), "libgstapp-1.0.so.0");
  EXPECT_TRUE(binding.GStreamerLoaded);
  // The interfaces library and gst_app_sink_pull_buffer belong to the 0.10 series, so both stay
  // null when 1.0 is loaded.
  EXPECT_EQ(binding.LibGstInterfaces, nullptr);
  EXPECT_NE(binding.LibGstVideo, nullptr);
  EXPECT_EQ(binding.VersionText.rfind("GStreamer 1.", 0), 0u) << binding.VersionText;
  EXPECT_NE(binding.FractionType, 0u);
  EXPECT_NE(binding.Api.gst_parse_launch, nullptr);
  EXPECT_NE(binding.Api.gst_app_sink_pull_sample, nullptr);
  EXPECT_EQ(binding.Api.gst_app_sink_pull_buffer, nullptr);
  EXPECT_TRUE(GStreamerAvailable());  // no second load
}

#ifdef QV_HAVE_GST_HEADERS
// GStreamer accesses the callback table and the map info in memory supplied by its caller, so
// their full sizes must agree. For the records named as heads and for the error record, only the
// offsets of the fields used matter.
TEST(GstBinding, RecordLayoutsMatchTheInstalledHeaders) {
  static_assert(sizeof(TVsGstAppSinkCallbacks) == sizeof(GstAppSinkCallbacks));
  static_assert(offsetof(TVsGstAppSinkCallbacks, NewPreroll) == offsetof(GstAppSinkCallbacks, new_preroll));
  static_assert(offsetof(TVsGstAppSinkCallbacks, NewSample) == offsetof(GstAppSinkCallbacks, new_sample));
  static_assert(sizeof(TVsGstMapInfo) == sizeof(GstMapInfo));
  static_assert(offsetof(TVsGstMapInfo, Data) == offsetof(GstMapInfo, data));
  static_assert(offsetof(TVsGstMapInfo, Size) == offsetof(GstMapInfo, size));
  static_assert(offsetof(TVsGstMessageHead, Type) == offsetof(GstMessage, type));
  static_assert(offsetof(TVsGstBufferHead, Pts) == offsetof(GstBuffer, pts));
  static_assert(offsetof(TVsGstBufferHead, Duration) == offsetof(GstBuffer, duration));
  static_assert(offsetof(TVsGError, Code) == offsetof(GError, code));
  static_assert(offsetof(TVsGError, Message) == offsetof(GError, message));
  EXPECT_EQ(GST_MESSAGE_EOS, 1);
  EXPECT_EQ(GST_MESSAGE_ERROR, 2);
  EXPECT_EQ(GST_MESSAGE_STATE_CHANGED, 64);
  EXPECT_EQ(GST_RESOURCE_ERROR_NOT_AUTHORIZED, 15);
  EXPECT_EQ(GST_STATE_PLAYING, 4);
  // GLib numbers its fundamental types in steps of four: 6 << 2 is 24 for int and 16 << 2 is 64
  // for string.
  EXPECT_EQ(G_TYPE_INT, static_cast<GType>(6 << 2));
  EXPECT_EQ(G_TYPE_STRING, static_cast<GType>(16 << 2));
}
#endif

}  // namespace
