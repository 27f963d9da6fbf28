// Fuzz target - kiro-next on both files at a time of day, against kiro's own run.
//
// An input is as the run target takes it: five header bytes, then the bytes
// of kiro.chn, the separator line "--kiro.prg--", and the bytes of kiro.prg.
//
//   byte 0   weekday (modulo 7, 0 = Sunday)
//   byte 1   hour (modulo 24)
//   byte 2   minute (modulo 60)
//   byte 3   second (modulo 60)
//   byte 4   bit 0: no kiro.chn at all; bit 1: no kiro.prg at all; the other
//            six bits: the minutes of --within, 1 + 22 times their value
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "next/next.h"
#include "platform/console.h"
#include "run/run.h"
#include "scratch_files.h"

namespace {

struct result {
  int status;
  std::string out, err;
};

result next_with(std::vector<std::string> args, const std::tm& now) {
  std::vector<const char*> argv = {"kiro-next"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  string_sink out, err;
  const int status =
      run_next(static_cast<int>(argv.size()), argv.data(),
               [instant = moment_of_local(now).instant] { return instant; }, out, err);
  return {status, out.text, err.text};
}

std::size_t lines_in(std::string_view text) {
  std::size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_input input;
  if (!put_run_input(data, size, input)) return 0;
  const std::tm now = input.now;
  const int minutes = 1 + (input.flags >> 2) * 22;

  // kiro itself, without colour: its header and then one line a programme.
  string_sink listing, listing_err;
  const int kiro_status = run(data_folder(), [now] { return now; }, listing, listing_err,
                              listing_options{false});
  const result json = next_with({"--json", data_folder()}, now);
  if (kiro_status != 0) {
    // kiro stopped at a file: kiro-next names the problem and writes nothing else.
    require(json.status == 2 && json.out.empty() && !json.err.empty());
    return 0;
  }
  require(json.status == 0 && json.err.empty());
  const nlohmann::json report = nlohmann::json::parse(json.out);  // throws, so stops, when not JSON
  const std::string& shown = listing.text;
  const std::size_t header = shown.find('\n', shown.find("\x8c\xbb\x8d\xdd\x81\x46"));  // 現在：
  require(header != std::string::npos);
  const std::size_t listed = lines_in(std::string_view(shown).substr(header + 1));
  // Before 04:30 kiro-next also answers for the night written on the day before,
  // which kiro no longer lists: those programmes say so.
  std::size_t also_listed = 0;
  for (const nlohmann::json& p : report["programmes"]) also_listed += p["listed"].get<bool>();
  require(also_listed == listed);

  bool any_on_air = false;
  std::size_t starting = 0;
  for (const nlohmann::json& p : report["programmes"]) {
    const bool on_air = p["on_air"].get<bool>();
    const long countdown = p["countdown"].get<long>();
    require(!on_air || countdown > 0);  // on the air until its end, after now
    any_on_air = any_on_air || on_air;
    if (!on_air && countdown > 0 && countdown <= minutes * 60L) ++starting;
    require(p["start"].get<std::string>().size() == 25 && p["end"].get<std::string>().size() == 25);
  }
  require(report["class"] ==
          (any_on_air ? "on-air" : report["programmes"].empty() ? "none" : "coming"));

  // The line is the JSON's text; --within lists exactly those starting that soon.
  const result line = next_with({data_folder()}, now);
  require(line.status == 0 && lines_in(line.out) == 1 && !line.out.starts_with("\n"));
  const result soon = next_with({"--within", std::to_string(minutes), data_folder()}, now);
  require(soon.status == (starting > 0 ? 0 : 1) && lines_in(soon.out) == starting);
  return 0;
}
