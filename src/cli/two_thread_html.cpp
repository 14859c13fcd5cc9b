#include "cli/two_thread_html.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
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
#include "highlight/fold_highlighter.h"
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
// The first thread reports its progress, and learns where the second one takes over, every this
// many lines; the second one takes over no nearer than two reports ahead of the last one.
constexpr int kReportEvery = 256;
// The first thread also writes all of the output, the second thread's included, so the second
// one takes over the end of what the first one has left when what is left behind the line is up
// to this many times what the first one still has to do before it (measured best on this
// project's corpora), and where it starts on the end of the text it takes as much as the first.
// The first thread, once it met the second one's output, likewise takes over the end of what the
// second one still has, leaving it this many times the rest.
constexpr double kSecondShare = 1.25;
constexpr double kFirstSecondShare = 1.0;
constexpr double kSecondKeeps = 1.5;
// A part keeps the formatting (and state) after each of its first this many lines, where a writer
// coming from above waits for them (they practically always agree within a line or two), and
// after every kSparseRecords-th line further down, which a writer only compares if the part has
// got there: a guessed start inside a comment of tens of thousands of lines agrees only below it.
// A writer that has passed the end of the part goes on alone to the end of the text.
constexpr size_t kRecordedLines = 4096;
constexpr size_t kSparseRecords = 64;
// Whether the line `index` lines past a part's first one has a record, and which.
bool Recorded(size_t index) { return index < kRecordedLines || (index - kRecordedLines) % kSparseRecords == 0; }
size_t RecordSlot(size_t index) {
  return index < kRecordedLines ? index : kRecordedLines + (index - kRecordedLines) / kSparseRecords;
}
// Parts of a text differ in how much work a byte is, so the second thread, done with the end of
// the text before the first one reached it, takes over the end of what the first one still has
// left, as long as that is at least this much and it has not done so this many times.
constexpr size_t kMinTakeOverBytes = size_t{256} << 10;
constexpr int kMaxTakeOvers = 8;
// The second thread's output is kept in blocks of this size.
constexpr size_t kBlock = size_t{8} << 20;
// and handed to the output in pieces of at most this size, as the exporters hand theirs: the
// kernel takes page-cache memory in pieces as large as a write, and megabytes at once came from
// memory first touched, at a tenth of the speed, far more often than smaller pieces.
constexpr size_t kWritePiece = size_t{256} << 10;

// The state a highlighter stood in at the end of a line, as TokenStateValue tells it; not known
// where it is more than a number (or the language has no such numbers).
struct StateAt {
  bool known = false;
  std::intptr_t value = 0;
};

// The state at the end of the line before the one an exporter is about to write: its line-end
// hook keeps the last one.
class LineEndStates {
 public:
  LineEndStates(CustomHighlighter& hl, bool values) : hl_(hl), values_(values) {}
  void Attach(CustomExporter& e) {
    if (values_) e.SetLineEndHook([this](int line) { Ended(line); });
  }
  void Ended(int line) {
    last_ = line;
    state_.known = hl_.TokenStateValue(state_.value);
  }
  [[nodiscard]] StateAt Before(int line) const { return last_ == line - 1 ? state_ : StateAt{}; }

 private:
  CustomHighlighter& hl_;
  bool values_;
  int last_ = -1;
  StateAt state_;
};

// A part of the output the second thread writes into memory: from line `split` on, until its
// formatting agrees with that of the part it wrote before (which starts further down), or to the
// end of the text.
struct Part {
  explicit Part(int from) : split(from) {}
  int split;
  struct Record {
    CustomExporter::Formatting formatting;  // open after line split + i
    size_t outputSize;                      // this part's bytes up to the end of that line
    StateAt state;                          // the highlighter's state there
  };
  std::vector<Record> records;
  // Blocks filled one after the other, `written` bytes in all; a block's bytes do not move once
  // written.
  std::vector<LargeBytes> blocks;
  size_t written = 0;
  bool done = false;      // no more bytes will come
  bool complete = false;  // the part's export ended normally
  // The part this one hands over to and the byte of its output from which that one goes on;
  // null: this part runs to the end of the text.
  Part* next = nullptr;
  size_t nextFrom = 0;
};

