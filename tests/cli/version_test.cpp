// One version number, the project's: numbrel-cli, the About box and the
// package's changelog say the same, and the metadata takes it from the build.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "cli/cli_main.h"
#include "platform/resources.h"
#include "resources/records.h"

namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(NUMBREL_SOURCE_DIR) + "/" + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(VersionTest, TheCliTheAboutBoxAndThePackageShowTheProjectsVersion) {
  const std::string version = NUMBREL_VERSION;
  ASSERT_FALSE(version.empty());

  std::ostringstream out, err;
  EXPECT_EQ(CliMain({"--version"}, out, err), 0);
  EXPECT_EQ(out.str(), "numbrel-cli " + version + "\n");

  const auto* about = ResourceGet<DialogTemplate>(1500);
  ASSERT_NE(about, nullptr);
  std::u16string shown;
  for (uint32_t i = 0; i < about->itemCount; ++i)
    if (about->items[i].id == 402) shown = about->items[i].text;
  ResourceRelease(about);
  EXPECT_EQ(shown, std::u16string(version.begin(), version.end()));

  // The newest changelog entry is the package's version.
  const std::string changelog = ReadSource("packaging/changelog");
  EXPECT_EQ(changelog.substr(0, changelog.find('\n')).find("numbrel-pro (" + version + ")"), 0u);
  // The metadata and the manual pages are given it by the build.
  EXPECT_NE(ReadSource("packaging/pro.numbrel.NumbrelPro.metainfo.xml.in").find("@PROJECT_VERSION@"), std::string::npos);
  EXPECT_NE(ReadSource("docs/man/CMakeLists.txt").find("${PROJECT_VERSION}"), std::string::npos);
}

}  // namespace
