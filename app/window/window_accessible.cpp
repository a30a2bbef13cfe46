/*
 * Registers a factory with Qt's accessibility layer that describes TForm1 objects as windows.
 */
#include "app/window/window_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <mutex>

#include "app/window/Unit1.h"

namespace htmltitles {
namespace {

QAccessibleInterface* MainWindowInterface(const QString& class_name, QObject* object) {
  if (class_name != QLatin1String(TForm1::staticMetaObject.className()) ||
      !object->isWidgetType()) {
    // Null leaves the object to Qt's other factories, so every other widget keeps its usual
    // interface.
    return nullptr;
  }
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void InstallMainWindowAccessibility() {
  static std::once_flag installed;
  // call_once keeps the registration single even with concurrent callers.
  std::call_once(installed, [] { QAccessible::installFactory(MainWindowInterface); });
}

}  // namespace htmltitles
