// zekctl grade: whether parameter files of relays in series grade, the
// feeder first, each with its current ratio.

#include <charconv>
#include <filesystem>

#include "model/grading.h"
#include "model/set_tables.h"
#include "support.h"
#include "tables.h"

namespace zekctl {
namespace {

// The order must match the index chosen in CellsOf: 0 for the phase group, 1 for any other.
constexpr const char* kStageNames[] = {"phase", "earth"};
// The limit itself is accepted. The error text in Grade spells out "up to 10", so both must change
// together.
constexpr double kMaxMargin = 10;  // s

// The two vectors run in parallel: scales[i] belongs to sets[i] and is empty when the word had no
// ratio. TakeSet appends to both only after all its checks have passed.
struct GradeInput {
    std::vector<vlk::GradedSet> sets;
    std::vector<std::optional<double>> scales;
};

// FILE or FILE:RATIO. A word that names a file is the file, whatever its
// colons; else the ratio follows the last colon.
bool TakeSet(const std::string& word, GradeInput& input, Output& output)
{
    std::string file = word, ratio;
    std::error_code error;
    const std::size_t colon = word.rfind(':');
    // With the error code, exists returns false instead of throwing, and the word is then split.
    // If no file is called "a:b.zek:200", the last colon yields file "a:b.zek" and ratio "200".
    if (colon != std::string::npos && !std::filesystem::exists(word, error)) {
        file = word.substr(0, colon);
        ratio = word.substr(colon + 1);
    }
    vlk::dt_parameter block;
    if (!LoadFile(file, block, output))
        return false;
    std::optional<double> scale;
    // `file` differs from `word` only after a split. "a.zek:" therefore still reaches the ratio
    // parser, with an empty ratio, instead of passing as a set without one.
    if (colon != std::string::npos && file != word) {
        double value = 0;
        const vlk::ScaleParse parsed = vlk::ParseCurrentScale(ratio, value);
        if (parsed != vlk::ScaleParse::Ok) {
            Fail(output, file + ": " + vlk::ScaleParseText(parsed, ratio));
            return false;
        }
        scale = value;
    }
    input.sets.push_back({file, vlk::TrippingCurvesOf(block), 1});
    input.scales.push_back(scale);
    return true;
}

std::string Optional(const std::optional<double>& value, std::string (*format)(double), const char* none)
{
    return value ? format(*value) : none;
}

struct Cells {
    std::string downstream, upstream, stage, margin, current, alone, verdict;
};

// The row refers to its sets by index, so `sets` must be the vector that was graded, in the same
// order.
Cells CellsOf(const std::vector<vlk::GradedSet>& sets, const vlk::GradeRow& row)
{
    // The values follow the field order of Cells. All are strings, so a swapped pair would still
    // compile and end up in the wrong column.
    return {sets[row.downstream].name,
            sets[row.upstream].name,
            kStageNames[row.group == vlk::StageGroup::Phase ? 0 : 1],
            Optional(row.margin, vlk::FormatMargin, "-"),
            Optional(row.current, vlk::FormatCurrent, "-"),
            Optional(row.upstream_alone_from, vlk::FormatCurrent, "-"),
            vlk::GradeVerdictText(row.verdict)};
}

// The formatted text goes into the JSON without quotes, so the formatter must yield a plain JSON
// number.
std::string JsonNumber(const std::optional<double>& value, std::string (*format)(double))
{
    return value ? format(*value) : "null";
}

std::string Json(const std::vector<vlk::GradedSet>& sets, const std::vector<vlk::GradeRow>& rows,
                 const std::string& unit)
{
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const vlk::GradeRow& r = rows[i];
        const Cells c = CellsOf(sets, r);
        // The numbers are taken from the row, not from the cells, because a missing value is "-"
        // there but has to be null here. The comma goes before each object except the first, and
        // no rows give "[]".
        out += std::string(i ? ",\n  " : "\n  ") + "{\"downstream\": " + JsonString(c.downstream) +
               ", \"upstream\": " + JsonString(c.upstream) + ", \"stage\": " + JsonString(c.stage) +
               ", \"margin\": " + JsonNumber(r.margin, vlk::FormatMargin) +
               ", \"current\": " + JsonNumber(r.current, vlk::FormatCurrent) +
               ", \"upstream_alone_from\": " + JsonNumber(r.upstream_alone_from, vlk::FormatCurrent) +
               ", \"unit\": " + JsonString(unit) + ", \"verdict\": " + JsonString(c.verdict) + "}";
    }
    return out + (rows.empty() ? "]\n" : "\n]\n");
}

std::string Table(const std::vector<vlk::GradedSet>& sets, const std::vector<vlk::GradeRow>& rows,
                  const std::string& unit, TableFormat format)
{
    if (format == TableFormat::Json)
        return Json(sets, rows, unit);
    const std::vector<std::string> header = {
        "downstream", "upstream", "stage", "margin [s]", "at [" + unit + "]", "upstream alone from [" + unit + "]",
        "verdict"};
    // Header and rows share this function, so both get the same separator. The seven fields of a
    // row must keep the order of the header.
    const auto line = [format](const std::vector<std::string>& fields) {
        if (format == TableFormat::Csv)
            return vlk::CsvLine(fields);
        std::string text;
        for (std::size_t i = 0; i < fields.size(); ++i)
            text += (i ? "\t" : "") + fields[i];
        return text + "\n";
    };
    std::string out = line(header);
    for (const vlk::GradeRow& r : rows) {
        const Cells c = CellsOf(sets, r);
        out += line({c.downstream, c.upstream, c.stage, c.margin, c.current, c.alone, c.verdict});
    }
    return out;
}

}  // namespace

int Grade(const Arguments& args, Output& output)
{
    if (args.positional.size() < 2)
        return Fail(output, "grade needs two or more sets, the most downstream first: FILE[:RATIO] ...");
    GradeInput input;
    // The first word that fails ends the command, before anything is graded.
    for (const std::string& word : args.positional)
        if (!TakeSet(word, input, output))
            return kBadInput;
    vlk::GradingOptions options;
    if (const std::string margin = OptionText(args, "margin"); !margin.empty()) {
        double value = 0;
        // from_chars ignores the locale and stops at the first character that does not fit: "0.3s"
        // and "0,3" leave a rest, which the comparison of `end` refuses. The negated range test
        // also turns down "nan", for which every comparison is false.
        const auto [end, error] = std::from_chars(margin.data(), margin.data() + margin.size(), value);
        if (error != std::errc() || end != margin.data() + margin.size() || !(value > 0 && value <= kMaxMargin))
            return Fail(output, "--margin takes seconds above 0 and up to 10, such as 0.3");
        options.margin = value;
    }
    // The common axis must be settled before grading, and its unit labels the currents in the
    // table.
    const vlk::GradingAxis axis = vlk::ResolveAxis(input.sets, input.scales);
    if (!axis.ok)
        return Fail(output, axis.error);
    const auto rows = vlk::GradeSets(input.sets, options);
    output.out = Table(input.sets, rows, vlk::AxisUnitText(axis.unit), FormatOption(args));
    // The table is in `out` in either case; pairs that do not grade change only the exit status.
    return vlk::AllGrade(rows) ? kOk : kNotGraded;
}

}  // namespace zekctl
