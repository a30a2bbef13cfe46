// htmltitles: the desktop window over the title collection. The start follows a fixed order:
// the answer to --help or --version, which ends the program before anything needs a display;
// the regional settings, Qt, the application title, the window, the loop; the shutdown takes
// the window down before everything else.
#include <exception>
#include <memory>
#include <optional>
#include <span>

#include "app/program/application_title.h"
#include "app/program/display_check.h"
#include "app/program/help_and_version.h"
#include "app/program/locale_change_filter.h"
#include "app/program/program_application.h"
#include "app/program/program_icon.h"
#include "app/program/startup_failure.h"
#include "app/program/termination_signals.h"
#include "app/program/x11_icon_name.h"
#include "app/window/Unit1.h"
#include "core/timing/locale_format_settings.h"

int main(int argc, char** argv) {
  using namespace htmltitles;

  if (const std::optional<ProgramAnswer> answer =
          AnswerAsked(std::span<const char* const>(argv + 1, argc > 0 ? argc - 1 : 0))) {
    return WriteAnswer(*answer);
  }

  // The number settings come from the environment before any window exists.
  LocaleFormatSettings format_settings;
  ReadLocaleFormatSettings(format_settings);

  const QString title = ApplicationTitle(ExecutablePath(argc > 0 ? argv[0] : nullptr));
  const DisplayEnvironment display = DisplayEnvironment::OfProcess();
  if (const std::optional<QString> missing = MissingDisplay(display)) {
    WriteNoDisplayLine(title, *missing);
    return kNoDisplayStatus;
  }
  ProgramApplication program(title, display);
  if (!program.has_screen()) {
    return kNoDisplayStatus;
  }
  QApplication::setWindowIcon(ProgramIcon());
  LocaleChangeFilter locale_change(format_settings);
  program.application().installEventFilter(&locale_change);

  std::optional<TerminationSignals> termination_signals;
  std::unique_ptr<TForm1> main_window;
  try {
    termination_signals.emplace();
    main_window = std::make_unique<TForm1>(format_settings, &TerminationRequested);
  } catch (...) {
    return ReportStartupFailure(std::current_exception());
  }
  main_window->setWindowIconText(title);
  SetX11IconName(*main_window, title);
  main_window->show();
  const int status = QApplication::exec();
  // The window goes before the program-wide values it uses.
  main_window.reset();
  return status;
}
