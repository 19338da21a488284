// Which help the Help button opens, with real files beside a program folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "platform/files.h"
#include "shell/help.h"
#include "support/fresh_folder.h"

namespace {

namespace fs = std::filesystem;

class Help : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = nuvtest::EnterFreshFolder("nuv-help-", &previous_);
    prefix_ = folder_.string() + PlatPathSeparator();
  }
  void TearDown() override { nuvtest::LeaveFreshFolder(previous_, folder_); }
  void Put(const std::string &name) { std::ofstream(folder_ / name) << "help"; }
  std::string Choose(const char *service, int *choice, int size = 1024) {
    std::string out(static_cast<size_t>(size), '#');
    *choice = ChooseHelp(prefix_.c_str(), service, &out[0], size);
    return out.c_str();
  }

  fs::path previous_, folder_;
  std::string prefix_;
};

TEST_F(Help, TheServiceFileBesideTheProgramComesFirstElseThePage) {
  int choice = -1;
  EXPECT_EQ(prefix_ + "nuvhelp.html", Choose("ambit.hlp", &choice));
  EXPECT_EQ(kHelpPage, choice);

  Put("ambit.hlp");
  EXPECT_EQ(prefix_ + "ambit.hlp", Choose("ambit.hlp", &choice));
  EXPECT_EQ(kHelpServiceFile, choice);
  // Another service's file does not stand in for this one's.
  EXPECT_EQ(prefix_ + "nuvhelp.html", Choose("tessel.hlp", &choice));
  EXPECT_EQ(kHelpPage, choice);

  // A name that is not a plain file name, or none, goes to the page.
  fs::create_directory(folder_ / "sub");
  Put("sub/x.hlp");
  for (const char *name : {"", "sub/x.hlp", "sub\\x.hlp", "C:x.hlp"}) {
    EXPECT_EQ(prefix_ + "nuvhelp.html", Choose(name, &choice)) << name;
    EXPECT_EQ(kHelpPage, choice);
  }
  EXPECT_EQ(prefix_ + "nuvhelp.html", Choose(nullptr, &choice));
}

TEST_F(Help, PathsThatDoNotFitAreNeverCut) {
  Put("a-rather-long-service-help-file-name.hlp");
  int choice = -1;
  const int pageSize = static_cast<int>(prefix_.size() + sizeof kHelpPageName);
  // Room for the page's path but not the service file's: the page.
  EXPECT_EQ(prefix_ + "nuvhelp.html",
            Choose("a-rather-long-service-help-file-name.hlp", &choice, pageSize));
  EXPECT_EQ(kHelpPage, choice);
  // Room for neither: nothing, and an empty path.
  EXPECT_EQ("", Choose("ambit.hlp", &choice, pageSize - 1));
  EXPECT_EQ(kHelpNone, choice);
  EXPECT_EQ(kHelpNone, ChooseHelp(prefix_.c_str(), "ambit.hlp", nullptr, 10));
  char out[8] = "x";
  EXPECT_EQ(kHelpNone, ChooseHelp(nullptr, "ambit.hlp", out, sizeof out));
  EXPECT_STREQ("", out);
  EXPECT_EQ(kHelpNone, ChooseHelp("", "ambit.hlp", out, sizeof out));
}

#ifdef _WIN32
TEST_F(Help, AServiceFileThatCannotBeOpenedGivesThePage) {
  Put("wendry.hlp");
  // Held open by another program that shares it with nobody.
  HANDLE held = CreateFileW((folder_ / "wendry.hlp").wstring().c_str(), GENERIC_READ, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, held);
  int choice = -1;
  EXPECT_EQ(prefix_ + "nuvhelp.html", Choose("wendry.hlp", &choice));
  EXPECT_EQ(kHelpPage, choice);
  CloseHandle(held);
  EXPECT_EQ(prefix_ + "wendry.hlp", Choose("wendry.hlp", &choice));
  EXPECT_EQ(kHelpServiceFile, choice);
}
#endif

TEST(ProgramFolder, IsTheRunningProgramsFolder) {
  char folder[1024];
  const int n = PlatProgramFolder(folder, sizeof folder);
  ASSERT_GT(n, 1);
  EXPECT_EQ(PlatPathSeparator(), folder[n - 1]);
  EXPECT_TRUE(fs::path(fs::u8path(folder)).is_absolute()) << folder;
  // The test programs are built into the build tree's root, beside its cache.
  EXPECT_TRUE(fs::exists(fs::u8path(std::string(folder) + "CMakeCache.txt"))) << folder;
  char small[4];
  EXPECT_EQ(0, PlatProgramFolder(small, sizeof small));
  EXPECT_STREQ("", small);
}

}  // namespace
