// The pause between the preamble and the frame, which every exchange waits
// out: CSerialPort::Pause of the serial line server's kPreamblePause on a
// pseudo-terminal, on a thread with the fine timer slack of the server's
// writing threads, timed as it really lasts.

#include <benchmark/benchmark.h>

#include "testsupport/testsupport.h"
#include "uartgate/serial_core.h"
#include "uartgate/serial_port.h"

namespace {

void BM_LinePause(benchmark::State& state)
{
    testsupport::PtyPair pty;
    uartgate::CSerialPort::Failure failure;
    const auto port = uartgate::CSerialPort::Open(pty.slave_path(), 19200, failure);
    if (!port) {
        state.SkipWithError("cannot open a pseudo-terminal");
        return;
    }
    uartgate::UseFineTimerSlack();
    for (auto _ : state) {
        if (!port->Pause(uartgate::CSerialCore::kPreamblePause)) {
            state.SkipWithError("the port closed during the pause");
            return;
        }
    }
}

BENCHMARK(BM_LinePause)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace
