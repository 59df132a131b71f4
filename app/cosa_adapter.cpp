/*
 * Cuts incoming bytes into framed telegrams, translates each one and hands the result to a
 * callback. Receive passes the bytes to TakeByte, which queues completed telegrams in pending_;
 * HandlePending then drains that queue through HandleCosaUdpMessage, which calls Translate and
 * after it OnSendJson or OnRunningTime. accumulation_ carries an unfinished frame from one Receive
 * call to the next, and handling_ keeps a nested Receive from starting a second drain. Nothing
 * here takes a lock, so calls must not overlap on different threads.
 */
#include "app/cosa_adapter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <exception>
#include <memory>
#include <vector>

#include "app/components/gen_serials.h"
#include "app/components/hex_bin.h"
#include "app/json/qjson.h"
#include "app/json_link.h"
#include "app/json_messages.h"
#include "platform/kernel/application.h"
#include "platform/base/codepages.h"
#include "platform/base/textconv.h"
#include "platform/os/files.h"

namespace {

constexpr std::string_view kFrameStart = "CDC;";
constexpr std::string_view kFrameEnd = ";CDC";

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() && std::string_view(text).substr(text.size() - tail.size()) == tail;
}

// The longest end of the text that could be the beginning of "CDC;".
std::string PossibleFrameStart(const std::string& text) {
  // The longest candidate is tried first so that no usable character is lost: "CDCD" fails with
  // "DCD" but keeps "CD".
  for (std::size_t length = std::min(text.size(), kFrameStart.size() - 1); length > 0; --length) {
    std::string_view tail = std::string_view(text).substr(text.size() - length);
    if (kFrameStart.substr(0, length) == tail) return std::string(tail);
  }
  return {};
}

// Strict UTF-8 to Windows-1252: empty for text that is not UTF-8; characters that Windows-1252
// lacks become '?'.
bool Utf8To8Bit(std::string_view utf8, std::string& text) {
  std::u16string wide;
  // 65001 is the UTF-8 code page. On malformed input the function returns before it assigns text.
  if (!MultiByteToWide(65001, CP_FLAG_STRICT_DECODE, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size(),
                       wide))
    return false;
  text = Utf16ToCp1252(wide);
  return true;
}

// Reads the fields of a telegram one by one.
class TFields {
public:
  explicit TFields(std::string rest) : rest_(std::move(rest)) {}
  // Each call takes the next field off rest_, so calls must come in the order of the telegram's
  // fields.
  std::string Text(bool upper = false) {
    std::string token;
    THexBin::NextToken(";", upper, token, rest_);
    return token;
  }
  // A decimal integer, 0 when the field is none.
  int Number() {
    std::string token = Text(true);
    std::string_view digits = token;
    // from_chars accepts a minus sign but no plus sign, so one leading plus is cut off first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole field must be a number that fits an int: "+12" gives 12 and "-3" gives -3, while
    // "12a" gives 0.
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
  }

private:
  std::string rest_;
};

// A table message: the header and up to eight lines of five cells, padded to eight lines.
class TTableMessage {
public:
  void Add(TJsonTableLine line) {
    if (lines_.size() < TCosaAdapter::TableLines) lines_.push_back(std::move(line));
  }
  std::string Build(const std::string& id, const std::string& header) const {
    return JsonTableMessage(id, header, "", lines_);
  }

private:
  std::vector<TJsonTableLine> lines_;
};

// Title 1, or both titles with a blank between them when neither is empty.
std::string Title(TFields& fields) {
  // Both fields are read even when the first is empty, because the count that follows must be the
  // next field.
  std::string first = fields.Text();
  std::string second = fields.Text();
  if (!first.empty() && !second.empty()) return first + " " + second;
  return first;
}

// Takes long long because the sum of three medal counts can exceed an int; the value is compared
// before it is narrowed. A count of 3 gives 3, a count of 20 gives 8.
int Lines(long long count) { return count < TCosaAdapter::TableLines ? static_cast<int>(count) : TCosaAdapter::TableLines; }

}  // namespace

