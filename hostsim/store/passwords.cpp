/*
 * Makes and checks password hashes with libsodium behind a process-wide gate that limits how many
 * run together. Hashing and checking first make sure the library is initialised, then hold one
 * turn while the work lasts; leaving by any return gives it back.
 */
#include "hostsim/store/passwords.h"

#include <sodium.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace hostsim::store {

namespace {

bool Ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// Bounds how many hashes are worked on at once, and so their memory.
class Turns {
 public:
  // Half the hardware threads: 8 give 4 turns. One thread, or an unknown count of 0, halves to 0
  // and is raised to 1, or Take() would wait forever.
  Turns() : free_(std::max(1u, std::thread::hardware_concurrency() / 2)) {}
  void Take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return free_ > 0; });
    --free_;
  }
  void Give() {
    {
      std::lock_guard lock(mutex_);
      ++free_;
    }
    freed_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  unsigned free_;
};

class Turn {
 public:
  Turn() { turns().Take(); }
  ~Turn() { turns().Give(); }

 private:
  static Turns& turns() {
    static Turns t;
    return t;
  }
};

}  // namespace

std::string HashPassword(std::string_view password) {
  if (!Ready()) return "";
  Turn turn;
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return "";
  return out;
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
  // The size limit includes the closing zero byte.
  if (!Ready() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  Turn turn;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void VerifyNoPassword(std::string_view password) {
  // A hash of nothing anyone can type: made once, then checked against.
  static const std::string nobody = HashPassword(std::string_view("\x01", 1));
  VerifyPassword(nobody, password);
}

}  // namespace hostsim::store
