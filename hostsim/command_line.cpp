/*
 * Turns the program's arguments into a ListenOptions and builds the help text that describes them.
 * ParseCommandLine takes the arguments one by one, checks a value before storing it, and stops at
 * the first bad one with a message in `error`. Rules that tie several options together (the two
 * ports, or the bind address with the guest's password) wait until the loop is done, so the
 * options may come in any order.
 */
#include "hostsim/command_line.h"

#include <arpa/inet.h>

#include <charconv>
#include <filesystem>
#include <system_error>

#include "hostsim/data_folder.h"
#include "hostsim/option_value.h"

namespace hostsim {

namespace {

// Each call takes a thread and two descriptors.
constexpr int kMostCallers = 10000;

// from_chars stops at the first character it cannot use, so `p == end` is what refuses trailing
// text: "80x" parses as 80 but leaves the x over. A leading blank or plus sign is refused too.
// Both bounds are inclusive. `out` may hold a number even when the answer is false, so use it only
// on true.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
  const char* end = text.data() + text.size();
  const auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty() && out >= low && out <= high;
}

bool IsLoopback(const std::string& address) {
  in_addr a{};
  return inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace

std::string UsageText() {
  // Supplies most of the defaults shown in brackets, so changing one in the struct changes the
  // help as well; the ports and the bind address are written out in the text and must be changed
  // by hand.
  const SessionOptions defaults;
  std::string text =
      "usage: vanto-hostsim [option]...\n"
      "Plays the information service's side of the line for VANTO: listens on a TCP\n"
      "port and serves every caller at once the service's text session.\n"
      "  --port=N          the TCP port to listen on (2323; 0 takes any free port)\n"
      "  --telnet-port=N   a second TCP port, for telnet clients: the service speaks\n"
      "                    telnet there (none; 0 takes any free port)\n"
      "  --bind=ADDR       the IPv4 address to listen on (127.0.0.1)\n"
      "  --data=DIR        the service's folder: its store of members, forums and mail\n"
      "                    (host.db) and the libraries callers upload into (library/,\n"
      "                    pictures/), made and filled on its first start\n"
      "                    (" + DefaultDataFolder() + ")\n"
      "  --library=DIR     the folder of the file library, where uploads go too\n"
      "                    (library/ in the service's folder)\n"
      "  --pictures=DIR    the folder of the picture library (pictures/ in the\n"
      "                    service's folder)\n";
  text += "  --picture-speed=BPS  how fast pictures go out, 300 to 1000000 bits a second (" +
          std::to_string(defaults.picture_bps) + ")\n";
  text += "  --user=ID         the guest account's user ID (" + defaults.user_id + ")\n";
  text += "  --password=TEXT   the guest account's password (" + defaults.password + ");\n";
  text += "                    required with a --bind address other than 127.x.x.x\n";
  text += "  --no-guest        no guest account: members only (they sign up with NEW)\n";
  text += "  --idle=SECONDS    hang up on a caller who types nothing for this long (" +
          std::to_string(defaults.idle_timeout_ms / 1000) + ")\n";
  text += "  --seed=N          what the conference's other callers say, and when (" +
          std::to_string(defaults.conference_seed) + ")\n";
  text += "  --max-callers=N   how many calls are served at once (" +
          std::to_string(ListenOptions{}.max_callers) + "); the next caller is\n"
          "                    told the lines are busy\n";
  text +=
      "  --once            serve one caller, then end\n"
      "  --help            this text\n";
  return text;
}

// Writes straight into `options`: on false, the values accepted before the bad one stay set. An
// option given twice keeps the last value.
bool ParseCommandLine(const std::vector<std::string>& args, ListenOptions& options,
                      std::string& error) {
  bool password_given = false;
  for (const std::string& a : args) {
    std::string v;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      options.help = true;
    } else if (a == "--once") {
      options.once = true;
    } else if (TakeValue(a, "--port", v)) {
      if (!ParseNumber(v, 0, 65535, n)) {
        error = "bad port '" + v + "'";
        return false;
      }
      options.port = static_cast<int>(n);
    } else if (TakeValue(a, "--telnet-port", v)) {
      // Zero is the lowest value accepted, so the -1 that means no telnet port cannot be typed; it
      // has to be in `options` already.
      if (!ParseNumber(v, 0, 65535, n)) {
        error = "bad telnet port '" + v + "'";
        return false;
      }
      options.telnet_port = static_cast<int>(n);
    } else if (TakeValue(a, "--bind", v)) {
      in_addr addr{};
      if (inet_pton(AF_INET, v.c_str(), &addr) != 1) {
        error = "bad address '" + v + "'";
        return false;
      }
      options.bind_address = v;
    } else if (a == "--no-guest") {
      options.session.guest = false;
    } else if (TakeValue(a, "--data", v)) {
      // Refused because an empty `data_dir` already means the default folder.
      if (v.empty()) {
        error = "the data folder must not be empty";
        return false;
      }
      options.data_dir = v;
    } else if (TakeValue(a, "--library", v)) {
      // A folder that is not there would only show up as an empty library
      // once someone called.
      std::error_code ec;
      if (v.empty()) {
        error = "the library folder must not be empty";
        return false;
      }
      // The overloads taking `ec` return false instead of throwing, so a path that cannot be
      // examined is refused here like one that is missing.
      if (!std::filesystem::is_directory(v, ec)) {
        error = "the library folder '" + v + "' " +
                (std::filesystem::exists(v, ec) ? "is not a folder" : "does not exist");
        return false;
      }
      options.session.library_dir = v;
      options.library_given = true;
    } else if (TakeValue(a, "--pictures", v)) {
      if (v.empty()) {
        error = "the picture folder must not be empty";
        return false;
      }
      options.session.picture_dir = v;
      options.pictures_given = true;
    } else if (TakeValue(a, "--picture-speed", v)) {
      if (!ParseNumber(v, 300, 1000000, n)) {
        error = "bad picture speed '" + v + "'";
        return false;
      }
      options.session.picture_bps = static_cast<int>(n);
    } else if (TakeValue(a, "--user", v)) {
      if (v.empty()) {
        error = "the user ID must not be empty";
        return false;
      }
      options.session.user_id = v;
    } else if (TakeValue(a, "--password", v)) {
      if (v.empty()) {
        error = "the password must not be empty";
        return false;
      }
      options.session.password = v;
      password_given = true;
    } else if (TakeValue(a, "--idle", v)) {
      if (!ParseNumber(v, 1, 24 * 3600, n)) {
        error = "bad idle time '" + v + "'";
        return false;
      }
      // The limit of a day keeps the product within int: 86400 seconds make 86,400,000 ms.
      options.session.idle_timeout_ms = static_cast<int>(n * 1000);
    } else if (TakeValue(a, "--max-callers", v)) {
      if (!ParseNumber(v, 1, kMostCallers, n)) {
        error = "bad number of callers '" + v + "' (1 to " + std::to_string(kMostCallers) + ")";
        return false;
      }
      options.max_callers = static_cast<int>(n);
    } else if (TakeValue(a, "--seed", v)) {
      // The upper bound is the largest 32-bit unsigned value, so the cast below loses nothing.
      if (!ParseNumber(v, 0, 0xFFFFFFFFll, n)) {
        error = "bad seed '" + v + "'";
        return false;
      }
      options.session.conference_seed = static_cast<std::uint32_t>(n);
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  // Testing for `> 0` lets through both -1 and 0: with --port=0 --telnet-port=0 the numbers are
  // equal, yet each stands for some free port.
  if (options.telnet_port > 0 && options.telnet_port == options.port) {
    error = "the telnet port must differ from --port (" + std::to_string(options.port) + ")";
    return false;
  }
  // The guest's default password is printed in the usage text: callers from
  // other machines, who could fill the library with uploads, need a real
  // one (or no guest at all).  Giving the printed one again is no better.
  const bool public_password = options.session.password == SessionOptions{}.password;
  if (public_password && options.session.guest && !IsLoopback(options.bind_address)) {
    error = "listening on " + options.bind_address +
            " needs a --password of its own for the guest" +
            (password_given ? ", not the one --help shows" : "") + " (or --no-guest)";
    return false;
  }
  return true;
}

}  // namespace hostsim
