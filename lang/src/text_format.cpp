/*
 * Fills printf-like texts from typed arguments without calling printf, so that a text with the
 * wrong conversions can't misread its arguments. ParseConversion decides what counts as a
 * conversion, both for Conversions, which lists the kinds so that two texts can be compared, and
 * for FormatText, which fills them. Whatever it doesn't recognise stays in the output as written.
 */
#include "lang/text_format.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace vlk {
namespace {

struct Conversion {
    ConversionKind kind;
    std::size_t length;  // of the whole conversion, '%' included
    int width = 0;
    int precision = 6;
};

int ReadNumber(std::string_view text, std::size_t& at)
{
    int value = 0;
    // Stops once the value reaches 100, so it never exceeds 999: "1234" is read as 123, and the 4
    // is left for the caller.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 100)
        value = value * 10 + (text[at++] - '0');
    return value;
}

// The conversion that starts at format[at] == '%', if it is one we fill.
std::optional<Conversion> ParseConversion(std::string_view format, std::size_t at)
{
    std::size_t i = at + 1;
    const int width = ReadNumber(format, i);
    int precision = 6;
    if (i < format.size() && format[i] == '.') {
        ++i;
        precision = ReadNumber(format, i);
    }
    const std::string_view rest = format.substr(std::min(i, format.size()));
    // Only 'f' may have a width or precision; "%5s" is no conversion here and is printed as it
    // stands.
    const bool plain = i == at + 1;
    // For "%2.2f" at position 0, i is 4 and the length 5.
    if (rest.starts_with('f'))
        return Conversion{ConversionKind::Decimal, i + 1 - at, width, precision};
    if (!plain)
        return std::nullopt;
    if (rest.starts_with('s'))
        return Conversion{ConversionKind::Text, 2};
    if (rest.starts_with('d') || rest.starts_with('i') || rest.starts_with('u'))
        return Conversion{ConversionKind::Integer, 2};
    if (rest.starts_with("ld") || rest.starts_with("lu"))
        return Conversion{ConversionKind::Integer, 3};
    return std::nullopt;
}

std::string Padded(std::string text, int width)
{
    if (static_cast<int>(text.size()) < width)
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

std::string Decimal(double value, int precision)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
    // Room for the longest case: a sign, 309 digits before the point, the point and the 30
    // decimals that the precision is capped to. to_chars ignores the locale, so the decimal sign
    // is a point in every language.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                      std::min(precision, 30));
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

// The argument as the conversion wants it, or nullopt when its type differs.
std::optional<std::string> Fill(const Conversion& c, const FormatArg& arg)
{
    switch (c.kind) {
    case ConversionKind::Text:
        if (const auto* text = std::get_if<std::string>(&arg))
            return *text;
        break;
    case ConversionKind::Integer:
        if (const auto* number = std::get_if<std::int64_t>(&arg))
            return std::to_string(*number);
        break;
    case ConversionKind::Decimal:
        if (const auto* number = std::get_if<double>(&arg))
            return Padded(Decimal(*number, c.precision), c.width);
        break;
    }
    return std::nullopt;
}

}  // namespace

std::vector<ConversionKind> Conversions(std::string_view format)
{
    std::vector<ConversionKind> kinds;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (format.substr(i, 2) == "%%") {
            ++i;
            continue;
        }
        if (const auto c = ParseConversion(format, i)) {
            kinds.push_back(c->kind);
            // One less than the length, as the loop's own step adds the last one.
            i += c->length - 1;
        }
    }
    return kinds;
}

std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args)
{
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && format.substr(i, 2) == "%%") {
            out += '%';
            ++i;
            continue;
        }
        const auto c = format[i] == '%' ? ParseConversion(format, i) : std::nullopt;
        // An argument of another type is not used up: with a single text, "%d %s" leaves "%d"
        // standing and fills "%s". Conversions beyond the last argument stay as they are, and
        // surplus arguments are ignored.
        const auto filled = c && next != args.end() ? Fill(*c, *next) : std::nullopt;
        if (filled) {
            out += *filled;
            ++next;
            i += c->length - 1;
            continue;
        }
        out += format[i];
    }
    return out;
}

}  // namespace vlk
