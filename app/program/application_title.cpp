#include "app/program/application_title.h"

#include <QFile>
#include <filesystem>
#include <system_error>

namespace htmltitles {

QString ApplicationTitle(const QString& executable_path) {
  QString name = executable_path.mid(executable_path.lastIndexOf(u'/') + 1);
  if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) {
    name.truncate(dot);
  }
  if (name.isEmpty()) {
    return name;
  }
  // A first character outside the basic plane is two UTF-16 units; lower-casing leaves the
  // lone second unit alone, so it stays whole.
  return name.left(1) + name.mid(1).toLower();
}

QString ExecutablePath(const char* argv0) {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    return QFile::decodeName(executable.c_str());
  }
  return QFile::decodeName(argv0 == nullptr ? "" : argv0);
}

}  // namespace htmltitles