TCosaAdapter::TCosaAdapter(TComponent* AOwner) : TComponent(AOwner) {
  // The leading :: picks the global function; the plain name would find this member instead.
  FileExists = [](const std::string& name) { return ::FileExists(name); };
}

void TCosaAdapter::Log(const std::string& line) {
  if (OnLog) OnLog(line);
}

void TCosaAdapter::Receive(const char* buffer, int size) {
  // The whole datagram is split before any of it is handled, so MaxPending also limits a single
  // datagram: starting from an empty queue, its 65th telegram is dropped.
  for (int i = 0; i < size; ++i) TakeByte(buffer[i]);
  HandlePending();
}

void TCosaAdapter::TakeByte(char byte) {
  accumulation_.push_back(byte);
  // Fewer than four characters also compare unequal, so this branch collects the start marker byte
  // by byte.
  if (accumulation_.compare(0, kFrameStart.size(), kFrameStart) != 0) {
    // Outside a frame: a new start is all that counts.
    if (EndsWith(accumulation_, kFrameStart))
      accumulation_.assign(kFrameStart);
    else
      accumulation_ = PossibleFrameStart(accumulation_);
    return;
  }
  if (accumulation_.size() > kFrameStart.size() && EndsWith(accumulation_, kFrameEnd)) {
    // The two markers may share a semicolon: "CDC;CDC" has 7 characters, so end is 3, less than
    // the 4 of the start marker. The content is then empty; without the test the length would wrap
    // around.
    std::size_t end = accumulation_.size() - kFrameEnd.size();
    std::string content = end > kFrameStart.size() ? accumulation_.substr(kFrameStart.size(), end - kFrameStart.size())
                                                    : std::string();
    accumulation_.clear();
    // The added ';' ends the last field like the others. Content that trims to nothing leaves this
    // one character and is skipped.
    std::string telegram = THexBin::TrimBlanks(content) + ";";
    if (telegram.size() <= 1) return;
    if (pending_.size() >= MaxPending) {
      Log("COSA: Telegramm verworfen (zu viele wartende Telegramme)");
      return;
    }
    pending_.push_back(std::move(telegram));
    return;
  }
  // The limit includes the start marker. It is tested after the end marker, so a frame that this
  // very byte completes is still taken.
  if (accumulation_.size() > MaxFrame) {
    Log("COSA: Rahmen zu lang (mehr als " + std::to_string(MaxFrame) + " Byte), verworfen");
    accumulation_ = PossibleFrameStart(accumulation_);
  }
}

void TCosaAdapter::HandlePending() {
  if (handling_) return;  // the telegram being handled lets the message loop run: the queue waits
  handling_ = true;
  try {
    while (!pending_.empty()) {
      // Taken off the queue before it is handled, so a telegram that throws is not tried again and
      // a nested Receive can append meanwhile.
      std::string telegram = std::move(pending_.front());
      pending_.pop_front();
      // A telegram that fails on its way ends there, not the adapter.
      try {
        HandleCosaUdpMessage(telegram);
      } catch (const std::exception& e) {
        Log("COSA: Telegramm abgebrochen: " + TApplication::ExceptionMessage(e));
      }
    }
  } catch (...) {
    // Reached by whatever the inner handler does not catch. If the flag stayed set, every later
    // HandlePending would return at once and the queue would never empty.
    handling_ = false;
    throw;
  }
  handling_ = false;
}

void TCosaAdapter::HandleCosaUdpMessage(const std::string& telegram) {
  // The id is made before the translation, so a telegram that comes to nothing uses one too.
  const std::string id = TGenSerials::MakeSerial(NormalizeJsonPrefix(GetPrefix ? GetPrefix() : std::string()), "");
  TCosaTranslation translation = Translate(telegram, id);
  switch (translation.Kind) {
    case TCosaTranslation::JsonMessage:
      if (OnSendJson) OnSendJson(translation.Text, 1);
      break;
    case TCosaTranslation::RunningTime:
      if (OnRunningTime) OnRunningTime(translation.Text);
      break;
    case TCosaTranslation::None:
      break;
  }
}

