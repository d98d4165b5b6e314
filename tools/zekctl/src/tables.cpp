/*
 * Renders parameter sets and trip values as tab-separated text, CSV or JSON, and lists the rows in
 * which two sets differ. The view functions of the model supply the row numbers and cell texts, so
 * text and JSON show the same values; CSV is left to the model altogether. For JSON, each cell
 * text is split into value and unit, gathered as JsonField entries, turned into one object a row
 * by JsonObject and joined by JsonArray. Nothing is kept between calls except a compiled regular
 * expression.
 */
#include "tables.h"

#include <cstdio>
#include <regex>

#include "model/set_tables.h"
#include "model/view_rows.h"

namespace zekctl {

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the test for <
        // 0x20 and be escaped; as unsigned char it is copied as it is.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

namespace {

constexpr const char* kHardwareTypeRow = "Hardware Typ";

// A field's text as JSON: a string, or for a quantity a number where the
// text is one ("1.20"), null where it is empty, else a string ("EXIT").
struct JsonField {
    const char* key;
    std::string text;
    // Stays false when an initializer stops after the text, so names, units and shown texts are
    // written as strings even when they look like numbers.
    bool quantity = false;
};

// A decimal number as the tables print it: digits, a point and digits, an
// optional minus; exactly what JSON takes as it stands.
bool IsPlainNumber(const std::string& text)
{
    // Static, so the pattern is compiled once. regex_match must cover the whole text: "1.20" and
    // "-0.5" pass, while "007", ".5" and "1.20 s" do not.
    static const std::regex number(R"(-?(0|[1-9][0-9]*)(\.[0-9]+)?)");
    return std::regex_match(text, number);
}

std::string JsonValue(const JsonField& f)
{
    // Only a quantity turns into null when empty; an empty unit stays the string "".
    if (f.quantity && f.text.empty())
        return "null";
    // Returning the text itself keeps its digits: "1.20" would lose the zero on a way through a
    // double.
    if (f.quantity && IsPlainNumber(f.text))
        return f.text;
    return JsonString(f.text);
}

std::string JsonObject(int row, const std::vector<JsonField>& fields)
{
    // The row number comes first in each object, so every later field can start with a comma
    // without a special case.
    std::string out = "{\"row\": " + std::to_string(row);
    for (const JsonField& f : fields)
        out += ", " + JsonString(f.key) + ": " + JsonValue(f);
    return out + "}";
}

// "[\n  {...},\n  {...}\n]\n"
std::string JsonArray(const std::vector<std::string>& objects)
{
    std::string out = "[";
    for (std::size_t i = 0; i < objects.size(); ++i)
        out += (i ? ",\n  " : "\n  ") + objects[i];
    // No objects give "[]" and a line end, without a blank line between the brackets.
    return out + (objects.empty() ? "]\n" : "\n]\n");
}

std::vector<JsonField> ValueFields(const std::string& name, const std::string& shown)
{
    const auto [value, unit] = vlk::SplitShownValue(shown);
    return {{"name", name}, {"value", value, true}, {"unit", unit}, {"shown", shown}};
}

std::string ParameterJson(const vlk::dt_parameter& block)
{
    const vlk::CParaCalc calc;
    std::vector<std::string> objects;
    for (int row : vlk::ParameterViewRows(block.hardware_type)) {
        auto fields = ValueFields(vlk::ParameterViewCell(calc, block, row, vlk::column::kName),
                                  vlk::ParameterViewCell(calc, block, row, vlk::column::kValue));
        // The pick-up cell is split like the value; an empty number becomes null through the
        // quantity flag.
        const auto [pickup, pickup_unit] =
            vlk::SplitShownValue(vlk::ParameterViewCell(calc, block, row, vlk::column::kPickup));
        fields.push_back({"pickup", pickup, true});
        fields.push_back({"pickup_unit", pickup_unit});
        objects.push_back(JsonObject(row, fields));
    }
    return JsonArray(objects);
}

std::string TripJson(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type)
{
    const vlk::CParaCalc calc;
    std::vector<std::string> objects;
    for (int row : vlk::TripViewRows(hardware_type)) {
        // The separator is no data row, so it gets no object; the plain text table does not skip
        // it.
        if (row == vlk::kTripSeparator)
            continue;
        objects.push_back(
            JsonObject(row, ValueFields(vlk::TripViewCell(calc, record, row, vlk::column::kName, range_type),
                                        vlk::TripViewCell(calc, record, row, vlk::column::kValue, range_type))));
    }
    return JsonArray(objects);
}

}  // namespace

TableFormat FormatOption(const Arguments& args)
{
    // JSON is tested first, so it wins here if both options are present; a command that refuses
    // the pair must check that itself.
    if (args.options.contains("json"))
        return TableFormat::Json;
    return args.options.contains("csv") ? TableFormat::Csv : TableFormat::Text;
}

std::string ParameterTable(const vlk::dt_parameter& block, TableFormat format)
{
    const vlk::CParaCalc calc;
    if (format == TableFormat::Csv)
        return vlk::ParameterCsv(calc, block);
    if (format == TableFormat::Json)
        return ParameterJson(block);
    std::string text;
    for (int row : vlk::ParameterViewRows(block.hardware_type)) {
        // Both tabs are written even when a cell is empty, so the columns keep their places.
        text += vlk::ParameterViewCell(calc, block, row, vlk::column::kName) + "\t" +
                vlk::ParameterViewCell(calc, block, row, vlk::column::kValue) + "\t" +
                vlk::ParameterViewCell(calc, block, row, vlk::column::kPickup) + "\n";
    }
    return text;
}

std::string TripTable(const vlk::TripValueRecord& record, std::int32_t hardware_type, std::int32_t range_type,
                      TableFormat format)
{
    const vlk::CParaCalc calc;
    if (format == TableFormat::Csv)
        return vlk::TripCsv(calc, record, hardware_type, range_type);
    if (format == TableFormat::Json)
        return TripJson(record, hardware_type, range_type);
    std::string text;
    for (int row : vlk::TripViewRows(hardware_type)) {
        text += vlk::TripViewCell(calc, record, row, vlk::column::kName, range_type) + "\t" +
                vlk::TripViewCell(calc, record, row, vlk::column::kValue, range_type) + "\n";
    }
    return text;
}

std::vector<RowDifference> DifferingRows(const vlk::dt_parameter& first, const vlk::dt_parameter& second)
{
    std::vector<RowDifference> rows;
    // The reference is not const so that the texts can be moved out; a compared row must not be
    // read after its push_back.
    for (vlk::ComparedRow& row : vlk::CompareSets(vlk::CParaCalc(), first, second, kHardwareTypeRow))
        if (row.differs)
            rows.push_back({std::move(row.name), std::move(row.first), std::move(row.second)});
    return rows;
}

}  // namespace zekctl
