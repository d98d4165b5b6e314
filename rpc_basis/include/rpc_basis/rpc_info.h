#pragma once
// The identification record that procedure 0 answers: five little-endian
// u16 words, of which a client compares the program number and the version.
// Plain C layout: it crosses the device client library's boundary.

#include <stdint.h>

struct rpc_info {
    uint16_t info0;    // carried, not compared
    uint16_t program;  // program number (21 or 24 for the two ZEK variants)
    uint16_t info2;    // carried, not compared
    uint16_t version;  // program version
    uint16_t info4;    // carried, not compared
};
