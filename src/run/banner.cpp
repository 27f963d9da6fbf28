// Run control - the banner texts.
#include "run/banner.h"

#include <string>

#include "kiro_version.h"

namespace {

constexpr std::string_view full_width_equals = "\x81\x81";  // ＝
constexpr int rule_width = 39;

// 19 spaces, then: テレビ番組スケジューラ KIRO.EXE Ver <version>
constexpr std::string_view title_line =
    "                   "
    "\x83\x65\x83\x8c\x83\x72\x94\xd4\x91\x67\x83\x58\x83\x50\x83\x57\x83\x85\x81\x5b\x83\x89"
    " KIRO.EXE Ver " KIRO_VERSION "\n";

// 15 spaces, then: Copyright (C) 1995-2026 kiro 開発チーム
constexpr std::string_view authorship_line =
    "               "
    "Copyright (C) 1995-2026 kiro \x8a\x4a\x94\xad\x83\x60\x81\x5b\x83\x80\n";

}  // namespace

void write_banner(output_sink& out) {
  std::string rule;
  for (int i = 0; i < rule_width; ++i) rule += full_width_equals;
  rule += '\n';

  std::string banner = "\n";
  banner += rule;
  banner += title_line;
  banner += authorship_line;
  banner += rule;
  banner += '\n';
  out.write(banner);
}
