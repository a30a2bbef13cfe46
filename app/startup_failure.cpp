/*
 * Turns the exception that ended the start into one text for both stderr and a message box.
 * Describe rethrows it to learn its type, and StartupFailureText joins class name, module and
 * message.
 */
#include "startup_failure.h"

#include <cxxabi.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

#include "app/locale_text_codec.h"
#include "app/message_box.h"
#include "core/exception_text.h"
#include "core/exceptions.h"

namespace htmltitles {
namespace {

QString TypeName(const std::type_info* type) {
  if (type == nullptr) {
    return QStringLiteral("unknown exception");
  }
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence std::free; if it fails, the mangled
  // name stands in.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return QString::fromLatin1(status == 0 && demangled ? demangled.get() : type->name());
}

struct Failure {
  QString class_name;
  Text message;
};

Failure Describe(std::exception_ptr error) {
  try {
    // error must not be null here. std::bad_alloc is caught before std::exception, its base, which
    // would otherwise take it.
    std::rethrow_exception(error);
  } catch (const Exception& exception) {
    return {QString::fromLatin1(exception.ClassName()), exception.Message()};
  } catch (const std::bad_alloc&) {
    const EOutOfMemory out_of_memory;
    return {QString::fromLatin1(out_of_memory.ClassName()), out_of_memory.Message()};
  } catch (const std::exception& exception) {
    return {TypeName(&typeid(exception)), exception.what()};
  } catch (...) {
    // A thrown int, for example, has no message, so only its type is reported.
    return {TypeName(abi::__cxa_current_exception_type()), Text()};
  }
}

}  // namespace

QString StartupFailureText(std::exception_ptr error, const QString& module) {
  const Failure failure = Describe(error);
  // One arg call fills all three places in a single pass, so a "%1" inside the message stays as it
  // is.
  return QStringLiteral("Exception %1 in module %2.\n%3")
      .arg(failure.class_name, module,
           LocaleTextCodec().Decode(MessageForDisplay(failure.message)));
}

int ReportStartupFailure(std::exception_ptr error) {
  const QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  const QString text = StartupFailureText(error, module);
  std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toLocal8Bit().constData(),
               QString(text).replace(u'\n', u' ').toLocal8Bit().constData());
  ShowCriticalBox(nullptr, QStringLiteral("Anwendungsfehler"), text);
  return kStartupFailedStatus;
}

}  // namespace htmltitles
