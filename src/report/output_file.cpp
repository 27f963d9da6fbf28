// Problem reports - why a companion's -o file was not written.
#include "report/output_file.h"

std::string output_file_reason(const replace_failure& failure) {
  using reason = replace_failure::reason;
  switch (failure.why) {
    case reason::system: break;
    case reason::not_regular:
      return "普通のファイルではありません（デバイス、FIFO など）。何も書いていません";
    case reason::folder: return "フォルダです。何も書いていません";
    case reason::kept_apart:
      return "時間割のファイル（kiro.chn、kiro.prg とその ~）です。上書きしません";
    case reason::read_only:
      return "読み出し専用のファイルです。上書きしません（書きこみを許せば書けます）";
  }
  return failure.error.words;
}
