// What the window benchmarks measure with: wall and CPU clocks, peak memory, medians, and keys
// sent to a widget as a user types them.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace ostrel::bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// CPU time of the process (or of the calling thread): on a machine shared with other work the
// wall-clock figures include waiting for a core.
inline double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline double ThreadCpuMs() { return CpuMs(CLOCK_THREAD_CPUTIME_ID); }

// Peak resident memory of the process, in KB; -1 when it cannot be read.
inline long PeakRssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    long value = 0;
    if (key == "VmHWM:" && status >> value) return value;
  }
  return -1;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Wall and CPU milliseconds of `f`.
struct Timed {
  double wall;
  double cpu;
};

template <typename F>
Timed Time(F&& f) {
  const double c0 = CpuMs();
  const auto t0 = Clock::now();
  f();
  return {Ms(t0, Clock::now()), CpuMs() - c0};
}

// A key pressed and released on `w`, typing `text`.
inline void Key(QWidget* w, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(w, &release);
}

}  // namespace ostrel::bench
