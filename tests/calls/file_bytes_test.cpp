// The three files the client writes (NUV.INI, CALLER.LOG, callers.txt) keep
// their bytes whatever folder they live in: texts in the ANSI code page,
// exactly as the files in fixtures/ that the client wrote before its file
// names went through the wide-character functions. The test works in a
// folder, with a temporary folder inside it, named in Chinese letters, which
// a Western code page cannot hold.
//
// Set NUV_WRITE_FIXTURES=1 to write the running build's fixtures instead
// (from a folder named in plain letters).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

#include "calls/active_call.h"
#include "calls/callerlist.h"
#include "config/config.h"
#include "config/settings.h"
#include "platform/message_box.h"
#include "support/box_recorder.h"

#define NUVTEST_WINDOW_RECORDS_ONLY
#include "support/window_recorders.h"
#undef NUVTEST_WINDOW_RECORDS_ONLY

namespace nuvtest {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::absolute(fs::path(__FILE__).parent_path() / "fixtures");

#ifdef _WIN32
constexpr const char *kPlatform = "win";
#else
constexpr const char *kPlatform = "native";
#endif

// "Caller log" and "temporary" in Chinese letters.
constexpr const char kFolderName[] = "\xe6\x9d\xa5\xe7\x94\xb5\xe8\xae\xb0\xe5\xbd\x95";
constexpr const char kTempName[] = "\xe4\xb8\xb4\xe6\x97\xb6";

bool Regenerating() {
  const char *v = std::getenv("NUV_WRITE_FIXTURES");
  return v && v[0] == '1';
}

std::string ReadAll(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The export goes to the user's temporary folder: natively TMPDIR, on
// Windows TMP (GetTempPath reads it first), set in wide characters.
void SetTemp(const fs::path &folder) {
#ifdef _WIN32
  SetEnvironmentVariableW(L"TMP", folder.empty() ? nullptr : folder.wstring().c_str());
#else
  if (folder.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", folder.c_str(), 1);
#endif
}

class FileBytes : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    std::random_device rd;
    const std::string name = (Regenerating() ? std::string("nuv-bytes") : std::string(kFolderName)) +
                             "-" + std::to_string(rd());
    folder_ = fs::temp_directory_path() / fs::u8path(name);
    temp_ = folder_ / fs::u8path(Regenerating() ? "temp" : kTempName);
    fs::create_directories(temp_);
    fs::current_path(folder_);
    SetTemp(temp_);
    CallerListReset();
    std::memset(Caller, 0, sizeof Caller);
    std::memset(&Config, 0, sizeof Config);
    InitDefaultService("-1");
    ResetWindowRecorders();
    Boxes() = BoxRecord();
    PlatSetMessageBoxHook(RecordBox);
  }
  void TearDown() override {
    PlatSetMessageBoxHook(nullptr);
    SetTemp({});
    CallerListReset();
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(folder_, ec);
  }

  // Compares a written file with its fixture (or writes the fixture).
  static void ExpectFixture(const fs::path &written, const char *fixture) {
    const std::string bytes = ReadAll(written);
    ASSERT_FALSE(bytes.empty()) << fixture << " was not written";
    const fs::path path = kFixtures / (std::string(kPlatform) + "_" + fixture);
    if (Regenerating()) WriteAll(path, bytes);
    EXPECT_EQ(ReadAll(path), bytes) << fixture;
  }

  fs::path previous_, folder_, temp_;
};

TEST_F(FileBytes, SettingsCallerLogAndExportKeepTheirBytes) {
  // Settings: texts outside ASCII in the Western code page, loaded, changed
  // and saved.
  WriteAll("NUV.INI",
           "[PARAMS]\r\nUSERID=(204) 555-3636\r\nPASSWORD=secret1\r\nNAME1=Caf\xe9 M\xfcller\r\n"
           "NUMBER1=(204) 555-0001\r\nRAS=0\r\n[Other]\r\nkeep=\xa9 1999\r\n");
  ASSERT_EQ(1, GetInfoFile());
  EXPECT_STREQ("Caf\xe9 M\xfcller", Config.NAME1);
  EXPECT_STREQ("(204) 555-3636", Config.USERID);
  std::snprintf(Config.NAME2, sizeof Config.NAME2, "%s", "\xc5ngstr\xf6m \xb0\xbd");
  ASSERT_EQ(1, SaveInfoFile());
  ExpectFixture("NUV.INI", "NUV.INI");
  // What was saved loads again as it was.
  std::memset(&Config, 0, sizeof Config);
  ASSERT_EQ(1, GetInfoFile());
  EXPECT_STREQ("\xc5ngstr\xf6m \xb0\xbd", Config.NAME2);
  EXPECT_STREQ("Caf\xe9 M\xfcller", Config.NAME1);

  // The caller log: a call logged, the list stored whole.
  ASSERT_EQ(1, VcLoadList());
  ActiveCall &call = Caller[0];
  std::snprintf(call.name, sizeof call.name, "%s", "Jos\xe9 N\xfa\xf1\x65z");
  std::snprintf(call.number, sizeof call.number, "%s", "(204) 555-7777");
  std::snprintf(call.time, sizeof call.time, "%s", "1999-03-15-1432");
  AddCallerToList(0, "Answered");
  ExpectFixture("CALLER.LOG", "CALLER.LOG");
  CallerListReset();
  ASSERT_EQ(1, VcLoadList());
  EXPECT_EQ(1, CallListEnd);
  EXPECT_STREQ("Jos\xe9 N\xfa\xf1\x65z", CallerLog[0].name);

  // The export, into the temporary folder.
  ASSERT_EQ(1, SaveCallerFile(nullptr));
  ExpectFixture(temp_ / "callers.txt", "callers.txt");
  EXPECT_EQ(0, Boxes().calls) << Boxes().caption << ": " << Boxes().text;
}

}  // namespace
}  // namespace nuvtest
