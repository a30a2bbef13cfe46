// htmltitles: the desktop window over the title collection.
#include <QApplication>

#include "app/Unit1.h"
#include "app/application_title.h"
#include "app/locale_change_filter.h"
#include "core/locale_format_settings.h"

int main(int argc, char** argv) {
  using namespace htmltitles;

  // The number settings come from the environment before any window exists.
  LocaleFormatSettings format_settings;
  ReadLocaleFormatSettings(format_settings);

  // Qt sees the program's name only, so no command-line argument changes anything.
  static char fallback_name[] = "htmltitles";
  char* program = argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name;
  int qt_argc = 1;
  char* qt_argv[] = {program, nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationName(ApplicationTitle(ExecutablePath(program)));

  LocaleChangeFilter locale_change(format_settings);
  application.installEventFilter(&locale_change);

  TForm1 form(format_settings);
  form.show();
  return QApplication::exec();
}