// What the two threads share, guarded by `mutex`.
struct Meeting {
  std::mutex mutex;
  std::condition_variable changed;
  int firstAt = 0;            // the first thread's last report: a line it has started
  size_t firstBytes = 0;      // the bytes of the lines before it
  bool firstMeeting = false;  // the first thread passed the start of the part it meets
  bool abandoned = false;     // the first thread writes the rest alone: the second may stop
  // In the order the second thread writes them: each starts above the one before.
  std::vector<std::unique_ptr<Part>> parts;
  // The second thread's last report while it writes the end of the text (a line it has started,
  // and the bytes before it), and the part of the first thread that takes over the end of it.
  int secondAt = -1;
  size_t secondBytes = 0;
  Part* firstPart = nullptr;
  std::exception_ptr secondError;
  // The language tells its states as numbers: a part may start from a guessed state, and meets
  // another only where both the formatting and the state agree.
  bool values = false;
};

// Writes what an exporter hands over into the blocks of `part`.
class PartWriter {
 public:
  PartWriter(Meeting& m, Part& part) : m_(m), part_(part) {}
  void operator()(std::string_view piece) {
    while (!piece.empty()) {
      if (used_ == kBlock) {
        LargeBytes fresh(kBlock);
        block_ = fresh.data();
        used_ = 0;
        std::lock_guard lock(m_.mutex);
        part_.blocks.push_back(std::move(fresh));
      }
      const size_t n = std::min(piece.size(), kBlock - used_);
      std::memcpy(block_ + used_, piece.data(), n);
      used_ += n;
      piece.remove_prefix(n);
      std::lock_guard lock(m_.mutex);
      part_.written += n;
      m_.changed.notify_all();
    }
  }

 private:
  Meeting& m_;
  Part& part_;
  char* block_ = nullptr;
  size_t used_ = kBlock;
};

// Whether a writer coming from above, about to write `line` with the formatting `current` open
// and its highlighter in `state`, meets `part` (which starts above `line`) there: Yes when the
// part had the same formatting open after the line before (and, where parts may start from a
// guess, the same state), with `from` set to the part's byte that follows; Never when the part
// will not tell (it ended, or was given up, before that line), and the writer goes on alone.
enum class Meet : std::uint8_t { Yes, No, Never };
Meet MeetPart(Meeting& m, Part& part, int line, const CustomExporter::Formatting& current, StateAt state,
              size_t& from) {
  const size_t index = static_cast<size_t>(line - 1 - part.split);
  if (!Recorded(index)) return Meet::No;
  const size_t slot = RecordSlot(index);
  std::unique_lock lock(m.mutex);
  if (index < kRecordedLines) {
    m.changed.wait(lock, [&] { return part.records.size() > slot || part.done || m.abandoned; });
  }
  if (slot >= part.records.size()) {
    // The part ended without that line; or, far down, has not got there yet.
    return part.done || m.abandoned ? Meet::Never : Meet::No;
  }
  const Part::Record& r = part.records[slot];
  const bool sameState = !m.values || (state.known && r.state.known && state.value == r.state.value);
  if (r.formatting == current && sameState) {
    from = r.outputSize;
    return Meet::Yes;
  }
  return Meet::No;
}

// The first line from `low` on that starts at or past byte `target`; `high` when none before it does.
int LineAtOrPast(const TextView& text, size_t target, int low, int high) {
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

// A highlighter from `create` that does no more than the export needs: one whose folds decide
// nothing about its tokens keeps no fold blocks (the markup languages spend a tenth of their
// time on them).
std::unique_ptr<CustomHighlighter> CreateForExport(const HighlighterFactory& create) {
  std::unique_ptr<CustomHighlighter> hl = create();
  auto* folding = dynamic_cast<CustomFoldHighlighter*>(hl.get());
  if (folding != nullptr && !folding->FoldsShapeTokens()) {
    for (int i = 0; i < folding->FoldConfigCount(); ++i) {
      if (CustomFoldConfig* config = folding->FoldConfigAt(i)) config->SetEnabled(false);
    }
  }
  return hl;
}

}  // namespace

