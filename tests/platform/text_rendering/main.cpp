// Test entry of the text rasterisation tests. The desktop's font settings are what fontconfig
// says; this entry gives the process a fontconfig file of its own before Qt reads any font:
// smoothing with red-green-blue sub-pixels (a desktop set up for a close LCD panel), or, when
// QV_DESKTOP_SMOOTHING is "off", no smoothing at all.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/kernel/application.h"
#include "text_rendering_env.h"

namespace {
bool smoothingOff = false;
}

bool DesktopSmoothingOff() { return smoothingOff; }

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  smoothingOff = qEnvironmentVariable("QV_DESKTOP_SMOOTHING") == QStringLiteral("off");
  const char* tmp = std::getenv("TMPDIR");
  const std::filesystem::path conf =
      std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / (smoothingOff ? "fonts-plain.conf" : "fonts-rgb.conf");
  {
    std::ofstream out(conf);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
           "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
           "  <match target=\"font\">\n";
    if (smoothingOff)
      out << "    <edit name=\"antialias\" mode=\"assign\"><bool>false</bool></edit>\n";
    else
      out << "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
             "    <edit name=\"rgba\" mode=\"assign\"><const>rgb</const></edit>\n"
             "    <edit name=\"lcdfilter\" mode=\"assign\"><const>lcddefault</const></edit>\n";
    out << "  </match>\n</fontconfig>\n";
  }
  ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  Application->DestroyComponents();
  return rc;
}
