// Parse and generate throughput of the program's JSON library next to nlohmann::json and
// RapidJSON (DOM) on the same messages. Writing is compared on messages that every library keeps
// whole (no repeated member names).
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "app/json/qjson.h"
#include "messages.h"

namespace {

// 0: the table message as the wall gets it (20 members named "Line"), 1: the athlete panel,
// 2: the table with a name per line (for writing).
const std::string& Message(int which) {
  // Built on the first call and kept until the program ends, so the returned references stay valid
  // and building falls outside the timed loops, which fetch their text beforehand.
  static const std::string table = TableMessage();
  static const std::string panel = PanelMessage();
  static const std::string uniqueTable = TableMessage(true);
  return which == 0 ? table : which == 1 ? panel : uniqueTable;
}

// Called after the timed loop, when iterations() holds the final count. Bytes are those of the
// input message, for generating too, so the libraries' rates share one base even if their output
// differs in length. The labels follow the numbering of Message(), and an argument above 2 would
// read past the array.
void SetLabel(benchmark::State& state) {
  const char* labels[] = {"table 20x12", "athlete panel", "table 20x12, a name per line"};
  state.SetLabel(labels[state.range(0)]);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Message(static_cast<int>(state.range(0))).size()));
}

void QJsonParse(benchmark::State& state) {
  const std::string& text = Message(static_cast<int>(state.range(0)));
  // The value dies at the end of each pass, so freeing the tree is timed along with building it,
  // here and in the other two parsers.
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
    // Needs no check of the result: parse throws on malformed text.
    auto value = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(value);
  }
  SetLabel(state);
}

void RapidJsonParse(benchmark::State& state) {
  const std::string& text = Message(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // A new document for each pass, so no pass profits from memory the one before allocated.
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(document);
  }
  SetLabel(state);
}

void QJsonGenerate(benchmark::State& state) {
  // Parsed once before the loop, so only the writing is timed.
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

void RapidJsonGenerate(benchmark::State& state) {
  const std::string& input = Message(static_cast<int>(state.range(0)));
  rapidjson::Document document;
  document.Parse(input.c_str(), input.size());
  for (auto _ : state) {
    // Buffer and writer start afresh each pass, so growing the output is timed, as it is for the
    // strings the other two return.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  SetLabel(state);
}

}  // namespace

BENCHMARK(QJsonParse)->Arg(0)->Arg(1);
BENCHMARK(NlohmannParse)->Arg(0)->Arg(1);
BENCHMARK(RapidJsonParse)->Arg(0)->Arg(1);
// Message 2 replaces message 0 for writing: nlohmann's object keeps one member per name, so the 20
// members named "Line" would shrink to one and leave it far less to write.
BENCHMARK(QJsonGenerate)->Arg(2)->Arg(1);
BENCHMARK(NlohmannGenerate)->Arg(2)->Arg(1);
BENCHMARK(RapidJsonGenerate)->Arg(2)->Arg(1);
