#include "cli/two_thread_html.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <climits>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/formats.h"
#include "export/html_exporter.h"
#include "highlight/fold_highlighter.h"
#include "highlight/large_pages.h"

namespace ostrel::cli {

namespace {

// Each highlighter keeps its line states in a storage of the text it is attached to, and the
// text's list of storages is not shared between threads: each thread gets a view of its own.
class TextOfOneThread final : public TextBuffer {
 public:
  explicit TextOfOneThread(const TextBuffer& text) : text_(text) {}
  [[nodiscard]] int LineCount() const override { return text_.LineCount(); }
  [[nodiscard]] std::string_view Line(int line) const override { return text_.Line(line); }
  [[nodiscard]] bool ZeroTerminatedLines() const override { return text_.ZeroTerminatedLines(); }

 private:
  const TextBuffer& text_;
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
// The first thread reports its progress, and learns where the second one takes over, every this
// many lines; the second one takes over no nearer than this many lines ahead of the report.
constexpr int kReportEvery = 256;
// The first thread also writes all of the output, the second thread's included, so the second
// one takes over when what is left behind it is up to this many times what the first one still
// has to do before it (measured best on this project's corpora).
constexpr double kSecondShare = 1.25;
// How many lines past the meeting point the formatting may take to agree; should it not by then
// (it practically always agrees within a line or two), the first thread writes the rest alone.
constexpr size_t kRecordedLines = 4096;

// What the two threads share, guarded by `mutex`.
struct Meeting {
  std::mutex mutex;
  std::condition_variable changed;
  int firstAt = 0;          // the first thread's last report: a line it has started
  size_t firstBytes = 0;    // the bytes of the lines before it
  int split = INT_MAX;      // where the second thread writes from; INT_MAX: not chosen yet
  bool abandoned = false;   // the first thread writes the rest alone: the second may stop
  struct Record {
    CustomExporter::Formatting formatting;  // open after line split + i
    size_t outputSize;      // the second thread's bytes up to the end of that line
  };
  std::vector<Record> records;
  // The second thread's output: blocks filled one after the other, `written` bytes in all. Only
  // the second thread writes into them; a block's bytes do not move once written.
  std::vector<LargeBytes> blocks;
  size_t written = 0;
  bool secondDone = false;
  std::exception_ptr secondError;
};

}  // namespace

bool StreamHtmlInTwo(const HighlighterFactory& create, const TextView& text, bool document,
                     const std::function<void(std::string_view)>& write, int splitLine) {
  const int n = text.LineCount();
  const size_t total = text.LineOffset(n);
  std::unique_ptr<CustomHighlighter> first = create();
  TextOfOneThread firstText(text);
  const bool twoThreads = n >= 2 && first != nullptr &&
                          (splitLine >= 0 ? splitLine < n
                                          : UsableCores() >= 2 && total >= kMinBytes);
  if (!twoThreads) return StreamHtml(first.get(), firstText, document, write);

  std::unique_ptr<CustomHighlighter> second = create();
  if (auto* folding = dynamic_cast<CustomFoldHighlighter*>(second.get())) folding->UseOwnRangePool();
  TextOfOneThread secondText(text);
  // Each thread's exporter and counters in memory of their own: variables that both threads
  // write on every line must not share a cache line.
  auto exporterA = std::make_unique<HtmlExporter>();
  auto exporterB = std::make_unique<HtmlExporter>();
  HtmlExporter& a = *exporterA;
  HtmlExporter& b = *exporterB;
  SetUpHtmlExporter(a, first.get(), document);
  SetUpHtmlExporter(b, second.get(), document);
  if (a.HeaderNeedsBody()) return StreamHtml(first.get(), firstText, document, write);

  Meeting m;
  const bool fixed = splitLine >= 0;
  if (fixed) m.split = splitLine;

  // --- the second thread: scans up to the meeting point, then writes to memory
  constexpr size_t kBlock = size_t{8} << 20;
  struct alignas(64) SecondSide {
    int split;
    char* block = nullptr;  // the current block
    size_t blockUsed = kBlock;
  };
  auto secondSide = std::make_unique<SecondSide>(SecondSide{m.split});
  SecondSide& sb = *secondSide;
  b.SetOutputSink([&](std::string_view piece) {
    while (!piece.empty()) {
      if (sb.blockUsed == kBlock) {
        LargeBytes fresh(kBlock);
        sb.block = fresh.data();
        sb.blockUsed = 0;
        std::lock_guard lock(m.mutex);
        m.blocks.push_back(std::move(fresh));
      }
      const size_t n = std::min(piece.size(), kBlock - sb.blockUsed);
      std::memcpy(sb.block + sb.blockUsed, piece.data(), n);
      sb.blockUsed += n;
      piece.remove_prefix(n);
      std::lock_guard lock(m.mutex);
      m.written += n;
      m.changed.notify_all();
    }
  });
  b.SetLinePlan([&](int line) {
    using enum CustomExporter::LineAction;
    if (line < sb.split) {
      if (fixed || line % kReportEvery != 0) return Skip;
      std::lock_guard lock(m.mutex);
      if (m.abandoned) return Stop;
      // Take over here when what is left behind this line is no more than what the first
      // thread still has to write before it.
      const size_t here = text.LineOffset(line);
      if (line >= m.firstAt + kReportEvery &&
          static_cast<double>(total - here) <= kSecondShare * static_cast<double>(here - m.firstBytes)) {
        m.split = sb.split = line;
        return Export;
      }
      return Skip;
    }
    if (line == sb.split) return Export;
    const size_t index = static_cast<size_t>(line - 1 - sb.split);
    if (index >= kRecordedLines && line % kReportEvery != 0) return Export;
    std::lock_guard lock(m.mutex);
    if (m.abandoned) return Stop;
    if (index < kRecordedLines) {
      m.records.push_back({b.CurrentFormatting(), b.OutputSize()});
      m.changed.notify_all();
    }
    return Export;
  });
  std::thread worker([&] {
    try {
      b.ExportWholeText(&secondText);
    } catch (...) {
      std::lock_guard lock(m.mutex);
      m.secondError = std::current_exception();
    }
    std::lock_guard lock(m.mutex);
    m.secondDone = true;
    m.changed.notify_all();
  });
  auto abandon = [&m] {
    std::lock_guard lock(m.mutex);
    m.abandoned = true;
  };
  struct Joiner {
    std::thread& worker;
    const std::function<void()> abandon;
    ~Joiner() {
      abandon();
      worker.join();
    }
  } joiner{worker, abandon};

  // --- the first thread: writes from the start until it meets the second one's output
  struct alignas(64) FirstSide {
    int split;
    bool alone = false;
    bool met = false;
    size_t cut = 0;  // where the second thread's output takes over
  };
  auto firstSide = std::make_unique<FirstSide>(FirstSide{m.split});
  FirstSide& sa = *firstSide;
  a.SetOutputSink(write);
  a.SetLinePlan([&](int line) {
    using enum CustomExporter::LineAction;
    if (line < sa.split) {
      if (!fixed && line % kReportEvery == 0) {
        std::lock_guard lock(m.mutex);
        m.firstAt = line;
        m.firstBytes = text.LineOffset(line);
        sa.split = m.split;
      }
      if (line < sa.split) return Export;
    }
    if (line == sa.split || sa.alone) return Export;
    const size_t index = static_cast<size_t>(line - 1 - sa.split);
    std::unique_lock lock(m.mutex);
    m.changed.wait(lock, [&] { return m.records.size() > index || m.secondDone; });
    if (index >= m.records.size()) {
      sa.alone = m.abandoned = true;  // the second thread ended without it; go on alone
      return Export;
    }
    if (m.records[index].formatting == a.CurrentFormatting()) {
      sa.met = true;
      sa.cut = m.records[index].outputSize;
      return Stop;
    }
    if (index + 1 >= kRecordedLines) sa.alone = m.abandoned = true;
    return Export;
  });
  if (a.ExportWholeText(&firstText) == ExportResult::Aborted) return false;
  if (!a.Buffer().empty()) write(a.Buffer());
  if (!sa.met) return true;

  // The rest is the second thread's output from the cut on.
  for (size_t at = sa.cut;;) {
    std::unique_lock lock(m.mutex);
    m.changed.wait(lock, [&] { return m.written > at || m.secondDone; });
    if (m.written <= at) {
      if (m.secondError) std::rethrow_exception(m.secondError);
      break;
    }
    const char* from = m.blocks[at / kBlock].data() + at % kBlock;
    const size_t n = std::min(m.written - at, kBlock - at % kBlock);
    lock.unlock();
    write(std::string_view(from, n));
    at += n;
  }
  return true;
}

}  // namespace ostrel::cli
