// EXPECT_THROW_MSG(statement, ExceptionType, message): the statement throws an ExceptionType
// (or a class derived from it) whose message equals message. It fails, naming what came
// instead, when nothing is thrown, when something else is thrown, or when the message
// differs. The message is Message() where the exception has one (the program's exceptions,
// whose text may hold any byte), what() otherwise.
#pragma once

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

namespace htmltitles::test {

template <typename ExceptionType>
std::string MessageOfException(const ExceptionType& error) {
  if constexpr (requires { error.Message(); }) {
    return std::string(error.Message());
  } else {
    return error.what();
  }
}

inline std::string DemangledTypeName(const std::type_info& type) {
  int status = 0;
  const std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && name ? name.get() : type.name();
}

// What the exception in flight is, for a failure message; only inside a catch block.
inline std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const std::exception& error) {
    return DemangledTypeName(typeid(error)) + " with message \"" + error.what() + "\"";
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type != nullptr ? DemangledTypeName(*type) : "an exception of unknown type";
  }
}

}  // namespace htmltitles::test

#define EXPECT_THROW_MSG(statement, ExceptionType, message)                                       \
  do {                                                                                            \
    try {                                                                                         \
      statement;                                                                                  \
      ADD_FAILURE() << "Expected: " #statement " throws " #ExceptionType                          \
                       "\n  Actual: it throws nothing";                                           \
    } catch (const ExceptionType& expect_throw_msg_error) {                                       \
      const std::string thrown_message =                                                          \
          ::htmltitles::test::MessageOfException(expect_throw_msg_error);                         \
      EXPECT_EQ(thrown_message, message)                                                          \
          << "the message of the " #ExceptionType " that " #statement " throws";                  \
    } catch (...) {                                                                               \
      ADD_FAILURE() << "Expected: " #statement " throws " #ExceptionType "\n  Actual: it throws " \
                    << ::htmltitles::test::DescribeCurrentException();                            \
    }                                                                                             \
  } while (false)
