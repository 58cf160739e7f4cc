// A failure for the user to read: what went wrong and where, in words.
#pragma once

#include <stdexcept>

struct ToolError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
