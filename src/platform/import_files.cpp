// Platform layer - what the import's files are called, the same on every system.
#include "platform/import_files.h"

bool is_temporary_name(std::string_view name) {
  for (const std::string_view target : {".kiro.chn.", ".kiro.prg.", ".kiro.chn~.", ".kiro.prg~."}) {
    if (!name.starts_with(target) || name.size() != target.size() + 6) continue;
    for (const char c : name.substr(target.size()))
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
  }
  return false;
}
