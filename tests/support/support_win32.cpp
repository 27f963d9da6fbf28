// Test helpers - the parts that touch Windows. Paths are UTF-8, as read_file takes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

#include "support.h"

namespace {

// The cast reads the UTF-8 bytes as plain char, whether u8string gives char or char8_t units. The
// temporary lives until the end of the full expression, so the returned string has copied the
// bytes by then.
std::string utf8_of(const std::wstring& wide) {
  return reinterpret_cast<const char*>(std::filesystem::path(wide).u8string().c_str());
}

std::wstring wide_of(const std::string& utf8) { return file_system_path(utf8).wstring(); }

// A child's work and its argument travel in the environment, which a child inherits.
const wchar_t child_variable[] = L"KIRO_TEST_CHILD";

// As a shell reports a process ended by SIGKILL.
const DWORD outright_status = 137;

// In a test program started again by run_child: its work, before any test runs.
class child_work_runner final : public ::testing::Environment {
 public:
  // Without the variable this returns and the tests run as usual. With it, the request is cut at
  // its first newline into the work's name and its argument, and the process ends here.
  void SetUp() override {
    std::wstring request(32768, L'\0');
    // When the buffer is too small the call returns the size it needs, so a length of 32768 or
    // more means that nothing usable was stored.
    const DWORD length = GetEnvironmentVariableW(child_variable, request.data(), 32768);
    if (length == 0 || length >= 32768) return;
    const std::string text = utf8_of(request.substr(0, length));
    const std::size_t cut = text.find('\n');
    const child_work work = child_work_named(text.substr(0, cut));
    // cut is tested before cut + 1 is used: npos + 1 wraps to 0 and would hand the whole text over
    // as the argument. The parent sees the 3 as the child's status.
    if (work == nullptr || cut == std::string::npos) std::_Exit(3);
    work(text.substr(cut + 1));
    std::_Exit(0);
  }
};

// Registered while statics are initialised, before main runs the tests; GoogleTest takes ownership
// of the object.
[[maybe_unused]] ::testing::Environment* const child_runner =
    ::testing::AddGlobalTestEnvironment(new child_work_runner);

}  // namespace

std::string make_scratch_folder() {
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  // On success the length leaves out the closing NUL, so more than MAX_PATH means the buffer was
  // too small.
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  std::random_device seed;
  std::mt19937 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path =
        std::wstring(base, length) + L"kiro-test-" + std::to_wstring(random());
    if (CreateDirectoryW(path.c_str(), nullptr)) return utf8_of(path);
    // A name already taken is worth another random number; after a different error the loop stops
    // and the throw below reports it.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

std::string running_program_folder() {
  wchar_t path[32768];
  const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
  if (length == 0 || length >= 32768) throw std::runtime_error("GetModuleFileNameW failed");
  const std::wstring self(path, length);
  // The separator is kept. Without one, find_last_of gives npos, npos + 1 wraps to 0, and the
  // folder comes out empty.
  return utf8_of(self.substr(0, self.find_last_of(L"\\/") + 1));
}

// Access control lists are left alone: the tests that need a refused file skip.
bool make_unreadable(const std::string&) { return false; }

char folder_separator() { return '\\'; }

bool xml_reader_is_xmllite() { return true; }

bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

node_kind node_at_path(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wide_of(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return {"none", std::nullopt};
  // Tested before the directory bit, because a link to a folder carries both.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {"link", std::nullopt};
  return {(attributes & FILE_ATTRIBUTE_DIRECTORY) ? "other" : "file", std::nullopt};
}

bool has_file_modes() { return false; }

int set_creation_mask(int) { return 0; }

bool make_device(const std::string&, int, int) { return false; }

bool make_fifo(const std::string&) { return false; }

bool tz_applies() { return false; }

void put_tz(const std::optional<std::string>&) {}

int run_child(const char* name, const std::string& argument) {
  // Checked here first, because the child could report an unknown name only as exit status 3.
  if (child_work_named(name) == nullptr) throw std::runtime_error(std::string("no child work ") + name);
  wchar_t self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  if (length == 0 || length >= 32768) throw std::runtime_error("GetModuleFileNameW failed");
  // The same test alone, so that the child's output names it; its work runs before it.
  std::wstring command = L"\"" + std::wstring(self, length) + L"\"";
  // Outside a running test there is no test info, and the child is started without a filter.
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    command += L" --gtest_filter=" +
               wide_of(std::string(test->test_suite_name()) + "." + test->name());
  // The name goes first because the child cuts at the first newline; an argument may hold further
  // newlines and still arrives whole.
  const std::wstring request = wide_of(std::string(name) + "\n" + argument);
  SetEnvironmentVariableW(child_variable, request.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startup, &process);
  // The child got its copy of the environment at creation. Clearing the variable before the check
  // below leaves nothing behind after a failed start, so a process started later does not take up
  // this work.
  SetEnvironmentVariableW(child_variable, nullptr);
  if (!started) throw std::runtime_error("CreateProcessW failed");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // This is the plain exit code, 137 after end_outright, and not a packed status as waitpid gives.
  return static_cast<int>(status);
}

void end_outright() {
  TerminateProcess(GetCurrentProcess(), outright_status);
  std::_Exit(1);  // not reached: the process ends in TerminateProcess
}

bool ended_outright(int status) { return static_cast<DWORD>(status) == outright_status; }

std::vector<termination_request> termination_requests() { return {}; }

void request_termination(int) {}

bool ended_by(int, int) { return false; }
