// Cost of the settings store at the sizes a long-running frame hub reaches:
// reading one value of a key of N values (the whole key is parsed each
// time, so this is the parse), and the frame hub's registration of a name
// it has not seen yet beside N stored client names (the look-up, and the
// store that its writer thread takes over, writing the key meanwhile). The time is that of one read or
// one registration; it should grow no faster than N.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "framehub/mapping_store.h"
#include "platform/registry.h"
#include "testsupport/testsupport.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\VLK\\VLK_FRAMEHUB\\CLIENTMAPPING";

// A user hive of its own whose client mapping key holds `count` names.
struct FilledHive {
    explicit FilledHive(std::int64_t count) : hive("VLK_USER_REGISTRY", dir.path().string())
    {
        std::vector<vlk::RegDwordValue> names;
        for (std::int64_t i = 0; i < count; ++i)
            names.push_back({"Test Rpc Zek " + std::to_string(i), static_cast<std::uint32_t>(i % 11)});
        vlk::RegistryKey::Open(vlk::RegHive::CurrentUser, kKey, true, key);
        key.WriteDwords(names);
    }
    testsupport::TempDir dir;
    testsupport::ScopedEnv hive;
    vlk::RegistryKey key;
};

void BM_ReadOneValueOfAKey(benchmark::State& state)
{
    const FilledHive filled(state.range(0));
    std::uint32_t value = 0;
    for (auto _ : state) {
        filled.key.ReadDword("Test Rpc Zek 7", value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ReadOneValueOfAKey)->Arg(1000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_RegistrationOfANewName(benchmark::State& state)
{
    const FilledHive filled(state.range(0));
    framehub::CMappingStore store;
    std::int64_t next = state.range(0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.ServerFor("Test Rpc Zek " + std::to_string(next++), 6));
    }
    store.Flush();
}
BENCHMARK(BM_RegistrationOfANewName)->Arg(1000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace
