// Tests of kiro-import's files on the system: the folder's lock, the swap and its undoing, the signals.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/import_files.h"
#include "support.h"

namespace {

// Works on real temporary folders to check that import files are swapped in as a whole or not at
// all. A folder_lock keeps a second writer out, and a new_pair writes temporaries, queues
// replacements and carries them out on commit. The tests then compare contents and use this count,
// which takes in direct entries only, to show that no lock file or temporary stays behind.
std::size_t files_in(const std::string& folder) {
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  return files;
}

TEST(ImportFiles, ALockedFolderIsWaitedForABoundedTime) {
  temp_dir folder;
  io_error first_error;
  // A wait of zero is enough for a free folder. The lock is held to the end of the test, so the
  // second one meets it even within the same process.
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
    // The order matters: the step that fails is queued last, so three steps are already done and
    // have to be taken back.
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
  // There was no a~ before, so undoing means removing it, not restoring it.
  EXPECT_FALSE(std::filesystem::exists(folder.prefix() + "a~"));
  EXPECT_EQ(files_in(folder.path()), 3u);  // a, b~ and c: no temporary left
}

TEST(ImportFiles, TerminationSignalsRemoveTheTemporaries) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    temp_dir folder;
    const pid_t child = ::fork();
    if (child == 0) {
      new_pair pair(folder.prefix());
      io_error error;
      // The child must leave through _exit or the signal, or it would go on running the parent's
      // tests. Status 3 means no temporary was written, 4 that the signal did not end the process.
      if (pair.write("kiro.prg", "x", error).empty()) ::_exit(3);
      ::raise(sig);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Cleaning up must not swallow the signal: the process still has to die of it.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(files_in(folder.path()), 0u);
  }
}

}  // namespace
