// Cost of reading and writing a stored profile with very many items (its JSON
// text, without the cipher): both should grow linearly with the item count.
#include <benchmark/benchmark.h>

#include "game/profile/UserData.h"

namespace {

std::string ProfileText(int items) {
    quorvane::UserData data;
    for (int i = 0; i < items; ++i) {
        const std::string id = "PROJ_" + std::to_string(i);
        data.projectileItemInfos.emplace(id, {id, i % 2 == 0});
    }
    return data.ToJsonText();
}

void BM_ProfileRead(benchmark::State& state) {
    const std::string text = ProfileText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        quorvane::UserData data;
        benchmark::DoNotOptimize(quorvane::UserData::FromJsonText(text, data));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProfileRead)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ProfileWrite(benchmark::State& state) {
    quorvane::UserData data;
    quorvane::UserData::FromJsonText(ProfileText(static_cast<int>(state.range(0))), data);
    for (auto _ : state) benchmark::DoNotOptimize(data.ToJsonText());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ProfileWrite)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