TCosaTranslation TCosaAdapter::Translate(std::string_view telegram, const std::string& id) const {
  TCosaTranslation result;
  std::string text;
  if (!Utf8To8Bit(telegram, text)) return result;
  TFields fields(std::move(text));
  const std::string command = fields.Text(true);
  auto message = [&](std::string json) {
    result.Kind = TCosaTranslation::JsonMessage;
    result.Text = std::move(json);
    return result;
  };

  if (command == "BLNK" || command == "HOME") return message(JsonPageMessage(id, "0"));

  if (command == "PICT" || command == "VIDEO") {
    std::string file = fields.Text();
    // An unset FileExists counts as a missing file.
    if (file.empty() || !FileExists || !FileExists(file)) return result;
    if (command == "PICT") return message(JsonFileMessage(id, "JPICT", "Pict", file, "5"));
    return message(JsonFileMessage(id, "VIDEO", "Video", file, "6"));
  }

  TTableMessage table;
  if (command == "FREE") {
    // "FREE;2;Red;Blue;" gives two lines with the text in the third cell. With a count of 10 the
    // first eight texts are read and the others are ignored.
    int count = fields.Number();
    if (count <= 0) return result;
    for (int i = 0; i < Lines(count); ++i) table.Add({"", "", fields.Text(), "", ""});
    return message(table.Build(id, ""));
  }
  if (command == "SCED") {
    int count = fields.Number();
    if (count <= 0) return result;
    for (int i = 0; i < Lines(count); ++i) {
      std::string a = fields.Text();
      std::string b = fields.Text();
      table.Add({a, "", b, "", ""});
    }
    return message(table.Build(id, "Zeitplan"));
  }
  if (command == "STRT" || command == "RSLT") {
    std::string title = Title(fields);
    int count = fields.Number();
    if (count <= 0) return result;
    for (int i = 0; i < Lines(count); ++i) {
      // The declarators are evaluated from left to right, which ties a to d to the field order.
      std::string a = fields.Text(), b = fields.Text(), c = fields.Text(), d = fields.Text();
      // Both commands bring four values for five cells: STRT leaves the last cell empty, RSLT the
      // second.
      if (command == "STRT")
        table.Add({a, b, c, d, ""});
      else
        table.Add({a, "", b, c, d});
    }
    return message(table.Build(id, title));
  }
  if (command == "MEDL") {
    std::string title = Title(fields);
    int gold = fields.Number();
    int silver = fields.Number();
    int bronze = fields.Number();
    // Widened before adding, so that large counts cannot overflow an int.
    long long count = static_cast<long long>(gold) + silver + bronze;
    if (count <= 0) return result;
    // count keeps its value while the three medal counters run down. With 1 gold, 2 silver and 1
    // bronze the lines get G, S, S, B.
    for (int i = 0; i < Lines(count); ++i) {
      std::string letter;
      if (gold > 0) {
        letter = "G";
        --gold;
      } else if (silver > 0) {
        letter = "S";
        --silver;
      } else if (bronze > 0) {
        letter = "B";
        --bronze;
      }
      std::string a = fields.Text(), b = fields.Text(), c = fields.Text();
      table.Add({letter, "", a, b, c});
    }
    return message(table.Build(id, title));
  }
  if (command == "WETB") {
    // Blanks go on in pairs, one at each end, until there are at least eight characters: a length
    // of 4 grows to 6 and 8, a length of 5 to 7 and 9. An empty title becomes eight blanks.
    std::string title = Title(fields);
    while (title.size() <= 7) title = " " + title + " ";
    result.Kind = TCosaTranslation::RunningTime;
    result.Text = std::move(title);
  }
  return result;
}
