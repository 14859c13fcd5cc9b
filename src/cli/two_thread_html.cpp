#include "cli/two_thread_html.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "export/html_exporter.h"
#include "export/html_format.h"
#include "highlight/large_pages.h"

namespace ostrel::cli {

namespace {

// Each highlighter keeps its line states in a storage of the text it is attached to, and the
// text's list of storages is not shared between threads: each thread gets a view of its own.
class TextOfOneThread final : public TextBuffer {
 public:
  explicit TextOfOneThread(const TextView& text) : text_(text) {}
  [[nodiscard]] int LineCount() const override { return text_.TextView::LineCount(); }
  // Asked for every line: the view's own lookup, without a second virtual call.
  [[nodiscard]] std::string_view Line(int line) const override { return text_.TextView::Line(line); }
  [[nodiscard]] bool ZeroTerminatedLines() const override { return text_.TextView::ZeroTerminatedLines(); }

 private:
  const TextView& text_;
};

// The cores this process may run on (a process kept to one core by its affinity gains nothing
// from a second thread), else the machine's.
unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

// Below this size a second thread costs more than it saves.
constexpr size_t kMinBytes = size_t{1} << 20;
// Where the second thread starts writing, as a share of the text's bytes. Scanning a line costs it
// less than exporting it costs the first thread, which also hands the second one's output on.
constexpr double kSplitShare = 0.6;
// The threads meet within a line or two of the split nearly always (the first token with an
// attribute of its own sets the same formatting on both sides). The second thread keeps its
// formatting at the end of this many lines from the split on; a first thread that met it on none
// of them writes the rest itself.
constexpr size_t kMeetWithin = 4096;
// The second thread's output is kept in blocks of this size, which do not move once written,
// and handed to the output in pieces of at most this size, as the exporters hand theirs.
constexpr size_t kBlock = size_t{8} << 20;
constexpr size_t kWritePiece = size_t{256} << 10;
// Memory stays bounded whatever the text's size: the second thread exports at most this much of
// the text's end (its HTML is about four times as large, held until the first thread reaches it),
// and gives up, leaving the rest to the first thread, if its output waiting to be written reaches
// kMostAhead. Once the first thread has met it, it waits instead while that much is waiting.
constexpr size_t kMostForSecond = size_t{6} << 20;
constexpr size_t kMostAhead = size_t{32} << 20;

// Thrown in the second thread when its output would pass kMostAhead before the threads met.
struct TooFarAhead {};

// What the two threads share, guarded by `mutex`.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  // The second thread's formatting, and the bytes it had written, at the end of line split + i.
  struct LineEnd {
    CustomExporter::Formatting formatting;
    size_t outputSize;
  };
  std::vector<LineEnd> ends;
  // The second thread's output from byte `blocks.front()` on: blocks[i] holds the bytes from
  // (firstBlock + i) * kBlock; blocks written out are given back.
  std::vector<LargeBytes> blocks;
  size_t firstBlock = 0;
  size_t written = 0;
  size_t consumed = 0;    // what the first thread has written of it
  bool met = false;       // the first thread writes the second one's output from now on
  bool done = false;      // the second thread writes nothing more
  bool complete = false;  // its export ran to the end of the text
  std::exception_ptr error;
  // Set by the first thread when it needs nothing more from the second one; read without the lock.
  std::atomic<bool> stop = false;
};

// The first line that starts at or past byte `target` (the last line when none does).
int LineAtOrPast(const TextView& text, size_t target) {
  int low = 0, high = text.LineCount() - 1;
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (text.LineOffset(mid) < target) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

// The second thread: scans down to `split`, exports the rest of the text into `s.blocks`.
void ExportTheEnd(Shared& s, const HighlighterFactory& create, const TextView& text, bool document, int split) {
  try {
    // Made on this thread, the highlighter interns its states into a pool of this thread.
    std::unique_ptr<CustomHighlighter> hl = create();
    TextOfOneThread own(text);
    auto exporter = std::make_unique<HtmlExporter>();
    SetUpHtmlExporter(*exporter, hl.get(), document);
    char* block = nullptr;
    size_t used = kBlock;
    exporter->SetOutputSink([&](std::string_view piece) {
      while (!piece.empty()) {
        if (used == kBlock) {
          {
            std::unique_lock lock(s.mutex);
            // What the first thread consumed may lie ahead of what was handed over (the meeting
            // point counts the exporter's own buffer).
            const auto waiting = [&] { return s.written > s.consumed ? s.written - s.consumed : 0; };
            if (waiting() >= kMostAhead) {
              if (!s.met) throw TooFarAhead{};
              s.changed.wait(lock, [&] { return waiting() < kMostAhead || s.stop.load(); });
              if (s.stop) throw TooFarAhead{};
            }
          }
          LargeBytes fresh(kBlock);
          block = fresh.data();
          used = 0;
          std::lock_guard lock(s.mutex);
          s.blocks.push_back(std::move(fresh));
        }
        const size_t n = std::min(piece.size(), kBlock - used);
        std::memcpy(block + used, piece.data(), n);
        used += n;
        piece.remove_prefix(n);
        std::lock_guard lock(s.mutex);
        s.written += n;
        s.changed.notify_all();
      }
    });
    exporter->SetLineEndHook([&](int line) {
      if (static_cast<size_t>(line - split) < kMeetWithin) {
        std::lock_guard lock(s.mutex);
        s.ends.push_back({exporter->CurrentFormatting(), exporter->OutputSize()});
        s.changed.notify_all();
      }
      return !s.stop.load(std::memory_order_relaxed);
    });
    const ExportResult result = exporter->ExportLineRange(&own, {1, split + 1}, {INT_MAX, INT_MAX});
    std::lock_guard lock(s.mutex);
    s.complete = result == ExportResult::Exported && !s.stop;
  } catch (const TooFarAhead&) {
    // Before the threads met: nothing of this output will be used, the first thread writes alone.
    std::lock_guard lock(s.mutex);
    if (!s.met) {
      s.ends.clear();
      s.blocks.clear();
    }
  } catch (...) {
    std::lock_guard lock(s.mutex);
    s.error = std::current_exception();
  }
  std::lock_guard lock(s.mutex);
  s.done = true;
  s.changed.notify_all();
}

}  // namespace

bool StreamHtmlInTwo(const HighlighterFactory& create, const TextView& text, bool document,
                     const std::function<void(std::string_view)>& write, int splitLine) {
  const int n = text.LineCount();
  const size_t total = text.LineOffset(n);
  std::unique_ptr<CustomHighlighter> hl = create();
  TextOfOneThread own(text);
  const bool twoThreads =
      n >= 2 && hl != nullptr && (splitLine >= 0 ? splitLine < n : UsableCores() >= 2 && total >= kMinBytes);
  if (!twoThreads) return StreamHtml(hl.get(), own, document, write);
  auto exporter = std::make_unique<HtmlExporter>();
  HtmlExporter& a = *exporter;
  SetUpHtmlExporter(a, hl.get(), document);
  if (a.HeaderNeedsBody()) return StreamHtml(hl.get(), own, document, write);

  const auto balanced = static_cast<size_t>(kSplitShare * static_cast<double>(total));
  const int split =
      splitLine >= 0 ? splitLine : LineAtOrPast(text, std::max(balanced, total > kMostForSecond ? total - kMostForSecond : 0));
  Shared s;
  std::thread second([&] { ExportTheEnd(s, create, text, document, split); });
  struct Joiner {
    Shared& s;
    std::thread& second;
    ~Joiner() {
      {
        std::lock_guard lock(s.mutex);
        s.stop = true;
        s.changed.notify_all();
      }
      second.join();
    }
  } joiner{s, second};

  // The first thread writes from the first line until, at the end of a line at or past the split,
  // its formatting is the one the second thread had open there. The wait for the second thread's
  // line end always ends: the second thread never waits for this one, keeps the end of each of the
  // first kMeetWithin lines from the split on before it exports the next line, and says it is done
  // whatever ends its export (the end of the text, an error, or this thread's stop).
  bool met = false;
  bool alone = false;  // the second thread will not tell: the first writes the rest itself
  size_t cut = 0;      // where the second thread's output goes on
  a.SetOutputSink(write);
  a.SetLineEndHook([&](int line) {
    if (line < split || alone) return true;
    const auto index = static_cast<size_t>(line - split);
    std::unique_lock lock(s.mutex);
    if (index < kMeetWithin) s.changed.wait(lock, [&] { return s.ends.size() > index || s.done; });
    if (index >= s.ends.size()) {
      alone = true;
      s.stop = true;
      return true;
    }
    if (s.ends[index].formatting != a.CurrentFormatting()) return true;
    cut = s.ends[index].outputSize;
    met = true;
    s.met = true;
    s.consumed = cut;
    s.changed.notify_all();
    return false;
  });
  if (a.ExportWholeText(&own) == ExportResult::Aborted) return false;
  if (!a.Buffer().empty()) write(a.Buffer());
  if (!met) return true;

  // The rest is the second thread's output from the cut on.
  for (size_t at = cut;;) {
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] { return s.written > at || s.done; });
    if (s.written <= at) {
      if (s.complete) return true;
      if (s.error) std::rethrow_exception(s.error);
      throw std::runtime_error("the second export thread stopped early");
    }
    // Blocks wholly written out are given back (the one being written stays: the second thread
    // only appends to the last block, which is never the one given back).
    while (s.firstBlock < at / kBlock) {
      s.blocks.erase(s.blocks.begin());
      ++s.firstBlock;
    }
    const char* from = s.blocks[at / kBlock - s.firstBlock].data() + at % kBlock;
    const size_t count = std::min({s.written - at, kBlock - at % kBlock, kWritePiece});
    lock.unlock();
    write(std::string_view(from, count));
    at += count;
    lock.lock();
    s.consumed = at;
    s.changed.notify_all();
  }
}

}  // namespace ostrel::cli
