#pragma once

// Durations in test failures as milliseconds, where gtest would show their bytes. Every test's
// sources get this header first (tvc_add_test), so each program prints them one way.
//
// gtest looks a PrintTo up in the type's own namespace, and nothing may be added to namespace
// std: its printer of the type is specialised instead, as gtest does for std::optional.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <ratio>
#include <sstream>
#include <type_traits>

namespace testing {
namespace internal {

template <class Rep, class Period> class UniversalPrinter<std::chrono::duration<Rep, Period>> {
public:
    static void Print(const std::chrono::duration<Rep, Period>& value, std::ostream* out) {
        // Whole milliseconds where they are exact; finer clocks' durations to the microsecond.
        if constexpr (std::is_integral_v<Rep> && std::ratio_divide<Period, std::milli>::den == 1) {
            *out << std::chrono::duration_cast<std::chrono::milliseconds>(value).count() << " ms";
        } else {
            std::ostringstream text;
            text.setf(std::ios::fixed);
            text.precision(3);
            text << std::chrono::duration<double, std::milli>(value).count() << " ms";
            *out << text.str();
        }
    }
};

} // namespace internal
} // namespace testing
