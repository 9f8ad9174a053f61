#include "transfer_fixture.h"

#include "hostsim/sim_host_io.h"
#include "pc/keyboard.h"

namespace vanto::test {

namespace {
std::string Trim(std::string s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}
}  // namespace

std::string TestData(std::size_t size, std::uint32_t seed) {
  std::string s(size, '\0');
  std::uint32_t x = seed * 2654435761u + 12345;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345;
    s[i] = static_cast<char>(x >> 23);
  }
  return s;
}

hostsim::bplus::HostOptions OptionsFor(const Mode& mode) {
  hostsim::bplus::HostOptions o;
  o.params.plain_b = mode.plain_b;
  o.params.check_method = mode.check;
  o.params.window_send = mode.window >= 2 ? 1 : 0;
  o.params.window_receive = mode.window >= 2 ? 1 : 0;
  return o;
}

void TransferTest::RunHost(std::function<void(hostsim::HostIo&)> body) {
  host_done_ = false;
  h.world.AddPeer("host", [this, body = std::move(body)](pc::SimPeer& peer) {
    hostsim::SimHostIo io(peer, h.line);
    body(io);
    host_done_ = true;
  });
}

void TransferTest::StartDownload(std::string name, std::string contents,
                                 hostsim::bplus::HostOptions options) {
  RunHost([this, name = std::move(name), contents = std::move(contents),
           options](hostsim::HostIo& io) {
    hostsim::bplus::BPlusHost host(io, options);
    report = host.Download(name, contents);
  });
}

void TransferTest::StartUpload(std::string name, hostsim::bplus::HostOptions options) {
  RunHost([this, name = std::move(name), options](hostsim::HostIo& io) {
    hostsim::bplus::BPlusHost host(io, options);
    report = host.Upload(name);
  });
}

::testing::AssertionResult TransferTest::Shows(std::string_view text, pc::Nanos limit) {
  if (h.RunUntilScreenShows(text, limit)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no \"" << text << "\" on\n" << h.ScreenDump();
}

std::string TransferTest::Message() const { return Trim(h.Row(kMessageRow).substr(1, 78)); }
std::string TransferTest::Prompt() const { return Trim(h.Row(kPromptRow).substr(1, 78)); }

::testing::AssertionResult TransferTest::Finish(pc::Nanos limit) {
  if (auto shown = Shows("Press any key:", limit); !shown) return shown;
  final_message = Message();
  h.Key(pc::key::kEnter);
  if (!h.RunUntil([this] { return host_done_; }, limit))
    return ::testing::AssertionFailure() << "the host did not finish";
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult TransferTest::AnswerRetain(char answer) {
  if (auto shown = Shows("Retain partial file? (Y/N)"); !shown) return shown;
  h.TypeText(std::string(1, answer));
  return ::testing::AssertionSuccess();
}

}  // namespace vanto::test
