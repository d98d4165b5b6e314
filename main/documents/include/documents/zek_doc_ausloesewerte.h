#pragma once
// The relay's trip values; the program knows it while it is open. Every
// refresh reads the record from the relay anew.
// GUI thread only.

#include <array>
#include <cstdint>
#include <span>

#include "documents/zek_doc.h"

namespace zek {

class CZEKDocAusloesewerte : public CZEKDoc {
    Q_OBJECT
public:
    explicit CZEKDocAusloesewerte(CProgramState& state);
    ~CZEKDocAusloesewerte() override;
    void OnNewDocument() override;

    // Reads the record anew (the refresh command, and a new range type).
    void Refresh();
    bool has_values() const { return has_values_; }
    const std::array<std::uint8_t, 10>& record() const { return record_; }
    std::int32_t hardware_type() const { return hardware_type_; }
    // The range type the shown currents are scaled with.
    std::int32_t range_type() const { return range_type_; }
    // The values went because a new range type could not read them anew.
    bool values_dropped() const { return values_dropped_; }

private:
    static std::span<const CCommandRow<CZEKDocAusloesewerte>> Rows();
    bool CanRead() const;
    void OnTripValuesRead(bool read, const std::array<std::uint8_t, 10>& record, std::int32_t hardware_type);

    bool has_values_ = false;
    bool values_dropped_ = false;
    std::array<std::uint8_t, 10> record_{};
    std::int32_t hardware_type_ = 0;
    std::int32_t range_type_ = 7;
};

}  // namespace zek
