/*
 * Rethrows a stored exception to sort it by type into the words shown for it; TypeName supplies a
 * readable name where there is no ClassName().
 */
#include "core/failures/exception_text.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

#include "core/failures/exceptions.h"

namespace htmltitles {
namespace {

Text TypeName(const std::type_info* type) {
  if (type == nullptr) {
    return "unknown exception";
  }
  int status = 0;
  // __cxa_demangle allocates with malloc, so the buffer must go back through free.
  const std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? demangled.get() : type->name();
}

}  // namespace

ExceptionText DescribeException(const std::exception_ptr& error) {
  try {
    // error must not be null: rethrowing an empty pointer is undefined.
    std::rethrow_exception(error);
  } catch (const Exception& exception) {
    return {exception.ClassName(), exception.Message(), exception.Parts()};
  } catch (const std::bad_alloc&) {
    const EOutOfMemory out_of_memory;
    return {out_of_memory.ClassName(), out_of_memory.Message(), std::nullopt};
  } catch (const std::exception& exception) {
    // typeid of the reference gives the thrown object's own type, not std::exception.
    return {TypeName(&typeid(exception)), exception.what(), std::nullopt};
  } catch (...) {
    return {TypeName(abi::__cxa_current_exception_type()), Text(), std::nullopt};
  }
}

Text MessageForDisplay(std::string_view message) {
  Text shown(message);
  // Compared unsigned, so a final byte above 0x7F still gets its period.
  if (!shown.empty() && static_cast<unsigned char>(shown.back()) > '.') {
    shown += '.';
  }
  return shown;
}

}  // namespace htmltitles
