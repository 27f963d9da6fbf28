// Problem reports - a companion's -o file, and why it was not written.
#include "report/output_file.h"

#include "report/system_fault.h"
#include "schedule/list_file.h"

// Hands the bytes to replace_file with the timetable's four files as ones to keep apart, and words
// the failure that may come back.
std::optional<replace_failure> write_output_file(const std::string& path, std::string_view bytes,
                                                 const std::string& folder) {
  // `folder` is joined as it stands, so it must bring its own separator: "tt/" gives "tt/kiro.chn"
  // and "tt/kiro.chn~".
  return replace_file(path, bytes,
                      {folder + channel_file_name, folder + programme_file_name,
                       folder + channel_file_name + "~", folder + programme_file_name + "~"});
}

std::string output_file_reason(const replace_failure& failure) {
  using reason = replace_failure::reason;
  switch (failure.why) {
    // Leaves the switch for the return below it, the one place that uses failure.error.
    case reason::system: break;
    case reason::not_regular:
      return "普通のファイルではありません（デバイス、FIFO など）。何も書いていません";
    case reason::folder: return "フォルダです。何も書いていません";
    case reason::kept_apart:
      return "時間割のファイル（kiro.chn、kiro.prg とその ~）です。上書きしません";
    case reason::read_only:
      return "読み出し専用のファイルです。上書きしません（書きこみを許せば書けます）";
  }
  return system_fault_words(failure.error);
}
