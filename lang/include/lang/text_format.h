#pragma once
// printf-style texts filled safely. Texts of the resources carry printf
// conversions ("Release %s (Build %s)", "zwischen %1.2f und %3.2f"), and a
// language pack may replace them, so a text is never handed to printf: its
// conversions are parsed here and filled from typed arguments. Only %s, %d,
// %i, %ld, %lu, %u, %% and %[width][.precision]f are known; anything else,
// and a conversion without a matching argument, stays as written. Numbers
// always use '.' as the decimal point, whatever the process locale.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vlk {

using FormatArg = std::variant<std::string, std::int64_t, double>;

// What a conversion consumes; texts are interchangeable when their lists
// are equal.
enum class ConversionKind { Text, Integer, Decimal };

std::vector<ConversionKind> Conversions(std::string_view format);

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace vlk
