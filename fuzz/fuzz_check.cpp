// Fuzz target - the checker on both files, against the loaders kiro stops at.
//
// An input is the bytes of kiro.chn, the separator line "--kiro.prg--", and
// the bytes of kiro.prg, as the run target takes them after its header.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "check/check.h"
#include "schedule/channels.h"
#include "schedule/programmes.h"
#include "schedule/warnings.h"
#include "scratch_files.h"

namespace {

constexpr std::string_view separator = "\n--kiro.prg--\n";


// Every warning is one: on a line the loader took (or of the whole file), at
// a column inside that line, its found text part of the file.
template <class Loaded>
void require_sound(const std::vector<list_problem>& warnings, const Loaded& loaded,
                   std::string_view text) {
  std::size_t previous = 0;
  for (const list_problem& warning : warnings) {
    require(level_of(warning.code) == problem_level::warning);
    if (warning.line == 0) {
      require(warning.code == problem_code::marker_missing && !loaded.has_marker);
      continue;
    }
    require(warning.line >= previous);
    previous = warning.line;
    bool taken = false;
    for (const std::size_t line : loaded.lines) taken = taken || line == warning.line;
    require(taken && warning.column >= 1);
    require(warning.found.empty() || text.find(warning.found) != std::string_view::npos);
    require(warning.earlier_line < warning.line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view files(reinterpret_cast<const char*>(data), size);
  const auto split = files.find(separator);
  const list_text chn = list_text_of(std::string(files.substr(0, split)));
  const list_text prg = list_text_of(std::string(
      split == std::string_view::npos ? std::string_view{} : files.substr(split + separator.size())));

  const auto channels = parse_channels(chn, report_mode::all_errors);
  const auto programmes = parse_programmes(prg, report_mode::all_errors);
  // The checker fails a file exactly when kiro's own reading of it stops.
  require(channels.problems.has_error() ==
          parse_channels(chn, report_mode::first_error).problems.has_error());
  require(programmes.problems.has_error() ==
          parse_programmes(prg, report_mode::first_error).problems.has_error());

  require_sound(channel_warnings(chn.text, channels), channels, chn.text);
  const channel_table* table = channels.problems.has_error() ? nullptr : &channels.table;
  require_sound(programme_warnings(prg.text, programmes, table), programmes, prg.text);

  // The whole report, from the files: its status is the loaders' verdict, and
  // every line ends in a newline.
  put(data_folder() + "kiro.chn", files.substr(0, split));
  put(data_folder() + "kiro.prg", split == std::string_view::npos
                                    ? std::string_view{}
                                    : files.substr(split + separator.size()));
  string_sink out;
  const int status = check_folder(data_folder(), out);
  require(status == (channels.problems.has_error() || programmes.problems.has_error() ? 1 : 0));
  require(!out.text.empty() && out.text.back() == '\n');
  return 0;
}
