// How fast a run's titles reach Memo, offscreen: TForm1's AppendTitle inside one run's edit
// block, against QPlainTextEdit::appendPlainText line by line as the baseline. "InRun" times
// what the time label measures (the appends while the run lasts); "WithRepaint" adds closing
// the edit block, its layout and the repaint that follow the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/Unit1.h"
#include "core/platform/linux_file_system.h"
#include "core/run/parse_command.h"

namespace htmltitles {
namespace {

std::vector<std::string> Titles(std::int64_t count) {
  std::vector<std::string> titles;
  titles.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    titles.push_back("the title of sample page number " + std::to_string(i));
  }
  return titles;
}

// A shown window with its first paint done.
class BenchWindow {
 public:
  BenchWindow() : form(settings) {
    form.show();
    QCoreApplication::processEvents();
  }
  QPlainTextEdit& memo() { return *form.findChild<QPlainTextEdit*>("Memo"); }

  LocaleFormatSettings settings;
  TForm1 form;
};

void AppendInOneRun(TForm1& form, const std::vector<std::string>& titles) {
  form.ClearTitles();
  for (const std::string& title : titles) {
    form.AppendTitle({}, title);
  }
}

// The appends to Memo, each benchmark run once per argument.
struct AppendBenchmark {
  const char* name;
  // Through a run's edit block as the window appends, or QPlainTextEdit::appendPlainText
  // line by line.
  bool in_run = false;
  // Whether closing the edit block, the layout and the repaint after the run are timed.
  bool repaint_timed = false;
  // One title of the argument's length that offers no place to break the line, or the
  // argument's number of sample titles.
  bool one_unbreakable_title = false;
  std::vector<std::int64_t> arguments;
  // One iteration each: the slow ones take seconds.
  bool once = false;
};

const AppendBenchmark kAppendBenchmarks[] = {
    // What the time label measures.
    {.name = "BM_AppendTitleInRun", .in_run = true, .arguments = {10'000, 100'000}},
    {.name = "BM_AppendTitleWithRepaint",
     .in_run = true,
     .repaint_timed = true,
     .arguments = {10'000, 100'000}},
    // The baseline.
    {.name = "BM_AppendPlainTextWithRepaint",
     .repaint_timed = true,
     .arguments = {10'000, 100'000},
     .once = true},
    // The time should grow with the title's length, not its square.
    {.name = "BM_AppendUnbreakableTitleWithRepaint",
     .in_run = true,
     .repaint_timed = true,
     .one_unbreakable_title = true,
     .arguments = {100'000, 1'000'000, 10'000'000},
     .once = true},
};

void RunAppendBenchmark(benchmark::State& state, const AppendBenchmark& bench) {
  BenchWindow window;
  const std::vector<std::string> titles =
      bench.one_unbreakable_title
          ? std::vector<std::string>{std::string(static_cast<std::size_t>(state.range(0)), 'b')}
          : Titles(state.range(0));
  for (auto _ : state) {
    if (bench.in_run) {
      TForm1::TitlesEditScope run(window.form);
      AppendInOneRun(window.form, titles);
      if (!bench.repaint_timed) {
        state.PauseTiming();
      }
    } else {
      window.memo().clear();
      for (const std::string& title : titles) {
        window.memo().appendPlainText(QString::fromStdString(title));
      }
    }
    QCoreApplication::processEvents();
    if (!bench.repaint_timed) {
      state.ResumeTiming();
    }
  }
  if (bench.one_unbreakable_title) {
    state.SetBytesProcessed(state.iterations() * state.range(0));
  }
}

void RegisterAppendBenchmarks() {
  for (const AppendBenchmark& bench : kAppendBenchmarks) {
    benchmark::internal::Benchmark* registered =
        benchmark::RegisterBenchmark(bench.name, RunAppendBenchmark, bench);
    for (const std::int64_t argument : bench.arguments) {
      registered->Arg(argument);
    }
    registered->Unit(benchmark::kMillisecond);
    if (bench.once) {
      registered->Iterations(1);
    }
  }
}

// A whole run over the folder in HTMLTITLES_BENCH_FOLDER (for example 10,000 pages from
// make_corpus), once through the window's click handler and once through the core alone
// with a sink that keeps nothing: the window's share of a run is their ratio.
const char* BenchFolder() {
  return std::getenv("HTMLTITLES_BENCH_FOLDER");
}

bool HaveBenchFolder(benchmark::State& state) {
  if (BenchFolder() == nullptr) {
    state.SkipWithError("HTMLTITLES_BENCH_FOLDER is not set");
    return false;
  }
  return true;
}

// A window whose directory box names the benchmark's folder.
std::unique_ptr<BenchWindow> WindowOverBenchFolder() {
  auto window = std::make_unique<BenchWindow>();
  window->form.findChild<QLineEdit*>("Edit")->setText(QString::fromLocal8Bit(BenchFolder()));
  return window;
}

// The seconds the time label shows: the run up to its last title, without the layout after.
double ShownSeconds(const TForm1& form) {
  return form.findChild<QLabel*>("Label3")->text().section(' ', 2, 2).toDouble();
}

void BM_WindowRun(benchmark::State& state) {
  if (!HaveBenchFolder(state)) {
    return;
  }
  const std::unique_ptr<BenchWindow> window = WindowOverBenchFolder();
  double shown_seconds = 0;
  for (auto _ : state) {
    window->form.ButtonClick();
    shown_seconds += ShownSeconds(window->form);
  }
  state.counters["titles"] = window->memo().blockCount();
  state.counters["shown_ms"] = 1000 * shown_seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowRun)->Unit(benchmark::kMillisecond)->MinTime(2);

// What repainting during a long run costs: runs with and without the repaints, one after the
// other in the same window, so that the machine's drift touches both alike.
void BM_WindowRunRepaintCost(benchmark::State& state) {
  if (!HaveBenchFolder(state)) {
    return;
  }
  const std::unique_ptr<BenchWindow> window = WindowOverBenchFolder();
  using Clock = std::chrono::steady_clock;
  Clock::duration with_repaints{};
  Clock::duration without{};
  const auto timed_run = [&window](Clock::duration interval) {
    window->form.SetRunRepaintInterval(interval);
    const Clock::time_point start = Clock::now();
    window->form.ButtonClick();
    return Clock::now() - start;
  };
  for (auto _ : state) {
    with_repaints += timed_run(RunKeepAlive::kInterval);
    without += timed_run(std::chrono::hours(24));
  }
  window->form.SetRunRepaintInterval(RunKeepAlive::kInterval);
  const auto ms = [&state](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() /
           static_cast<double>(state.iterations());
  };
  state.counters["with_ms"] = ms(with_repaints);
  state.counters["without_ms"] = ms(without);
  state.counters["with/without"] = ms(with_repaints) / ms(without);
}
BENCHMARK(BM_WindowRunRepaintCost)->Unit(benchmark::kMillisecond)->MinTime(10);

// The same run as the first one of a window whose box is still empty.
void BM_WindowFirstRun(benchmark::State& state) {
  if (!HaveBenchFolder(state)) {
    return;
  }
  double shown_seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<BenchWindow> window = WindowOverBenchFolder();
    state.ResumeTiming();
    window->form.ButtonClick();
    state.PauseTiming();
    shown_seconds += ShownSeconds(window->form);
    window.reset();
    state.ResumeTiming();
  }
  state.counters["shown_ms"] = 1000 * shown_seconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WindowFirstRun)->Unit(benchmark::kMillisecond)->MinTime(2);

class NullWindow final : public ParseWindow {
 public:
  Text DirectoryText() override { return BenchFolder(); }
  void ClearTitles() override {}
  void AppendTitle(std::string_view, std::string_view title) override {
    benchmark::DoNotOptimize(title.data());
  }
  void ShowErrorBox(std::string_view, std::string_view) override {}
};

void BM_CoreRun(benchmark::State& state) {
  if (!HaveBenchFolder(state)) {
    return;
  }
  NullWindow window;
  LinuxFileSystem file_system;
  ParseTimingPoints timing;
  for (auto _ : state) {
    RunParseCommand(window, file_system, timing, DefaultReadThreads());
  }
}
BENCHMARK(BM_CoreRun)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace htmltitles

// The window needs a QApplication, on the offscreen platform.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  htmltitles::RegisterAppendBenchmarks();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
