// End-to-end test helpers.
#include "e2e_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

// getenv takes the first of two settings of a name, so the launch's own come first.
std::vector<std::string> sanitizer_env() {
  // An empty list makes the loop in run_program add nothing.
  if (!sanitized_build) return {};
  // libfaketime is preloaded ahead of the ASan runtime, and with it a leak
  // report aborts in glibc while it is symbolized, so frames stay addresses. A
  // report ends the child with its own status, seen even when stderr is closed.
  return {"ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:symbolize=0:exitcode=86",
          "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:exitcode=86"};
}

// Forks a child that points its streams at files in a scratch folder and then executes the
// program, while the parent polls for its end and reads the files back. The environment is put
// together before the fork. The returned outcome keeps status -1 when the program was ended by a
// signal or never started for want of libfaketime.
outcome run_program(const launch& how) {
  std::vector<std::string> env = how.env;
  if (!how.env_alone) {
    if (std::string_view(KIRO_FAKETIME_LIB).empty() || !fs::exists(KIRO_FAKETIME_LIB)) {
      ADD_FAILURE() << "libfaketime is missing: install the faketime package";
      return {};
    }
    // Only those not set already: a shell takes the last of two, not the first.
    for (std::string fixed : {"LC_ALL=C", "TZ=UTC", "PATH=/usr/bin:/bin"}) {
      // The name keeps its '=', so "TZ=UTC" gives "TZ=" and a longer name that merely begins with
      // TZ does not count as set.
      const std::string name = fixed.substr(0, fixed.find('=') + 1);
      if (std::none_of(env.begin(), env.end(), [&](const std::string& e) { return e.starts_with(name); }))
        env.push_back(fixed);
    }
    // libfaketime opens a file of its own before main, which would take the
    // place of a closed stream; with one closed, the clock runs free.
    if (how.out_to != launch::stream::closed && how.err_to != launch::stream::closed)
      env.push_back("LD_PRELOAD=" KIRO_FAKETIME_LIB);
    // Read by the preloaded library, so it has no effect when the preload was left out above.
    env.push_back("FAKETIME=" + how.now);
    for (const std::string& option : sanitizer_env()) env.push_back(option);
  }
  // Must outlive the reads at the end, since its destructor deletes both capture files.
  temp_dir capture;
  const std::string out_path = capture.prefix() + "out", err_path = capture.prefix() + "err";
  // Only what the program sees as its own name changes; execvp still runs how.program.
  std::vector<std::string> args = {how.argv0.empty() ? how.program : how.argv0};
  args.insert(args.end(), how.args.begin(), how.args.end());

  const pid_t child = fork();
  if (child == 0) {
    // These point into the strings of args and env, which must not change before the exec; both
    // arrays need a null at the end.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // A closed stream gets a capture file as well, so reading it back later finds an empty file.
    const auto target = [](launch::stream to, const std::string& path) {
      return to == launch::stream::full ? ::open("/dev/full", O_WRONLY)
                                        : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    };
    const int out_fd = target(how.out_to, out_path);
    const int err_fd = target(how.err_to, err_path);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    // An empty cwd makes chdir fail, so each launch has to name a folder. _exit leaves without
    // flushing the stdio buffers copied from the test process or running its exit handlers.
    if (out_fd < 0 || err_fd < 0 || null_fd < 0 || ::chdir(how.cwd.c_str()) != 0) _exit(126);
    ::dup2(null_fd, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    // Comes after the dup2 calls, which would open the descriptor again.
    if (how.out_to == launch::stream::closed) ::close(1);
    if (how.err_to == launch::stream::closed) ::close(2);
    // Set late, so that the set-up above is not held to it; the limit carries over the exec.
    if (how.memory_limit != 0) {
      const rlimit limit{how.memory_limit, how.memory_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    environ = envp.data();  // execvp looks the program up on this PATH
    ::execvp(how.program.c_str(), argv.data());
    // Reached only when execvp failed; 127 is also what a shell returns for a command it cannot
    // find.
    _exit(127);
  }
  outcome result;
  int wait_status = 0;
  // The steady clock is not moved by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(how.timeout_seconds);
  while (::waitpid(child, &wait_status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &wait_status, 0);
      // By now the killed child has been reaped, so the outcome reports SIGKILL along with what it
      // had written.
      ADD_FAILURE() << how.program << " did not finish in " << how.timeout_seconds << " s";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // At most one of these two applies, and the other field keeps its default.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.out = read_bytes(out_path);
  result.err = read_bytes(err_path);
  // 86 is the exitcode set in sanitizer_env; the two must stay the same.
  if (sanitized_build && result.status == 86)
    ADD_FAILURE() << how.program << " stopped on a sanitizer report:\n" << result.err;
  return result;
}

installed::installed(const std::string& subfolder) {
  // With an empty subfolder this is the scratch folder itself.
  const fs::path folder = fs::path(dir.path()) / subfolder;
  fs::create_directories(folder);
  program = (folder / "kiro").string();
  fs::copy_file(KIRO_BINARY, program);
}

// Taken from the program's path, so files put later land beside the copy even in a subfolder.
std::string installed::folder() const { return fs::path(program).parent_path().string(); }

void installed::put(const std::string& name, std::string_view bytes) const {
  std::ofstream(folder() + "/" + name, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void installed::put_fixture(const std::string& name, const std::string& fixture) const {
  put(name, read_bytes(std::string(KIRO_TEST_DATA "/") + fixture));
}

void installed::put_example() const {
  put_fixture("kiro.chn", "channels.chn");
  put_fixture("kiro.prg", "programmes.prg");
}

outcome installed::run(const std::string& now) const {
  // Positional: program, no arguments, then the working folder.
  launch how{program, {}, folder()};
  how.now = now;
  return run_program(how);
}

void for_each_seed_timetable(const installed& where, const std::string& corpus,
                             const std::string& good_chn, const std::string& good_prg,
                             const std::function<void(const std::string& seed)>& visit) {
  const std::string separator = "\n--kiro.prg--\n";
  // Kind 0 is a seed with both files, 1 a channel list alone, 2 a programme list alone.
  for (const auto& [folder, kind] : {std::pair{"run", 0}, {"channels", 1}, {"programmes", 2}}) {
    int visited = 0;
    for (const auto& seed : fs::directory_iterator(fs::path(corpus) / folder)) {
      const std::string bytes = read_bytes(seed.path().string());
      // Clears the last seed's files, or one that this seed leaves out would still be there.
      fs::remove(where.folder() + "/kiro.chn");
      fs::remove(where.folder() + "/kiro.prg");
      if (kind == 0) {
        // Too short to hold the settings; skipped without being counted as visited.
        if (bytes.size() < 5) continue;
        const std::string files = bytes.substr(5);
        const std::size_t split = files.find(separator);
        // A fifth byte of 3 leaves out both files, and 0 writes both. Without a separator, all the
        // text goes to kiro.chn and kiro.prg is written empty.
        if ((bytes[4] & 1) == 0) where.put("kiro.chn", files.substr(0, split));
        if ((bytes[4] & 2) == 0)
          where.put("kiro.prg",
                    split == std::string::npos ? "" : files.substr(split + separator.size()));
      } else {
        where.put("kiro.chn", kind == 1 ? bytes : good_chn);
        where.put("kiro.prg", kind == 2 ? bytes : good_prg);
      }
      visit(seed.path().string());
      ++visited;
    }
    // A walk over no seed would agree with anything.
    if (visited == 0) ADD_FAILURE() << "no timetable among the seeds of " << corpus << "/" << folder;
  }
}
