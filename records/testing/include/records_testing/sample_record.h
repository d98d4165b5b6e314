#pragma once
// A write's record as the relay commands fill it, for the records' tests
// and benchmarks: a type-3 relay on a by-id port through Callwire32, the
// sample block as found and factor I> raised by one step as written and left.

#include "records/record.h"

namespace records_testing {

inline records::Record SampleWrite(std::int64_t taken_utc_ms)
{
    records::Record r = records::TakenNow(records::Operation::Write);
    r.taken_utc_ms = taken_utc_ms;
    r.port = "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0";
    r.library = "libCallwire32.so";
    r.device_label = "ZEK1-1*E Version:";
    r.device_version = 0x0203;
    r.hardware_type = 3;
    r.as_found = records::Block{0x14, 0, 6, 0x2e, 0x1f, 6, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0x74};
    r.written = records::Block{0x15, 0, 6, 0x2e, 0x1f, 6, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0x75};
    r.as_left = r.written;
    r.result = records::Result::Ok;
    return r;
}

}  // namespace records_testing
