// How fast a run's titles reach Memo, offscreen: TForm1's AppendTitle inside one run's edit
// block, against QPlainTextEdit::appendPlainText line by line as the baseline. "InRun" times
// what the time label measures (the appends while the run lasts); "WithRepaint" adds closing
// the edit block, its layout and the repaint that follow the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/window/Unit1.h"
#include "core/parse_command.h"
#include "core/platform/linux_file_system.h"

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
    form.AppendTitle(title);
  }
}

void BM_AppendTitleInRun(benchmark::State& state) {
  BenchWindow window;
  const std::vector<std::string> titles = Titles(state.range(0));
  for (auto _ : state) {
    {
      TForm1::TitlesEditScope run(window.form);
      AppendInOneRun(window.form, titles);
      state.PauseTiming();
    }
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AppendTitleInRun)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_AppendTitleWithRepaint(benchmark::State& state) {
  BenchWindow window;
  const std::vector<std::string> titles = Titles(state.range(0));
  for (auto _ : state) {
    {
      TForm1::TitlesEditScope run(window.form);
      AppendInOneRun(window.form, titles);
    }
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_AppendTitleWithRepaint)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_AppendPlainTextWithRepaint(benchmark::State& state) {
  BenchWindow window;
  const std::vector<std::string> titles = Titles(state.range(0));
  for (auto _ : state) {
    window.memo().clear();
    for (const std::string& title : titles) {
      window.memo().appendPlainText(QString::fromStdString(title));
    }
    QCoreApplication::processEvents();
  }
}
BENCHMARK(BM_AppendPlainTextWithRepaint)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One title of the given length without a place to break the line, through a run's edit
// block, its layout and the repaint: the time should grow with the length, not its square.
void BM_AppendUnbreakableTitleWithRepaint(benchmark::State& state) {
  BenchWindow window;
  const std::vector<std::string> titles = {
      std::string(static_cast<std::size_t>(state.range(0)), 'b')};
  for (auto _ : state) {
    {
      TForm1::TitlesEditScope run(window.form);
      AppendInOneRun(window.form, titles);
    }
    QCoreApplication::processEvents();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AppendUnbreakableTitleWithRepaint)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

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
  void AppendTitle(std::string_view title) override { benchmark::DoNotOptimize(title.data()); }
  void ShowErrorBox(std::string_view) override {}
};

void BM_CoreRun(benchmark::State& state) {
  if (!HaveBenchFolder(state)) {
    return;
  }
  NullWindow window;
  LinuxFileSystem file_system;
  ParseTimingPoints timing;
  for (auto _ : state) {
    RunParseCommand(window, file_system, timing);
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
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
