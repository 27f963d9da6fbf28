// Tests of kiro-import's files on the system: the lock, the read-back, the swap and its undoing, the signals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import/timetable_files.h"
#include "platform/import_files.h"
#include "support.h"

namespace {

std::size_t files_in(const std::string& folder) {
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  return files;
}

TEST(ImportFiles, ALockedFolderIsWaitedForABoundedTime) {
  temp_dir folder;
  io_error first_error;
  const folder_lock first(folder.prefix(), std::chrono::milliseconds(0), first_error);
  ASSERT_FALSE(first_error);
  io_error second_error;
  const auto before = std::chrono::steady_clock::now();
  { const folder_lock second(folder.prefix(), std::chrono::milliseconds(200), second_error); }
  EXPECT_EQ(second_error.fault, io_fault::busy);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
  EXPECT_EQ(files_in(folder.path()), 0u);  // no lock file is left
}

TEST(ImportFiles, AFailedStepUndoesTheStepsBefore) {
  temp_dir folder;
  folder.write("a", "old a");
  folder.write("b~", "old b~");
  // A folder where the last file should go: its rename fails.
  std::filesystem::create_directory(folder.prefix() + "c");
  folder.write("c/x", "");
  {
    new_pair pair(folder.prefix());
    io_error error;
    const std::string a = pair.write("a", "new a", error);
    const std::string kept = pair.keep("a", 100, error);
    const std::string c = pair.write("c", "new c", error);
    ASSERT_FALSE(error);
    pair.replace("a~", kept);
    pair.replace("b~", "");
    pair.replace("a", a);
    pair.replace("c", c);
    const new_pair::outcome done = pair.commit();
    EXPECT_TRUE(done.error);
    EXPECT_TRUE(done.undone);
  }
  EXPECT_EQ(read_bytes(folder.prefix() + "a"), "old a");
  EXPECT_EQ(read_bytes(folder.prefix() + "b~"), "old b~");
  EXPECT_FALSE(std::filesystem::exists(folder.prefix() + "a~"));
  EXPECT_EQ(files_in(folder.path()), 3u);  // a, b~ and c: no temporary left
}

// Each file of a folder and its bytes, temporaries included.
std::map<std::string, std::string> contents_of(const temp_dir& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(file_system_path(folder.path()))) {
    const std::string name = entry.path().filename().string();
    files[name] = read_bytes(folder.prefix() + name);
  }
  return files;
}

// The swap of the pair as an import makes it: the pair there becomes the ~ pair.
void swap_pair(const std::string& folder, const std::function<void(std::size_t)>& after_step = {}) {
  new_pair pair(folder);
  io_error error;
  const std::string chn = pair.write("kiro.chn", "new chn", error);
  const std::string prg = pair.write("kiro.prg", "new prg", error);
  const std::string old_chn = pair.keep("kiro.chn", 100, error);
  const std::string old_prg = pair.keep("kiro.prg", 100, error);
  ASSERT_FALSE(error);
  pair.replace("kiro.chn~", old_chn);
  pair.replace("kiro.prg~", old_prg);
  pair.replace("kiro.chn", chn);
  pair.replace("kiro.prg", prg);
  const new_pair::outcome done = pair.commit(after_step);
  EXPECT_FALSE(done.error);
}

const std::map<std::string, std::string> swapped = {
    {"kiro.chn", "new chn"}, {"kiro.prg", "new prg"}, {"kiro.chn~", "chn"}, {"kiro.prg~", "prg"}};

TEST(ImportFiles, ASecondNameOfTheSameFileLeavesNoTemporary) {
  temp_dir folder;
  folder.write("kiro.chn", "chn");
  folder.write("kiro.prg", "prg");
  // kiro.chn~ a second name of kiro.chn already: the rename onto it does nothing.
  std::filesystem::create_hard_link(file_system_path(folder.prefix() + "kiro.chn"),
                                    file_system_path(folder.prefix() + "kiro.chn~"));
  swap_pair(folder.prefix());
  EXPECT_EQ(contents_of(folder), swapped);
}

// A swap in a child, ended outright after the step its argument names ("STEP FOLDER").
const bool swap_ended_at_a_step = register_child_work("swap ended at a step", [](const std::string& argument) {
  const std::size_t cut = argument.find(' ');
  const std::size_t step = std::stoul(argument.substr(0, cut));
  swap_pair(argument.substr(cut + 1), [step](std::size_t done) {
    if (done == step) end_outright();
  });
  std::_Exit(4);
});

