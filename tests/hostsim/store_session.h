// Callers of a service that keeps a store: each caller is a session of his
// own on simulated time (a SessionRig), all of them sharing one store in a
// test's folder, one after another or side by side.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hostsim/store/store.h"
#include "session_fixture.h"
#include "temp_folder.h"

namespace hostsim::test {

class StoreSessionTest : public ::testing::Test {
 protected:
  virtual ~StoreSessionTest() = default;
  StoreSessionTest() {
    store::Store::Options options;
    options.clock = [this] { return now_; };
    std::string error;
    store_ = store::Store::Open(dir_ / "host.db", options, error);
    EXPECT_TRUE(store_) << error;
  }

  // What a test gives every caller's session besides the store.
  virtual void Prepare(SessionOptions&) {}

  // A new caller, past the "Press Enter" of his call at "User ID:".
  std::unique_ptr<SessionRig> Caller() {
    auto rig = std::make_unique<SessionRig>();
    rig->options_.store = store_.get();
    Prepare(rig->options_);
    rig->Start();
    EXPECT_TRUE(rig->Expect("Press Enter"));
    rig->Send("\r");
    EXPECT_TRUE(rig->Expect("User ID: "));
    return rig;
  }
  // A caller logged on with `id` and `password`, at the main menu.
  std::unique_ptr<SessionRig> LoggedOn(const std::string& id, const std::string& password) {
    auto rig = Caller();
    rig->Send(id + "\r");
    EXPECT_TRUE(rig->Expect("Password: "));
    rig->Send(password + "\r");
    EXPECT_TRUE(rig->Expect("Enter choice !")) << id;
    return rig;
  }
  // Signs a new member up through the session; his user ID.
  std::string SignUp(const std::string& name, const std::string& password) {
    auto rig = Caller();
    rig->Send("NEW\r");
    EXPECT_TRUE(rig->Expect("Name: "));
    rig->Send(name + "\r");
    EXPECT_TRUE(rig->Expect("Password: "));
    rig->Send(password + "\r");
    EXPECT_TRUE(rig->Expect("Password again: "));
    rig->Send(password + "\r");
    if (!rig->Expect("Your user ID is ")) return "";
    EXPECT_TRUE(rig->Expect("\r\n"));
    std::string id = rig->last().substr(0, rig->last().size() - 2);
    rig->Send("\r");
    EXPECT_TRUE(rig->Expect("Enter choice !"));
    rig->Choose("B");
    EXPECT_TRUE(rig->RunUntilEnded(10 * kMinute));
    return id;
  }

  TempFolder dir_;
  store::UnixTime now_ = 1700000000;  // 14-Nov-2023 22:13 UTC
  std::unique_ptr<store::Store> store_;
};

}  // namespace hostsim::test
