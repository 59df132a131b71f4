// The root of every exception tree of the program and its libraries (the serial library's
// ESerException, the internet library's ENetException, the camera library's errors, ...).
// It stands in for the GUI framework's common exception class: a message text, nothing else.
#pragma once

#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
public:
  Exception() = default;
  explicit Exception(std::string message) : message_(std::move(message)) {}
  ~Exception() override = default;

  const std::string& Message() const noexcept { return message_; }
  void SetMessage(std::string message) { message_ = std::move(message); }

  const char* what() const noexcept override { return message_.c_str(); }

private:
  std::string message_;
};