// A kill between two renames of the swap: the next import (which puts right
// what it finds) completes it, so both the pair and the ~ pair are one pair.
TEST(ImportFiles, ASwapKilledAtAnyStepIsCompletedByTheNext) {
  for (std::size_t step = 0; step < 4; ++step) {
    SCOPED_TRACE(step);
    temp_dir folder;
    folder.write("kiro.chn", "chn");
    folder.write("kiro.prg", "prg");
    folder.write("kiro.chn~", "older chn");
    folder.write("kiro.prg~", "older prg");
    const int status = run_child("swap ended at a step", std::to_string(step) + " " + folder.prefix());
    ASSERT_TRUE(ended_outright(status)) << status;
    remove_leftover_temporaries(folder.prefix());
    EXPECT_EQ(contents_of(folder), swapped);
  }
}

// An undo that fails too: the second names that still hold what was there
// are named, and stay.
TEST(ImportFiles, AFailedUndoNamesWhatHoldsTheOlderFiles) {
  temp_dir folder;
  folder.write("a~", "older a");
  folder.write("a", "old a");
  new_pair pair(folder.prefix());
  io_error error;
  const std::string kept = pair.keep("a", 100, error);
  const std::string b = pair.write("b", "new b", error);
  ASSERT_FALSE(error);
  pair.replace("a~", kept);
  pair.replace("b", b);
  const new_pair::outcome done = pair.commit([&](std::size_t step) {
    if (step != 0) return;
    // The second step's file gone, so it fails; and something in the way of
    // undoing the first.
    std::filesystem::remove(file_system_path(b));
    std::filesystem::remove(file_system_path(folder.prefix() + "a~"));
    std::filesystem::create_directory(file_system_path(folder.prefix() + "a~"));
    folder.write("a~/x", "");
  });
  EXPECT_TRUE(done.error);
  EXPECT_FALSE(done.undone);
  ASSERT_EQ(done.left.size(), 1u);
  EXPECT_TRUE(done.left[0].starts_with(".a~.")) << done.left[0];
  EXPECT_EQ(read_bytes(folder.prefix() + done.left[0]), "older a");
}

// A temporary written in a child, which then asks itself to end ("REQUEST FOLDER").
const bool ended_while_writing = register_child_work("ended while writing", [](const std::string& argument) {
  const std::size_t cut = argument.find(' ');
  new_pair pair(argument.substr(cut + 1));
  io_error error;
  if (pair.write("kiro.prg", "x", error).empty()) std::_Exit(3);
  request_termination(std::stoi(argument.substr(0, cut)));
  std::_Exit(4);
});

TEST(ImportFiles, TerminationSignalsRemoveTheTemporaries) {
  const std::vector<termination_request> requests = termination_requests();
  if (requests.empty())
    GTEST_SKIP() << "Ctrl+C reaches a Windows program through a console of its own, which a test has not";
  for (const termination_request& request : requests) {
    SCOPED_TRACE(request.name);
    temp_dir folder;
    const int status =
        run_child("ended while writing", std::to_string(request.code) + " " + folder.prefix());
    EXPECT_TRUE(ended_by(status, request.code)) << status;
    EXPECT_EQ(files_in(folder.path()), 0u);
  }
}

}  // namespace

namespace {

TEST(ImportFiles, APairThatWouldNotReadAsMeantIsRefused) {
  expected_pair meant;
  meant.channels = {{1, sjis("総合")}};
  meant.lines = {{sjis("ニュース"), 1, 0x1f, 19, 0, 0, 19, 54, 0}};
  const std::string chn = sjis_file({"1 総合", ";END"});
  const std::string prg = sjis_file({"ニュース 1 ooooo-- 19:00:00-19:54:00", ";END"});
  const struct {
    const char* what;
    std::string channels, programmes;
    const char* file;  // refused, or null: written
  } cases[] = {
      {"as meant", chn, prg, nullptr},
      {"another name", sjis_file({"1 教育", ";END"}), prg, "kiro.chn"},
      {"a line that does not parse", chn, sjis_file({"ニュース 1 ooooo-- 19:00-19:54", ";END"}), "kiro.prg"},
      {"another end", chn, sjis_file({"ニュース 1 ooooo-- 19:00:00-19:55:00", ";END"}), "kiro.prg"},
      {"a byte-order mark before the title", chn, "\xef\xbb\xbf" + prg, "kiro.prg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp_dir folder;
    folder.write("kiro.chn", "old");
    timetable_files files;
    files.channels = c.channels;
    files.programmes = c.programmes;
    files.expected = meant;
    const replacement done = replace_timetable(folder.prefix(), files);
    if (c.file == nullptr) {
      EXPECT_EQ(done.outcome, replacement::status::done);
      EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn~"), "old");
      continue;
    }
    EXPECT_EQ(done.outcome, replacement::status::not_as_meant);
    EXPECT_EQ(done.file, c.file);
    EXPECT_EQ(read_bytes(folder.prefix() + "kiro.chn"), "old");
    EXPECT_EQ(files_in(folder.path()), 1u);
  }
}

}  // namespace
