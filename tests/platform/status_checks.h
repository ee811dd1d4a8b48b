// How the platform tests look at a Status: a failure shows its code's words and its text, and a
// code compared in EXPECT_EQ prints by its words.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "base/status.h"

namespace kinexa {

inline void PrintTo(StatusCode code, std::ostream* out) {
  *out << '"' << statusCodeText(code) << '"';
}

// Success, or the failure with what it says.
inline ::testing::AssertionResult isOk(const Status& status) {
  if (status.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "failed (" << statusCodeText(status.code) << "): " << status.text;
}

}  // namespace kinexa
