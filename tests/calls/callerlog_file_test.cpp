// CALLER.LOG on disk: loading good and damaged files, and saving so that a
// failed write never costs the log that was stored before.
#include <filesystem>
#include <string>

#include "calls/calls_fixture.h"
#include "platform/files.h"
#include "shell/held_save.h"

namespace nuvtest {
namespace {

// Each test runs in a fresh folder of its own, so this name is the log of that folder alone and
// starts out absent.
constexpr const char *kLog = "CALLER.LOG";
// The new file a save writes before it replaces the log; a folder made under this name keeps any
// save from starting, and the tests check that no such file is ever left behind.
const std::string kLogNew = std::string(kLog) + kPlatReplaceSuffix;

// The third action is the longest here, so a long text must come back whole.
const std::vector<StoredCall> kThree = {
    {"ALICE", "(204) 555-0001", "14:32 03/15/1999", "Answered"},
    {"BOB", "(204) 555-0002", "14:33 03/15/1999", "Missed Call"},
    {"CAROL", "(204) 555-0003", "14:34 03/15/1999", "Sent to (204) 555-9999"},
};

using CallerLogFile = CallerListTest;

// A rewritten empty log is a whole file of kCallerLogFileSize bytes: version byte 0x22, count 0 at
// offset 1, view 0 at offset 5, and every one of the kCallerListMax slots, not only those counted,
// named "No Callers".
void ExpectRewrittenEmpty() {
  const Bytes file = ReadBytes(kLog);
  ASSERT_EQ(static_cast<size_t>(kCallerLogFileSize), file.size());
  EXPECT_EQ(0x22, file[0]);
  EXPECT_EQ(0, Int32At(file, 1));
  EXPECT_EQ(0, Int32At(file, 5));
  // ASSERT stops at the first bad slot, and the streamed index says which one it was.
  for (int i = 0; i < kCallerListMax; ++i) ASSERT_EQ("No Callers", FieldAt(file, i, 0, 30)) << i;
}

// A missing log is not an error: the load succeeds, writes an empty file, shows no message box and
// leaves no new file.
TEST_F(CallerLogFile, MissingFileIsCreatedEmpty) {
  EXPECT_EQ(1, VcLoadList());
  EXPECT_EQ(0, CallListEnd);
  ExpectRewrittenEmpty();
  EXPECT_EQ(0, Windows().menuState);
  EXPECT_STREQ("", Windows().lastSpot);
  EXPECT_EQ(0, Boxes().calls);
  EXPECT_FALSE(Exists(kLogNew));
}

TEST_F(CallerLogFile, StoredListComesBackWithItsView) {
  Bytes image = LogImage(3, 1, kThree);
  // Offset 9 + 5 * 130 + 7 = 666 is byte 7 of slot 5's name, past the three counted records; since
  // the resave below must match byte for byte, unused slots are written back as they were loaded
  // and are not zeroed.
  image[9 + 5 * 130 + 7] = 0x5a;  // a leftover byte in an unused slot
  WriteBytes(kLog, image);

  EXPECT_EQ(1, VcLoadList());
  EXPECT_EQ(3, CallListEnd);
  EXPECT_EQ(1, CallListInView);
  EXPECT_STREQ("BOB", Windows().lastEntry.name);
  // The view index 1 is shown one-based against the count: "2/3".
  EXPECT_STREQ("2/3", Windows().lastSpot);
  EXPECT_EQ(1, Windows().menuState);
  EXPECT_STREQ("Sent to (204) 555-9999", CallerLog[2].action);

  // Saved again unchanged, the file is the same byte for byte.
  EXPECT_EQ(1, VcSaveList());
  EXPECT_EQ(image, ReadBytes(kLog));
}

// Every case breaks one rule of the file: its exact size, version 0x22, a count from 0 to 80, or a
// view index from 0 up to one below the count. Each still loads with 1, as an empty list, and the
// file is rewritten.
TEST_F(CallerLogFile, DamagedFilesLoadEmptyAndAreRewritten) {
  struct Case {
    const char *what;
    Bytes image;
  };
  Bytes shorter = LogImage(3, 1, kThree);
  shorter.pop_back();
  Bytes longer = LogImage(3, 1, kThree);
  longer.push_back(0);
  const Case cases[] = {
      {"another version", LogImage(3, 1, kThree, 0x21)},
      {"one byte short", shorter},
      {"one byte long", longer},
      {"empty", Bytes()},
      {"version byte only", Bytes{0x22}},
      {"count above 80", LogImage(81, 0, kThree)},
      {"count far above 80", LogImage(0x7fffffff, 0, kThree)},
      {"negative count", LogImage(-1, 0, kThree)},
      {"view at the count", LogImage(3, 3, kThree)},
      {"view before the first", LogImage(3, -1, kThree)},
      {"view in an empty list", LogImage(0, 3)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The list and the recorders are reset for each case, so no case can pass on the state the one
    // before left.
    CallerListReset();
    ResetWindowRecorders();
    WriteBytes(kLog, c.image);
    EXPECT_EQ(1, VcLoadList());
    EXPECT_EQ(0, CallListEnd);
    EXPECT_EQ(0, CallListInView);
    EXPECT_STREQ("No Callers", CallerLog[0].name);
    EXPECT_STREQ("", Windows().lastSpot);
    EXPECT_EQ(0, Windows().menuState);
    ExpectRewrittenEmpty();
  }
  // Damaged files are replaced without telling the user.
  EXPECT_EQ(0, Boxes().calls);
}

TEST_F(CallerLogFile, UnterminatedStoredTextsAreCutWithinTheirFields) {
  Bytes image = LogImage(2, 0, kThree);
  // Record 0 gets 130 bytes of 'N' and no terminator in any field.
  std::memset(image.data() + 9, 'N', 130);  // record 0: no terminator anywhere
  std::memset(image.data() + 9 + 79 * 130, 'X', 130);  // and a leftover slot
  WriteBytes(kLog, image);

  EXPECT_EQ(1, VcLoadList());
  ASSERT_EQ(2, CallListEnd);
  // Each field comes back one short of its size, 29 of 30, 19 of 20, 29 of 30 and 49 of 50, so its
  // terminator still fits.
  EXPECT_EQ(std::string(29, 'N'), CallerLog[0].name);
  EXPECT_EQ(std::string(19, 'N'), CallerLog[0].number);
  EXPECT_EQ(std::string(29, 'N'), CallerLog[0].time);
  EXPECT_EQ(std::string(49, 'N'), CallerLog[0].action);
  // Slot 79 lies past the count of 2, yet it is still read into memory and cut the same way.
  EXPECT_EQ(std::string(29, 'X'), CallerLog[79].name);
  EXPECT_EQ(std::string(29, 'N'), Windows().lastEntry.name);
  EXPECT_STREQ("BOB", CallerLog[1].name);
}

TEST_F(CallerLogFile, NothingIsSavedBeforeTheListWasLoaded) {
  // Shutdown during start-up: the stored log must survive.
  const Bytes image = LogImage(3, 2, kThree);
  WriteBytes(kLog, image);
  // A call logged before the list was ever loaded.
  SetCall(0, "EARLY", "(204) 555-0000", "1999-03-15-1432");
  AddCallerToList(0, "Missed Call");
  EXPECT_EQ(1, VcSaveList());
  // Clearing the list before it was loaded writes nothing either.
  VcClearAll();
  EXPECT_EQ(image, ReadBytes(kLog));
  EXPECT_FALSE(Exists(kLogNew));

  std::filesystem::remove(kLog);
  // Even with no log on disk, a save before any load succeeds and creates nothing.
  EXPECT_EQ(1, VcSaveList());
  EXPECT_FALSE(Exists(kLog));
  EXPECT_EQ(0, Boxes().calls);
}

TEST_F(CallerLogFile, HeldLogIsNeverWrittenOverAndTakesTheCallsSinceOnceReadable) {
  const Bytes image = LogImage(3, 2, kThree);
  // Held by another program: there, but it cannot be read.
  std::filesystem::create_directory(kLog);
  EXPECT_EQ(0, VcLoadList());
  EXPECT_EQ(0, CallListEnd);
  EXPECT_EQ(0, Windows().menuState);
  // Nothing to keep yet: nothing written, nothing told.
  EXPECT_EQ(1, VcSaveList());
  EXPECT_EQ(0, Boxes().calls);

  SetCall(0, "DAVE", "(204) 555-0004", "1999-03-15-1435");
  AddCallerToList(0, "Answered");
  SetCall(1, "ERIN", "(204) 555-0005", "1999-03-15-1436");
  AddCallerToList(1, "Missed Call");
  EXPECT_TRUE(std::filesystem::is_directory(kLog));
  EXPECT_FALSE(Exists(kLogNew));
  EXPECT_EQ(2, CallListEnd);
  EXPECT_STREQ("ERIN", Windows().lastEntry.name);
  // Two calls are logged while the log is held, and only one message box is shown for both.
  ASSERT_EQ(1, Boxes().calls) << "told once";
  EXPECT_EQ("NUV: Error", Boxes().caption);
  // A position of 0 means the text begins with this sentence.
  EXPECT_EQ(0u, Boxes().text.find("The Caller ID Log (CALLER.LOG) is in use by another program"));

  // The other program lets go: the next save reads the log first, and the
  // calls since follow its records.
  std::filesystem::remove(kLog);
  WriteBytes(kLog, image);
  SetCall(2, "FRED", "(204) 555-0006", "1999-03-15-1437");
  AddCallerToList(2, "Ignored");
  const char *names[] = {"ALICE", "BOB", "CAROL", "DAVE", "ERIN", "FRED"};
  // The three stored records are followed by the three calls since (3 + 3 = 6), and the view moves
  // to the newest, index 5.
  ASSERT_EQ(6, CallListEnd);
  EXPECT_EQ(5, CallListInView);
  const Bytes file = ReadBytes(kLog);
  ASSERT_EQ(static_cast<size_t>(kCallerLogFileSize), file.size());
  EXPECT_EQ(6, Int32At(file, 1));
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(names[i], CallerLog[i].name);
    EXPECT_EQ(names[i], FieldAt(file, i, 0, 30));
  }
  EXPECT_STREQ("FRED", Windows().lastEntry.name);
  EXPECT_EQ(1, Windows().menuState);
  EXPECT_EQ(1, Boxes().calls);
}

TEST_F(CallerLogFile, LogHeldForAMomentIsWrittenByTheNextTickUntold) {
  WriteBytes(kLog, LogImage(3, 2, kThree));
  ASSERT_EQ(1, VcLoadList());
  // The new file's name is blocked only while DAVE is logged, then set free before the tick.
  std::filesystem::create_directory(kLogNew);
  SetCall(0, "DAVE", "(204) 555-0004", "1999-03-15-1435");
  AddCallerToList(0, "Answered");
  std::filesystem::remove(kLogNew);
  VcSaveTick();
  EXPECT_EQ(4, Int32At(ReadBytes(kLog), 1));
  EXPECT_EQ("DAVE", FieldAt(ReadBytes(kLog), 3, 0, 30));
  // A second tick has nothing left to do, and the retry that succeeded is never reported.
  VcSaveTick();
  EXPECT_EQ(0, Boxes().calls);
}

TEST_F(CallerLogFile, FailedSaveKeepsTheStoredLogAndTellsTheUser) {
  const Bytes image = LogImage(3, 2, kThree);
  WriteBytes(kLog, image);
  ASSERT_EQ(1, VcLoadList());
  // A folder where the new file would be written: the write cannot start.
  std::filesystem::create_directory(kLogNew);

  SetCall(0, "DAVE", "(204) 555-0004", "1999-03-15-1435");
  AddCallerToList(0, "Answered");
  EXPECT_EQ(image, ReadBytes(kLog));
  // Tried again by the next ticks; told once the last of them fails too.
  for (int tick = 1; tick <= kHeldSaveRetries; ++tick) {
    EXPECT_EQ(0, Boxes().calls) << "told before tick " << tick;
    VcSaveTick();
  }
  VcSaveTick();
  EXPECT_EQ(image, ReadBytes(kLog));
  EXPECT_EQ(1, Boxes().calls);
  EXPECT_EQ("NUV: Error", Boxes().caption);
  EXPECT_EQ("Could not save Caller ID Log.\nCalls logged during this session will be lost.",
            Boxes().text);
  EXPECT_EQ(kMbOk | kMbIconError, Boxes().style);
  // The box has no owner window.
  EXPECT_EQ(nullptr, Boxes().owner);
  EXPECT_EQ(0, VcSaveList());
  EXPECT_EQ(image, ReadBytes(kLog));

  // The list in memory is whole, and the next change saves it.
  ASSERT_EQ(4, CallListEnd);
  EXPECT_STREQ("DAVE", CallerLog[3].name);
  std::filesystem::remove(kLogNew);
  // ALICE, BOB, CAROL and DAVE are in memory with DAVE in view; VcPrev brings CAROL into view and
  // VcClearOne deletes her. DAVE moves up to slot 2 and the save writes a count of 3.
  VcPrev();
  VcClearOne();
  const Bytes file = ReadBytes(kLog);
  EXPECT_EQ(3, Int32At(file, 1));
  EXPECT_EQ("DAVE", FieldAt(file, 2, 0, 30));
  EXPECT_FALSE(Exists(kLogNew));
}

TEST_F(CallerLogFile, MissingLogThatCannotBeCreatedIsReported) {
  // A folder under the new file's name keeps the missing log from being created: the load fails
  // with 0 and shows a read error.
  std::filesystem::create_directory(kLogNew);
  EXPECT_EQ(0, VcLoadList());
  EXPECT_EQ(1, Boxes().calls);
  EXPECT_EQ("NUV: Error", Boxes().caption);
  EXPECT_EQ("Could not read Caller ID Log.\nCalls logged previously will be unavailable.",
            Boxes().text);
  EXPECT_EQ(kMbOk | kMbIconError, Boxes().style);
  EXPECT_EQ(0, CallListEnd);
  EXPECT_FALSE(Exists(kLog));

  // Later calls are still logged once the file can be written.
  std::filesystem::remove(kLogNew);
  SetCall(0, "ERIN", "(204) 555-0005", "1999-03-15-1436");
  AddCallerToList(0, "Answered");
  // Once the name is free, the next call's save creates the log with a count of 1.
  EXPECT_EQ(1, Int32At(ReadBytes(kLog), 1));
}

TEST_F(CallerLogFile, UnreadableLogFailsSilently) {
  // A log that exists but cannot be read fails with 0 and no message box, and it is never replaced
  // by a new file.
  std::filesystem::create_directory(kLog);  // present, but no file to read
  EXPECT_EQ(0, VcLoadList());
  EXPECT_EQ(0, Boxes().calls);
  EXPECT_EQ(0, CallListEnd);
  EXPECT_TRUE(std::filesystem::is_directory(kLog));
}

}  // namespace
}  // namespace nuvtest
