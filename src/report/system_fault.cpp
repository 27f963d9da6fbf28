// Problem reports - a system's failure in plain Japanese.
#include "report/system_fault.h"

std::string system_fault_words(const io_error& error) {
  switch (error.fault) {
    case io_fault::missing: return "ありません";
    case io_fault::not_permitted: return "許可がありません";
    case io_fault::not_a_folder: return "フォルダではありません";
    case io_fault::is_a_folder: return "ファイルではなくフォルダです";
    case io_fault::not_regular: return "普通のファイルではありません（デバイス、FIFO など）";
    case io_fault::dangling_link: return "リンク先のないシンボリックリンクです";
    case io_fault::no_space: return "ディスクに空きがありません";
    case io_fault::read_only: return "読み出し専用のファイルシステムです";
    case io_fault::too_large: return "大きすぎます";
    case io_fault::no_memory: return "メモリが足りません";
    // Named instead of left to a default, so a compiler's enum check can point out a fault added
    // later.
    case io_fault::busy:
    case io_fault::none:
    case io_fault::other: break;
  }
  return "システムの説明: " + error.words;
}
