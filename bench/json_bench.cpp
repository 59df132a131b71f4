// Parse and generate throughput of the program's JSON library next to nlohmann::json on the
// same messages.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

#include "app/json/qjson.h"
#include "messages.h"

namespace {

const std::string& Message(int which) {
  static const std::string table = TableMessage();
  static const std::string panel = PanelMessage();
  return which == 0 ? table : panel;
}

void SetLabel(benchmark::State& state) {
  state.SetLabel(state.range(0) == 0 ? "table 20x12" : "athlete panel");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Message(static_cast<int>(state.range(0))).size()));
}

void QJsonParse(benchmark::State& state) {
  const std::string& text = Message(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto value = TQJSON::FromText(text);
    if (!value) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(value);
  }
  SetLabel(state);
}

void NlohmannParse(benchmark::State& state) {
  const std::string& text = Message(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  SetLabel(state);
}

void QJsonGenerate(benchmark::State& state) {
  auto value = TQJSON::FromText(Message(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string text = TQJSON::ToText(value.get());
    benchmark::DoNotOptimize(text);
  }
  SetLabel(state);
}

void NlohmannGenerate(benchmark::State& state) {
  auto value = nlohmann::json::parse(Message(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    std::string text = value.dump();
    benchmark::DoNotOptimize(text);
  }
  SetLabel(state);
}

}  // namespace

BENCHMARK(QJsonParse)->Arg(0)->Arg(1);
BENCHMARK(NlohmannParse)->Arg(0)->Arg(1);
BENCHMARK(QJsonGenerate)->Arg(0)->Arg(1);
BENCHMARK(NlohmannGenerate)->Arg(0)->Arg(1);
