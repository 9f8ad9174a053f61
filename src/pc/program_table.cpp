/*
 * Keeps programs in a vector sorted by upper-cased name. Register and Find both fold the name with
 * DosUpper first, so the case a caller uses makes no difference.
 */
#include "pc/program_table.h"

#include <algorithm>

#include "pc/dos/dos_names.h"

namespace pc {

bool ProgramTable::Register(std::string_view file_name, ProgramEntry entry) {
  const std::string name = DosUpper(file_name);
  // More than four characters are required, so a bare ".COM" is refused.
  const bool program_file = name.size() > 4 && (name.ends_with(".COM") || name.ends_with(".EXE"));
  if (!program_file || !IsDosName(name) || !entry) return false;
  // Finds the first name not below the new one: either the entry to replace or the place that
  // keeps the order.
  auto at = std::lower_bound(programs_.begin(), programs_.end(), name,
                             [](const Program& p, const std::string& n) { return p.name < n; });
  if (at != programs_.end() && at->name == name)
    at->entry = std::move(entry);
  else
    programs_.insert(at, Program{name, std::move(entry)});
  return true;
}

const ProgramEntry* ProgramTable::Find(std::string_view file_name) const {
  const std::string name = DosUpper(file_name);
  // The result points into the vector, so registering another name may invalidate it.
  for (const Program& p : programs_)
    if (p.name == name) return &p.entry;
  return nullptr;
}

std::vector<std::string> ProgramTable::names() const {
  std::vector<std::string> out;
  for (const Program& p : programs_) out.push_back(p.name);
  return out;
}

}  // namespace pc