bool StreamHtmlInTwo(const HighlighterFactory& create, const TextView& text, bool document,
                     const std::function<void(std::string_view)>& write, int splitLine, int takeOverLine,
                     int firstTakeOverLine, bool guessAtSplit) {
  const int n = text.LineCount();
  const size_t total = text.LineOffset(n);
  std::unique_ptr<CustomHighlighter> first = CreateForExport(create);
  TextOfOneThread firstText(text);
  const bool twoThreads =
      n >= 2 && first != nullptr && (splitLine >= 0 ? splitLine < n : UsableCores() >= 2 && total >= kMinBytes);
  if (!twoThreads) return StreamHtml(first.get(), firstText, document, write);

  std::unique_ptr<CustomHighlighter> second = CreateForExport(create);
  if (auto* folding = dynamic_cast<CustomFoldHighlighter*>(second.get())) folding->UseOwnRangePool();
  TextOfOneThread secondText(text);
  // Each thread's exporter and counters in memory of their own: variables that both threads
  // write on every line must not share a cache line.
  auto exporterA = std::make_unique<HtmlExporter>();
  HtmlExporter& a = *exporterA;
  SetUpHtmlExporter(a, first.get(), document);
  if (a.HeaderNeedsBody()) return StreamHtml(first.get(), firstText, document, write);

  Meeting m;
  const bool fixed = splitLine >= 0;
  // Both highlighters then give the same tokens from a line end on exactly when they tell the same
  // number there.
  m.values = first->TokenStatesHaveValues() && second->TokenStatesHaveValues();
  // Then the second thread need not scan down to where it starts: it starts from a guess, and
  // its output counts from the line where its state and formatting meet those of the thread
  // writing above it (a guess is mostly right, or right again within a line or two).
  const bool guess = m.values && (!fixed || guessAtSplit);
  std::unique_ptr<Part> firstPart;
  if (fixed) {
    m.parts.push_back(std::make_unique<Part>(splitLine));
    if (takeOverLine >= 0 && takeOverLine < splitLine) m.parts.push_back(std::make_unique<Part>(takeOverLine));
    // Known from the start, so that the second thread looks for it; dropped (done without a
    // byte) should the first thread meet the second one's output only below it. The first thread
    // takes over only from the end of the text, which it does not meet when the second one took
    // over from it.
    if (m.parts.size() == 1 && firstTakeOverLine > splitLine && firstTakeOverLine < n) {
      firstPart = std::make_unique<Part>(firstTakeOverLine);
      m.firstPart = firstPart.get();
    }
  }

  // --- the second thread: scans down to where it takes over, writes the end of the text to
  // memory, then takes over the end of what the first thread has left, as long as that pays
  std::thread worker([&] {
    try {
      // The scan keeps the states of every checkpointEvery-th line with the text, where the parts
      // taken over later start. Tests take over at any line.
      const int checkpointEvery = fixed ? 1 : kReportEvery;
      second->AttachToText(secondText);
      struct Detach {
        CustomHighlighter& hl;
        TextBuffer& text;
        ~Detach() { hl.DetachFromText(text); }
      } detach{*second, secondText};

      // The end of the text, from the line where the work left on both sides balances.
      struct alignas(64) Side {
        int split = INT_MAX;
        Part* meet = nullptr;  // the first thread's part that takes over the end of this one
      };
      auto side = std::make_unique<Side>();
      if (fixed) {
        side->split = splitLine;
        side->meet = m.firstPart;
      }
      Part* part = fixed ? m.parts[0].get() : nullptr;
      auto exporterB = std::make_unique<HtmlExporter>();
      HtmlExporter& b = *exporterB;
      SetUpHtmlExporter(b, second.get(), document);
      b.SetCheckpointEvery(checkpointEvery);
      LineEndStates endsB(*second, m.values);
      endsB.Attach(b);
      std::unique_ptr<PartWriter> writer = fixed ? std::make_unique<PartWriter>(m, *part) : nullptr;
      // Starts the part of the end of the text at `line` (under the mutex).
      auto startEndPart = [&](int line) {
        side->split = line;
        m.parts.push_back(std::make_unique<Part>(line));
        part = m.parts.back().get();
        writer = std::make_unique<PartWriter>(m, *part);
      };
      // Nothing comes before the meeting point but the header, which stays with the part.
      b.SetOutputSink([&](std::string_view piece) {
        if (writer) (*writer)(piece);
      });
      b.SetLinePlan([&](int line) {
        using enum CustomExporter::LineAction;
        if (line < side->split) {
          if (fixed || line % kReportEvery != 0) return Skip;
          std::lock_guard lock(m.mutex);
          if (m.abandoned) return Stop;
          // Take over here when what is left behind this line is no more than what the first
          // thread still has to write before it.
          const size_t here = text.LineOffset(line);
          if (line >= m.firstAt + 2 * kReportEvery &&
              static_cast<double>(total - here) <= kFirstSecondShare * static_cast<double>(here - m.firstBytes)) {
            startEndPart(line);
            return Export;
          }
          return Skip;
        }
        if (line == side->split) return Export;
        const size_t index = static_cast<size_t>(line - 1 - side->split);
        if (Recorded(index) || line % kReportEvery == 0) {
          std::lock_guard lock(m.mutex);
          if (m.abandoned) return Stop;
          // The record comes first: the first thread may need it to get to where it meets this
          // part, before it can write the lines that this part waits for below.
          if (Recorded(index)) part->records.push_back({b.CurrentFormatting(), b.OutputSize(), endsB.Before(line)});
          if (line % kReportEvery == 0 && side->meet == nullptr) {
            m.secondAt = line;
            m.secondBytes = text.LineOffset(line);
            side->meet = m.firstPart;
          }
          m.changed.notify_all();
        }
        if (side->meet != nullptr && line > side->meet->split) {
          // The first thread took over the end of this part.
          size_t from = 0;
          switch (MeetPart(m, *side->meet, line, b.CurrentFormatting(), endsB.Before(line), from)) {
            case Meet::Yes: {
              std::lock_guard lock(m.mutex);
              part->next = side->meet;
              part->nextFrom = from;
              return Stop;
            }
            case Meet::Never: side->meet = nullptr; break;
            case Meet::No: break;
          }
        }
        return Export;
      });
      // From a guess the second thread starts at once, at the line where the work left on both
      // sides balances while the first thread is still at the top.
      bool guessed = false;
      if (guess && fixed) {
        guessed = true;
      } else if (guess) {
        int line =
            LineAtOrPast(text, static_cast<size_t>(static_cast<double>(total) / (1 + kFirstSecondShare)), 0, n - 1);
        line -= line % kReportEvery;
        std::lock_guard lock(m.mutex);
        if (!m.abandoned && line >= m.firstAt + 2 * kReportEvery) {
          startEndPart(line);
          guessed = true;
        }
      }
      if (guessed) {
        b.ExportLineRange(&secondText, {1, side->split + 1}, {INT_MAX, INT_MAX});
      } else {
        b.ExportWholeText(&secondText);
      }
      auto finish = [&](Part& p) {
        std::lock_guard lock(m.mutex);
        p.done = p.complete = true;
        m.changed.notify_all();
      };
      // Without a part the first thread finished before a meeting point was found.
      if (part != nullptr) finish(*part);

      // The end of what the first thread has left, again and again.
      for (int k = 1; part != nullptr && k <= kMaxTakeOvers; ++k) {
        Part* older = part;
        {
          std::lock_guard lock(m.mutex);
          if (m.abandoned) break;
          if (fixed) {
            if (static_cast<size_t>(k) >= m.parts.size()) break;
            part = m.parts[static_cast<size_t>(k)].get();
          } else {
            if (m.firstMeeting) break;
            const size_t end = text.LineOffset(older->split);
            if (end < m.firstBytes + kMinTakeOverBytes) break;
            // What is left behind the line against what the first thread has before it.
            const auto target = static_cast<size_t>(
                (static_cast<double>(end) + kSecondShare * static_cast<double>(m.firstBytes)) / (1 + kSecondShare));
            const int low = m.firstAt + 2 * kReportEvery, high = older->split - 1;
            if (low >= high) break;
            int lo = LineAtOrPast(text, target, low, high);
            lo -= lo % checkpointEvery;  // where a scan can start; the first thread reports there too
            if (lo < m.firstAt + 2 * kReportEvery) break;
            m.parts.push_back(std::make_unique<Part>(lo));
            part = m.parts.back().get();
          }
        }
        // The same exporter again: its buffer has been touched already.
        HtmlExporter& e = b;
        PartWriter partWriter(m, *part);
        e.SetOutputSink([&](std::string_view piece) { partWriter(piece); });
        bool alone = false;
        e.SetLinePlan([&](int line) {
          using enum CustomExporter::LineAction;
          if (line == part->split || alone) return Export;
          const size_t index = static_cast<size_t>(line - 1 - part->split);
          if (line <= older->split) {
            if (!Recorded(index) && line % kReportEvery != 0) return Export;
            std::lock_guard lock(m.mutex);
            if (m.abandoned) return Stop;
            if (Recorded(index)) {
              part->records.push_back({e.CurrentFormatting(), e.OutputSize(), endsB.Before(line)});
              m.changed.notify_all();
            }
            return Export;
          }
          size_t from = 0;
          switch (MeetPart(m, *older, line, e.CurrentFormatting(), endsB.Before(line), from)) {
            case Meet::Yes: {
              std::lock_guard lock(m.mutex);
              part->next = older;
              part->nextFrom = from;
              return Stop;
            }
            case Meet::Never: alone = true; return Export;
            case Meet::No: return Export;
          }
          return Export;
        });
        e.ExportLineRange(&secondText, {1, part->split + 1}, {INT_MAX, INT_MAX});
        finish(*part);
      }
    } catch (...) {
      std::lock_guard lock(m.mutex);
      m.secondError = std::current_exception();
    }
    std::lock_guard lock(m.mutex);
    for (auto& p : m.parts) p->done = true;
    m.changed.notify_all();
  });
  auto abandon = [&m] {
    std::lock_guard lock(m.mutex);
    m.abandoned = true;
    m.changed.notify_all();
  };
  struct Joiner {
    std::thread& worker;
    const std::function<void()> abandon;
    ~Joiner() {
      abandon();
      worker.join();
    }
  } joiner{worker, abandon};

  // --- the first thread: writes from the start until it meets the part the second thread wrote
  // nearest the top
  struct alignas(64) FirstSide {
    int split = INT_MAX;
    Part* part = nullptr;
    bool alone = false;
    bool met = false;
    size_t cut = 0;  // where that part's output takes over
    // Taking over the end of the second thread's part: the lines down to own->split are scanned
    // without being written, and the output from `ownFrom` on goes to `own`.
    Part* own = nullptr;
    size_t ownFrom = 0;
    size_t sent = 0;  // bytes handed to the output sink so far
  };
  auto firstSide = std::make_unique<FirstSide>();
  LineEndStates endsA(*first, m.values);
  endsA.Attach(a);
  FirstSide& sa = *firstSide;
  auto learnSplit = [&] {
    if (m.parts.empty()) return;
    sa.part = m.parts.back().get();
    sa.split = sa.part->split;
  };
  if (fixed) learnSplit();
  std::unique_ptr<PartWriter> ownWriter;
  a.SetOutputSink([&](std::string_view piece) {
    if (sa.own != nullptr) {
      const size_t toWrite = sa.ownFrom > sa.sent ? std::min(piece.size(), sa.ownFrom - sa.sent) : 0;
      if (toWrite > 0) write(piece.substr(0, toWrite));
      (*ownWriter)(piece.substr(toWrite));
    } else {
      write(piece);
    }
    sa.sent += piece.size();
  });
  // Whether to take over the end of the second thread's part, having met it before `line`: from
  // a line far enough ahead of the second thread for it to learn of it in time.
  auto takeOver = [&](int line) -> Part* {
    std::lock_guard lock(m.mutex);
    if (fixed) {
      if (m.firstPart != nullptr && m.firstPart->split <= line) {
        m.firstPart->done = true;
        m.changed.notify_all();
        return nullptr;
      }
      return m.firstPart;
    }
    // Only from the end of the text, while the second thread still writes it.
    if (sa.part != m.parts.front().get() || sa.part->done) return nullptr;
    if (m.secondAt < 0 || total < m.secondBytes + kMinTakeOverBytes) return nullptr;
    const auto target = static_cast<size_t>(
        (kSecondKeeps * static_cast<double>(total) + static_cast<double>(m.secondBytes)) / (1 + kSecondKeeps));
    const int low = std::max(line, m.secondAt + 2 * kReportEvery), high = n - 1;
    if (low >= high) return nullptr;
    firstPart = std::make_unique<Part>(LineAtOrPast(text, target, low, high));
    m.firstPart = firstPart.get();
    return m.firstPart;
  };
  a.SetLinePlan([&](int line) {
    using enum CustomExporter::LineAction;
    if (sa.own != nullptr) {
      if (line <= sa.own->split) return line < sa.own->split ? Skip : Export;
      const size_t index = static_cast<size_t>(line - 1 - sa.own->split);
      if (Recorded(index)) {
        std::lock_guard lock(m.mutex);
        sa.own->records.push_back({a.CurrentFormatting(), a.OutputSize() - sa.ownFrom, endsA.Before(line)});
        m.changed.notify_all();
      }
      return Export;
    }
    if (line < sa.split) {
      if (!fixed && line % kReportEvery == 0) {
        std::lock_guard lock(m.mutex);
        m.firstAt = line;
        m.firstBytes = text.LineOffset(line);
        learnSplit();
      }
      if (line < sa.split) return Export;
    }
    if (line == sa.split) {
      std::lock_guard lock(m.mutex);
      m.firstMeeting = true;
      return Export;
    }
    if (sa.alone) return Export;
    if (fixed && line > sa.split + 1) {
      // Met only below the line the first thread was to take over from: the second one must not
      // wait for it.
      std::lock_guard lock(m.mutex);
      if (m.firstPart != nullptr && m.firstPart->split < line) {
        m.firstPart->done = true;
        m.changed.notify_all();
      }
    }
    switch (MeetPart(m, *sa.part, line, a.CurrentFormatting(), endsA.Before(line), sa.cut)) {
      case Meet::Yes:
        sa.met = true;
        if (Part* own = takeOver(line)) {
          sa.ownFrom = a.OutputSize();
          ownWriter = std::make_unique<PartWriter>(m, *own);
          sa.own = own;
          return line < own->split ? Skip : Export;
        }
        return Stop;
      case Meet::Never:
        sa.alone = true;
        abandon();
        return Export;
      case Meet::No: return Export;
    }
    return Export;
  });
  if (a.ExportWholeText(&firstText) == ExportResult::Aborted) return false;
  if (!a.Buffer().empty()) write(a.Buffer());
  {
    std::lock_guard lock(m.mutex);
    if (sa.own != nullptr) sa.own->complete = true;
    if (m.firstPart != nullptr) m.firstPart->done = true;
    m.changed.notify_all();
  }
  if (!sa.met) return true;

  // The rest is the second thread's output: the part met from the cut on, then the part it
  // hands over to from its byte, and so on.
  size_t at = sa.cut;
  for (Part* part = sa.part;;) {
    Part& p = *part;
    for (;;) {
      std::unique_lock lock(m.mutex);
      m.changed.wait(lock, [&] { return p.written > at || p.done; });
      if (p.written <= at) break;
      const char* from = p.blocks[at / kBlock].data() + at % kBlock;
      const size_t count = std::min({p.written - at, kBlock - at % kBlock, kWritePiece});
      lock.unlock();
      write(std::string_view(from, count));
      at += count;
    }
    std::unique_lock lock(m.mutex);
    if (!p.complete) {
      if (m.secondError) std::rethrow_exception(m.secondError);
      throw std::runtime_error("the second export thread stopped early");
    }
    if (p.next == nullptr) break;
    at = p.nextFrom;
    part = p.next;
  }
  return true;
}

}  // namespace ostrel::cli
