/*
 * Splits a command line at its pipes into stages and takes the redirections out of each stage's
 * text. "SORT<A>>B|MORE" gives SORT with input A and output B in append mode, then MORE. Quoted
 * text passes through unsplit, quotes included.
 */
#include "pc/command/command_line.h"

namespace pc::command {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string Trimmed(std::string_view s) {
  const std::size_t i = s.find_first_not_of(kBlanks);
  if (i == std::string_view::npos) return {};
  const std::size_t j = s.find_last_not_of(kBlanks);
  return std::string(s.substr(i, j - i + 1));
}

bool EndsName(char c) { return c == ' ' || c == '\t' || c == '<' || c == '>' || c == '|'; }

}  // namespace

bool SplitCommandLine(std::string_view line, std::vector<PipeStage>& stages) {
  stages.clear();
  PipeStage stage;
  std::string command;
  bool quoted = false;
  // Closes the current stage and resets it for the next. A blank command fails, so an empty line,
  // "DIR|" and "|MORE" are refused; stages may then hold the earlier ones.
  auto finish = [&] {
    stage.command = Trimmed(command);
    if (stage.command.empty()) return false;
    stages.push_back(stage);
    stage = PipeStage{};
    command.clear();
    return true;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') quoted = !quoted;
    if (quoted || (c != '|' && c != '<' && c != '>')) {
      command += c;
      continue;
    }
    if (c == '|') {
      if (!finish()) return false;
      continue;
    }
    // A redirection: its file name follows, after blanks.
    const bool out = c == '>';
    const bool append = out && i + 1 < line.size() && line[i + 1] == '>';
    if (append) ++i;
    std::size_t start = line.find_first_not_of(kBlanks, i + 1);
    if (start == std::string_view::npos) return false;
    std::size_t end = start;
    while (end < line.size() && !EndsName(line[end])) ++end;
    if (end == start) return false;
    std::string name(line.substr(start, end - start));
    if (out) {
      stage.output = std::move(name);
      stage.append = append;
    } else {
      stage.input = std::move(name);
    }
    command += ' ';  // "DIR>X /W" keeps its words apart
    // The loop's own step moves on to `end`, so a pipe or redirection right after the name is
    // still seen.
    i = end - 1;
  }
  return finish();
}

}  // namespace pc::command
