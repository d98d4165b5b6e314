#pragma once
// The rules between a setting code and its value in amperes, seconds or
// multiples, and back. Value-to-code rules truncate after their offsets and
// store the low 8 bits of the result; their callers keep values within the
// edit limits.

#include <cstdint>

namespace vlk {

// k of a range type: 0.5, 1, 2, 4, 8, 16 for W1..W6, 1 for any other type.
double RangeMultiplier(std::int32_t range_type);

// Rated current In: (16 + 0.2 n) k A, or 1 + 0.0125 n for the relative range.
double RatedCurrent(std::uint8_t code, std::int32_t range_type);
std::uint8_t RatedCurrentCode(double value, std::int32_t range_type);

// Factor scales: A (I>), B (I>>, Ie>>, Ib), C (Ie>).
double FactorA(std::uint8_t code);
std::uint8_t FactorACode(double value);
double FactorB(std::uint8_t code);
std::uint8_t FactorBCode(double value);
double FactorC(std::uint8_t code);
std::uint8_t FactorCCode(double value);

// Time scales in seconds: T1 (tI>, definite time), T2 (tI>>), T3 (tIe>, tIe>>).
double TimeT1(std::uint8_t code);
std::uint8_t TimeT1Code(double seconds);
double TimeT2(std::uint8_t code);
std::uint8_t TimeT2Code(double seconds);
double TimeT3(std::uint8_t code);
std::uint8_t TimeT3Code(double seconds);

// Scale F: the time multiplier "a" of an inverse characteristic.
double FactorF(std::uint8_t code);
std::uint8_t FactorFCode(double value);

// Rounds half away from zero to the given number of decimals.
double RoundTo(double x, int decimals);

// A raw trip current scaled by a range type: r k 0.0325839 A for W1..W6,
// r 0.0325839 / 16 (a multiple) for any other type.
double TripCurrent(std::uint16_t raw, std::int32_t range_type);

}  // namespace vlk
