/*
 * Builds the time and score telegrams as byte strings and sends one per tick, in turn. Start byte,
 * padded text and blanks are joined first; the checksum goes on last because it covers all of
 * them. Whose turn it is lives in the caller's phase variable, so nothing is kept here between
 * ticks.
 */
#include "app/favero_telegram.h"

#include <exception>

#include "platform/base/swallow.h"

namespace {
const std::string kFourBlanks(4, ' ');

std::string PadLeft(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string WithChecksum(std::string bytes) {
  bytes.push_back(static_cast<char>(FaveroChecksum(bytes)));
  return bytes;
}
}  // namespace

// For the time "1:23" the bytes 0x80, " 1:23" and four blanks add up to 496; modulo 256 that is
// 240, and the mask leaves 0x70.
uint8_t FaveroChecksum(const std::string& bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<uint8_t>(c);
  return static_cast<uint8_t>(sum & 0xFF) & 0x7F;
}

std::string FaveroScoreText(const std::string& score) {
  const std::string padded = PadLeft(score, 3);
  // Padding first guarantees three characters, so the start cannot go below zero: "1234" gives
  // "234".
  return padded.substr(padded.size() - 3);
}

std::string FaveroTimeText(const std::string& time) { return PadLeft(time, 5); }

std::string FaveroTimeTelegram(const std::string& time) {
  return WithChecksum(std::string(1, static_cast<char>(kFaveroTimeStart)) + FaveroTimeText(time).substr(0, 5) +
                      kFourBlanks);
}

std::string FaveroScoreTelegram(const std::string& left, const std::string& right) {
  return WithChecksum(std::string(1, static_cast<char>(kFaveroScoreStart)) + FaveroScoreText(left) +
                      FaveroScoreText(right) + kFourBlanks);
}

void FaveroScoreboardTick(int& phase, int scoreboardType, const std::string& left, const std::string& right,
                          const std::string& time, const std::function<void(const std::string&)>& send) {
  if (scoreboardType != 1) {
    phase = 0;
    return;
  }
  // A full output buffer or a port that went away: the same telegram goes next tick.
  Swallow("Favero scoreboard telegram", [&] {
    switch (phase) {
      case 0:
        send(FaveroTimeTelegram(time));
        // Set only after send returns, so an exception skips it.
        phase = 1;
        break;
      case 1:
        send(FaveroScoreTelegram(left, right));
        phase = 0;
        break;
      default:
        phase = 0;
        break;
    }
  });
}
