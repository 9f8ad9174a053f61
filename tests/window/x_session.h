// A bare X server for the window's tests (Xvfb on a display number of its
// own, no window manager), and what a user does with a window there: find
// it, type on it, look at it, close it.  The tests poll with a deadline;
// nothing waits a fixed time.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/screenshot/png_file.h"
#include "tmux_session.h"

namespace vanto::test {

inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// What the window tests need; empty when everything is there.
inline std::string MissingXTools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!HaveProgram(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
  return missing.empty() ? "" : missing + " missing (scripts/deps.sh test installs them)";
}

class XServer {
 public:
  // Starts Xvfb with a screen of `width` x `height` and points DISPLAY at
  // it for this process and its children.
  explicit XServer(int width = 1280, int height = 1024) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The server goes with the tests, however they end.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(null_fd, 2);
      const std::string fd = std::to_string(fds[1]);
      const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number when it is ready for clients.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) return;
    display_name_ = ":" + number;
    setenv("DISPLAY", display_name_.c_str(), 1);
    display_ = XOpenDisplay(display_name_.c_str());
    // A window that goes away while it is looked at is no reason to end
    // the tests: the look finds nothing.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  ~XServer() {
    if (display_) XCloseDisplay(display_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ready() const { return display_ != nullptr; }

  // What `window` shows now, or an empty image when it is not there.
  host::RgbImage Capture(unsigned long window) {
    host::RgbImage image;
    XWindowAttributes a{};
    if (!XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable) return image;
    XImage* x = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                          static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!x) return image;
    image.width = a.width;
    image.height = a.height;
    image.rgb.resize(static_cast<std::size_t>(a.width) * a.height * 3);
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      int shift = 0;
      while (mask && !(mask & 1)) mask >>= 1, ++shift;
      return static_cast<std::uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < a.height; ++y)
      for (int xx = 0; xx < a.width; ++xx) {
        const unsigned long p = XGetPixel(x, xx, y);
        *out++ = channel(p, x->red_mask);
        *out++ = channel(p, x->green_mask);
        *out++ = channel(p, x->blue_mask);
      }
    XDestroyImage(x);
    return image;
  }

  // Asks `window` to close, as a window manager does when its close button
  // is pressed (WM_DELETE_WINDOW).
  bool Close(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display_, window, False, NoEventMask, &e);
    XSync(display_, False);
    return sent != 0;
  }

 private:
  pid_t pid_ = -1;
  std::string display_name_;
  Display* display_ = nullptr;
};

// The first window whose name contains `name`; 0 when there is none yet.
inline unsigned long FindWindow(const std::string& name) {
  const std::string out = RunShell("xdotool search --onlyvisible --name " + ShellQuote(name));
  return out.empty() ? 0 : std::strtoul(out.c_str(), nullptr, 10);
}

inline std::string WindowName(unsigned long window) {
  std::string s = RunShell("xdotool getwindowname " + std::to_string(window));
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// Keys in xdotool's names ("F12", "alt+a", "Return"), typed on the window.
inline void Keys(unsigned long window, const std::string& keys) {
  RunShell("xdotool windowfocus --sync " + std::to_string(window) + " key --delay 40 " + keys);
}

inline void Type(unsigned long window, const std::string& text) {
  RunShell("xdotool windowfocus --sync " + std::to_string(window) + " type --delay 40 " +
           ShellQuote(text));
}

}  // namespace vanto::test
